/* A stand-in for libresolv on WebAssembly: emscripten's C library has no
   DNS resolver, and a page cannot ask DNS anything. GIO links res_query for
   its service-record lookups, which the game never makes; here every query
   fails as one for an unknown name would. */
#include <netdb.h>
#include <resolv.h>

int res_query(const char *name, int class_, int type, unsigned char *answer, int length) {
  (void)name, (void)class_, (void)type, (void)answer, (void)length;
  h_errno = HOST_NOT_FOUND;
  return -1;
}

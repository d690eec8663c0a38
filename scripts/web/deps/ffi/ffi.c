/* See ffi.h. */
#include "ffi.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Kinds for ffi_type.type. INT_T covers integers up to 32 bits, signed or not; 64-bit ones have
   their own kind so that is_word turns them down. */
enum { VOID_T, INT_T, INT64_T, FLOAT_T, DOUBLE_T, POINTER_T };

ffi_type ffi_type_void = {1, 1, VOID_T, 0};
ffi_type ffi_type_uint8 = {1, 1, INT_T, 0};
ffi_type ffi_type_sint8 = {1, 1, INT_T, 0};
ffi_type ffi_type_uint16 = {2, 2, INT_T, 0};
ffi_type ffi_type_sint16 = {2, 2, INT_T, 0};
ffi_type ffi_type_uint32 = {4, 4, INT_T, 0};
ffi_type ffi_type_sint32 = {4, 4, INT_T, 0};
ffi_type ffi_type_uint64 = {8, 8, INT64_T, 0};
ffi_type ffi_type_sint64 = {8, 8, INT64_T, 0};
ffi_type ffi_type_float = {4, 4, FLOAT_T, 0};
ffi_type ffi_type_double = {8, 8, DOUBLE_T, 0};
/* Four bytes, as on wasm32; word_of relies on a pointer fitting in an int32_t. */
ffi_type ffi_type_pointer = {4, 4, POINTER_T, 0};

/* Both the size of the argument array and the highest count the switch in ffi_call handles, so the
   two must change together. */
enum { MOST_ARGS = 8 };

static int is_word(const ffi_type *t) { return t->type == INT_T || t->type == POINTER_T; }

/* Loads a value at its own width and widens it to a word: the byte 0xFF becomes -1 as
   ffi_type_sint8 but 255 as ffi_type_uint8. */
static int32_t word_of(const ffi_type *t, const void *value) {
  if (t->type == POINTER_T) return (int32_t)(intptr_t) * (void *const *)value;
  switch (t->size) {
  /* Signedness is told by the descriptor's address, as both share INT_T; callers must pass these
     very objects, not copies. */
  case 1: return t == &ffi_type_sint8 ? *(const int8_t *)value : *(const uint8_t *)value;
  case 2: return t == &ffi_type_sint16 ? *(const int16_t *)value : *(const uint16_t *)value;
  default: return *(const int32_t *)value;
  }
}

/* Stores the pointers without copying, so the type array must outlive the cif. Argument kinds and
   count are not checked here but at each ffi_call. */
ffi_status ffi_prep_cif(ffi_cif *cif, ffi_abi abi, unsigned int nargs, ffi_type *rtype, ffi_type **atypes) {
  if (abi != FFI_DEFAULT_ABI) return FFI_BAD_ABI;
  cif->abi = abi;
  cif->nargs = nargs;
  cif->arg_types = atypes;
  cif->rtype = rtype;
  cif->bytes = 0;
  cif->flags = 0;
  return FFI_OK;
}

typedef int32_t (*word_fn)();

void ffi_call(ffi_cif *cif, void (*fn)(void), void *rvalue, void **avalue) {
  int32_t a[MOST_ARGS] = {0};
  /* The count is tested first: when it is above MOST_ARGS the loop below never runs, so nothing is
     written past `a`. */
  int supported = cif->nargs <= MOST_ARGS && (cif->rtype->type == VOID_T || is_word(cif->rtype));
  for (unsigned i = 0; supported && i < cif->nargs; ++i) {
    supported = is_word(cif->arg_types[i]);
    if (supported) a[i] = word_of(cif->arg_types[i], avalue[i]);
  }
  /* ffi_call returns nothing, so it cannot report a failure to its caller; it stops before `fn` is
     entered. */
  if (!supported) {
    fprintf(stderr, "ffi stand-in: a call with %u arguments that are not all 32-bit words is not supported\n",
            cif->nargs);
    abort();
  }
  /* A wasm call must name the callee's exact type: one per count. */
  int32_t r = 0;
  /* A function without a result has another wasm type than one returning a word, hence two casts
     for each count. */
  const int returns = cif->rtype->type != VOID_T;
  switch (cif->nargs) {
  case 0: if (returns) r = ((int32_t(*)(void))fn)(); else ((void (*)(void))fn)(); break;
  case 1: if (returns) r = ((int32_t(*)(int32_t))fn)(a[0]); else ((void (*)(int32_t))fn)(a[0]); break;
  case 2: if (returns) r = ((int32_t(*)(int32_t, int32_t))fn)(a[0], a[1]); else ((void (*)(int32_t, int32_t))fn)(a[0], a[1]); break;
  case 3: if (returns) r = ((int32_t(*)(int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2]); else ((void (*)(int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2]); break;
  case 4: if (returns) r = ((int32_t(*)(int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3]); else ((void (*)(int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3]); break;
  case 5: if (returns) r = ((int32_t(*)(int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4]); else ((void (*)(int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4]); break;
  case 6: if (returns) r = ((int32_t(*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4], a[5]); else ((void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4], a[5]); break;
  case 7: if (returns) r = ((int32_t(*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); else ((void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); break;
  /* Exactly 8 arguments, since larger counts have already aborted. */
  default: if (returns) r = ((int32_t(*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); else ((void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
  }
  /* Even a one-byte result fills a whole ffi_arg, so the caller's buffer must have room for one.
     For a void call rvalue is not touched. */
  if (returns) *(ffi_arg *)rvalue = (ffi_arg)r;
}

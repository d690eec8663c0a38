// Two C library functions that GLib was configured to call and that
// Debian's emscripten (3.1.6) declares without defining.

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" {

// The browser's crypto.getRandomValues, through getentropy (at most 256
// bytes a call).
ssize_t getrandom(void* buffer, size_t length, unsigned int) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t chunk = length - done < 256 ? length - done : 256;
        if (getentropy(bytes + done, chunk) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += chunk;
    }
    return static_cast<ssize_t>(done);
}

// Threads cannot start here at all; the setting is accepted and moot.
int pthread_attr_setinheritsched(pthread_attr_t*, int) { return 0; }
}

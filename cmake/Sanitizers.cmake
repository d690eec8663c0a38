# Debug builds run with AddressSanitizer and UndefinedBehaviorSanitizer; the tests use Debug.
# GCC's "undefined" leaves out float-cast-overflow (a double too large for the
# integer it is converted to), so it is asked for by name.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  set(KALDORA_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined,float-cast-overflow)
  add_link_options(${KALDORA_SANITIZER_LINK_OPTIONS})
endif()

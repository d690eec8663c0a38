# Debug builds run with AddressSanitizer and UndefinedBehaviorSanitizer; the tests use Debug.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  set(KALDORA_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined)
  add_link_options(${KALDORA_SANITIZER_LINK_OPTIONS})
endif()

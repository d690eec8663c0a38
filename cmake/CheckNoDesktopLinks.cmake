# Fails when a program loads a library of the desktop stack (SDL2, cairo,
# pango, curl): the service must run on a host without them.
#
#   cmake -DPROGRAM=<executable> -P cmake/CheckNoDesktopLinks.cmake
if(NOT PROGRAM)
  message(FATAL_ERROR "CheckNoDesktopLinks: pass -DPROGRAM=<executable>")
endif()
execute_process(COMMAND ldd ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE libraries ERROR_VARIABLE libraries)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed:\n${libraries}")
endif()
string(REGEX MATCHALL "lib(SDL2|cairo|pango|curl)[^ \t\n]*" desktop "${libraries}")
if(desktop)
  list(REMOVE_DUPLICATES desktop)
  message(FATAL_ERROR "${PROGRAM} loads the desktop stack: ${desktop}")
endif()
message(STATUS "${PROGRAM} loads none of the desktop stack")

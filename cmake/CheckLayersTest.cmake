# Shows that the layer check catches what it must: each case plants one file
# in a temporary tree (never in src/) and runs the check on that tree.
#
#   cmake -DWORK=<scratch folder> -P cmake/CheckLayersTest.cmake
if(NOT WORK)
  message(FATAL_ERROR "CheckLayersTest: pass -DWORK=<scratch folder>")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)

# name | planted file | its include | whether the check must fail
set(cases
  "same layer|src/platform/core/A.hpp|platform/core/B.hpp|pass"
  "lower layer|src/game/model/M.cpp|ketrane/utils/U.hpp|pass"
  "rule core on manager|src/game/model/M.cpp|game/manager/G.hpp|pass"
  "platform on game|src/platform/core/A.hpp|game/model/M.hpp|fail"
  "ketrane on vornui|src/ketrane/utils/U.cpp|vornui/VornUI.hpp|fail"
  "game on leaderboard|src/game/manager/G.cpp|leaderboard/Service.hpp|fail"
  "rule core on the display|src/game/model/M.cpp|platform/display/Sprite.hpp|fail"
  "rule core on the screens|src/game/model/M.hpp|game/view/Screen.hpp|fail"
  "rule core on the toolkit|src/game/model/M.hpp|vornUI2/Theme.hpp|fail")

set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 planted)
  list(GET fields 2 header)
  list(GET fields 3 expected)
  set(root ${WORK}/case)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${planted} "#pragma once\n#include <vector>\n #include \"${header}\"  // planted\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got fail)
    string(FIND "${out}" "${planted}" named)
    if(named LESS 0)
      list(APPEND wrong "${name}: the failure does not name ${planted}:\n${out}")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND wrong "${name}: expected ${expected}, got ${got}:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/case)

if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "The layer check caught every planted include")

# Shows that the layer check catches what it must: each case plants one file
# in a temporary tree (never in src/), with a library map and a dependency
# list where the case has them, and runs the check on that tree.
#
#   cmake -DWORK=<scratch folder> -P cmake/CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK)
  message(FATAL_ERROR "CheckLayersTest: pass -DWORK=<scratch folder>")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)

# name | planted file | its include | what ketrane links (a library map:
# platform_core, platform_display and ketrane, owning their folders) |
# the headers the planted file reaches (a dependency list) | pass, or the
# text the failure must show
set(cases
  "same layer|src/platform/core/A.hpp|platform/core/B.hpp|||pass"
  "lower layer|src/game/model/M.cpp|ketrane/utils/U.hpp|||pass"
  "rule core on manager|src/game/model/M.cpp|game/manager/G.hpp|||pass"
  "platform on game|src/platform/core/A.hpp|game/model/M.hpp|||src/platform/core/A.hpp"
  "ketrane on vornui|src/ketrane/utils/U.cpp|vornui/VornUI.hpp|||src/ketrane/utils/U.cpp"
  "game on leaderboard|src/game/manager/G.cpp|leaderboard/Service.hpp|||src/game/manager/G.cpp"
  "rule core on the display|src/game/model/M.cpp|platform/display/Sprite.hpp|||src/game/model/M.cpp"
  "rule core on the screens|src/game/model/M.hpp|game/view/Screen.hpp|||src/game/model/M.hpp"
  "rule core on the toolkit|src/game/model/M.hpp|vornUI2/Theme.hpp|||src/game/model/M.hpp"
  "text on the display below|src/platform/text/T.hpp|platform/display/Sprite.hpp|||pass"
  "display on text above|src/platform/display/A.hpp|platform/text/TextField.hpp|||src/platform/display/A.hpp"
  "pixels on the display above|src/platform/pixels/P.cpp|platform/display/Stage.hpp|||src/platform/pixels/P.cpp"
  "core on the loop above|src/platform/core/C.cpp|platform/loop/Timer.hpp|||src/platform/core/C.cpp"
  "a link its includes need|src/ketrane/utils/U.cpp|platform/core/Value.hpp|platform_core||pass"
  "a link no include needs|src/ketrane/utils/U.cpp|platform/core/Value.hpp|platform_core,platform_display||ketrane links platform_display"
  "an include with no link|src/ketrane/utils/U.cpp|platform/display/Sprite.hpp|platform_core||does not link"
  "rule core reaching lower headers|src/game/model/M.cpp|ketrane/math/MathCore.hpp||ketrane/math/MathCore.hpp,platform/core/Value.hpp|pass"
  "rule core reaching the display|src/game/model/M.cpp|ketrane/math/MathCore.hpp||ketrane/math/MathCore.hpp,platform/display/Geometry.hpp|reaches the display header \"platform/display/Geometry.hpp\""
  "ketrane reaching the toolkit|src/ketrane/utils/U.cpp|platform/core/Value.hpp||platform/core/Value.hpp,vornui/VornUI.hpp|src/ketrane/utils/U.cpp")

set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 planted)
  list(GET fields 2 header)
  list(GET fields 3 links)
  list(GET fields 4 reached)
  list(GET fields 5 expected)
  string(REPLACE "," ";" links "${links}")
  string(REPLACE "," ";" reached "${reached}")
  set(root ${WORK}/case)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${planted} "#pragma once\n#include <vector>\n #include \"${header}\"  // planted\n")
  set(options "")
  if(links)
    file(WRITE ${root}/map.cmake
         "set(KALDORA_LIBRARIES platform_core platform_display ketrane)\n"
         "set(KALDORA_OWNS_platform_core platform/core)\nset(KALDORA_OWNS_platform_display platform/display)\n"
         "set(KALDORA_OWNS_ketrane ketrane)\nset(KALDORA_LINKS_ketrane ${links})\n")
    list(APPEND options -DMAP=${root}/map.cmake)
  endif()
  if(reached)
    set(deps "case.o: #deps 1, deps mtime 1 (VALID)\n    ${root}/${planted}\n")
    foreach(dependency IN LISTS reached)
      file(WRITE ${root}/src/${dependency} "#pragma once\n")
      string(APPEND deps "    ${root}/src/${dependency}\n")
    endforeach()
    file(WRITE ${root}/deps.txt "${deps}")
    list(APPEND options -DDEPS=${root}/deps.txt)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} ${options} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "pass")
    if(NOT rc EQUAL 0)
      list(APPEND wrong "${name}: expected to pass, failed:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND wrong "${name}: expected to fail, passed")
  else()
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
    string(FIND "${flat}" "${expected}" named)
    if(named LESS 0)
      list(APPEND wrong "${name}: the failure does not show ${expected}:\n${out}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/case)

if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "The layer check caught every planted fault")

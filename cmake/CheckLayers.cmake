# The layer check: fails when a file of a layer includes a header of a layer
# above it, or when the display-free rule core includes a display header.
#
#   cmake -DROOT=<repository> -P cmake/CheckLayers.cmake
#
# Layers in order, each using only those before it. Quoted includes are
# matched by their first path part; system includes are not looked at.
set(KALDORA_LAYERS platform ketrane vornWorld vornui vornUI2 game leaderboard)
# What the rule core (src/game/model) must not include.
set(KALDORA_DISPLAY_INCLUDES
    platform/display/ platform/text/ platform/pixels/ platform/input/ platform/backends/
    vornui/ vornUI2/ game/view/)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<repository>")
endif()

set(faults "")
foreach(layer IN LISTS KALDORA_LAYERS)
  list(FIND KALDORA_LAYERS ${layer} rank)
  file(GLOB_RECURSE files ${ROOT}/src/${layer}/*.hpp ${ROOT}/src/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    file(RELATIVE_PATH shown ${ROOT} ${file})
    string(FIND "${shown}" "src/game/model/" inRuleCore)
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "/.*$" "" top "${header}")
      list(FIND KALDORA_LAYERS "${top}" used)
      if(used GREATER rank)
        list(APPEND faults "${shown}: ${layer} includes \"${header}\" of the layer above it, ${top}")
      endif()
      if(inRuleCore EQUAL 0)
        foreach(display IN LISTS KALDORA_DISPLAY_INCLUDES)
          string(FIND "${header}" "${display}" at)
          if(at EQUAL 0)
            list(APPEND faults "${shown}: the rule core includes the display header \"${header}\"")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Layer check failed:\n${text}")
endif()
message(STATUS "Layer check passed")

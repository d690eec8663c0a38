# The layer check: fails when a file of a layer includes a header of a layer
# above it (the platform's sub-layers count as layers), when the
# display-free rule core includes a display header, when a library includes
# a header of a library it does not link, and when it links a library none
# of its includes needs.
#
#   cmake -DROOT=<repository> [-DMAP=<library map>] [-DDEPS=<dependency list>]
#         [-DBUILD=<build folder> -DNINJA=<ninja>] -P cmake/CheckLayers.cmake
#
# Quoted includes are matched by their first path part (two for the
# platform); system includes are not looked at. MAP is the library map that
# the configure step writes (cmake/Layer.cmake): without it the link lines
# are not checked. DEPS is the compiler's dependency list in the form of
# `ninja -t deps` (an object line, then its source, then every header it
# read); with BUILD and NINJA the check asks ninja for it. With it, the
# order and the rule core are also checked over every header a source
# reaches through others, so only what has been built is seen that way.
cmake_minimum_required(VERSION 3.25)
set(KALDORA_LAYERS
    platform/core platform/store platform/pixels platform/display platform/text platform/input
    platform/loop platform/net platform/backends
    ketrane vornWorld vornui vornUI2 game leaderboard)
# What the rule core (src/game/model) must not include.
set(KALDORA_DISPLAY_INCLUDES
    platform/display/ platform/text/ platform/pixels/ platform/input/ platform/backends/
    vornui/ vornUI2/ game/view/)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<repository>")
endif()

# The layer of a path under src/.
function(layer_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(top STREQUAL "platform")
    string(REGEX MATCH "^platform/[^/]+" top "${path}")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# The faults of `file` (shown as `shown`, in src/ as `path`) using `header`,
# reached directly or `how`.
function(check_use shown path header how out)
  set(faults "")
  layer_of("${path}" layer)
  layer_of("${header}" top)
  list(FIND KALDORA_LAYERS "${layer}" rank)
  list(FIND KALDORA_LAYERS "${top}" used)
  if(rank GREATER_EQUAL 0 AND used GREATER rank)
    list(APPEND faults "${shown}: ${layer} ${how} \"${header}\" of the layer above it, ${top}")
  endif()
  string(FIND "${path}" "game/model/" inRuleCore)
  if(inRuleCore EQUAL 0)
    foreach(display IN LISTS KALDORA_DISPLAY_INCLUDES)
      string(FIND "${header}" "${display}" at)
      if(at EQUAL 0)
        list(APPEND faults "${shown}: the rule core ${how} the display header \"${header}\"")
      endif()
    endforeach()
  endif()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The library that owns a path under src/: the most specific owner in the
# map, a part's source and its namesake header before a folder.
function(owner_of path out)
  set(best "")
  set(bestLength -1)
  foreach(library IN LISTS KALDORA_LIBRARIES)
    foreach(owned IN LISTS KALDORA_OWNS_${library})
      string(LENGTH "${owned}" length)
      if(owned MATCHES "\\.cpp$")
        string(REGEX REPLACE "\\.cpp$" "" stem "${owned}")
        if(path STREQUAL owned OR path STREQUAL "${stem}.hpp")
          set(length 100000)
        else()
          continue()
        endif()
      else()
        string(FIND "${path}" "${owned}/" at)
        if(NOT at EQUAL 0)
          continue()
        endif()
      endif()
      if(length GREATER bestLength)
        set(best ${library})
        set(bestLength ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Every library `library` links, directly or through others.
function(closure_of library out)
  set(seen "")
  set(queue ${KALDORA_LINKS_${library}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND queue ${KALDORA_LINKS_${next}})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

if(MAP)
  include(${MAP})
endif()

# --- Direct includes ------------------------------------------------------------
set(faults "")
file(GLOB_RECURSE files ${ROOT}/src/*.hpp ${ROOT}/src/*.cpp)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  file(RELATIVE_PATH shown ${ROOT} ${file})
  string(REGEX REPLACE "^src/" "" path "${shown}")
  if(MAP)
    owner_of("${path}" owner)
    string(MAKE_C_IDENTIFIER "${owner}" ownerId)
    list(APPEND libraryFiles_${ownerId} "${shown}")
  endif()
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    check_use("${shown}" "${path}" "${header}" "includes" found)
    list(APPEND faults ${found})
    if(MAP AND owner)
      owner_of("${header}" used)
      if(used AND NOT used STREQUAL owner)
        list(APPEND uses_${ownerId} ${used})
        list(APPEND usedBy_${ownerId}_${used} "${shown}: \"${header}\"")
      endif()
    endif()
  endforeach()
endforeach()

# --- Link lines -----------------------------------------------------------------
if(MAP)
  foreach(library IN LISTS KALDORA_LIBRARIES)
    string(MAKE_C_IDENTIFIER "${library}" id)
    if(NOT libraryFiles_${id})
      continue()  # the whole platform stack: a name for its parts
    endif()
    closure_of(${library} reach)
    set(used ${uses_${id}})
    list(REMOVE_DUPLICATES used)
    foreach(other IN LISTS used)
      if(NOT other IN_LIST reach)
        list(GET usedBy_${id}_${other} 0 example)
        list(APPEND faults "${example}: ${library} includes a header of ${other} but does not link it")
      endif()
    endforeach()
    # A link is needed by an include of its own headers, or, for a name of
    # a whole stack, of the headers of a library in it.
    foreach(link IN LISTS KALDORA_LINKS_${library})
      string(MAKE_C_IDENTIFIER "${link}" linkId)
      set(below "")
      if(NOT libraryFiles_${linkId})
        closure_of(${link} below)
      endif()
      set(needed FALSE)
      foreach(other IN LISTS used)
        if(other STREQUAL link OR other IN_LIST below)
          set(needed TRUE)
          break()
        endif()
      endforeach()
      if(NOT needed)
        list(APPEND faults "${library} links ${link}, but none of its files includes a header of it")
      endif()
    endforeach()
  endforeach()
endif()

# --- Headers reached through others -----------------------------------------------
if(NOT DEPS AND BUILD AND NINJA)
  set(DEPS ${BUILD}/layer-check-deps.txt)
  execute_process(COMMAND ${NINJA} -C ${BUILD} -t deps OUTPUT_FILE ${DEPS} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "CheckLayers: ${NINJA} -t deps failed in ${BUILD}")
  endif()
endif()
if(DEPS)
  if(NOT BUILD)
    get_filename_component(BUILD ${DEPS} DIRECTORY)
  endif()
  file(RELATIVE_PATH fromBuild ${BUILD} ${ROOT}/src)
  # Object lines, sources, and the headers of src/.
  file(STRINGS ${DEPS} lines REGEX "#deps|\\.cpp$|/src/.*\\.hpp$")
  set(source "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#deps")
      set(source "")
      set(wanted TRUE)
      continue()
    endif()
    string(STRIP "${line}" dependency)
    string(REPLACE "${ROOT}/src/" "" dependency "${dependency}")
    string(REPLACE "${fromBuild}/" "" dependency "${dependency}")
    if(NOT source AND wanted)
      # The first listed is the source; only those of src/ are checked.
      set(wanted FALSE)
      if(EXISTS ${ROOT}/src/${dependency})
        set(source "${dependency}")
        set(reached "")
      endif()
      continue()
    endif()
    if(source AND dependency MATCHES "\\.hpp$" AND EXISTS ${ROOT}/src/${dependency})
      check_use("src/${source}" "${source}" "${dependency}" "reaches" found)
      if(found)
        list(TRANSFORM found APPEND " (through its includes)")
        list(APPEND faults ${found})
      endif()
    endif()
  endforeach()
endif()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Layer check failed:\n${text}")
endif()
message(STATUS "Layer check passed")

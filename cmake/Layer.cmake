# A layer's library: every .cpp under its folder, headers included as
# "layer/...", linked to the layers it may use.
#
#   kaldora_part(<name> [FOLDER <folder under src>] SOURCES <files...> LINKS <targets...>)
#
# makes a smaller library of some of a folder's files (with FOLDER, of all
# of that folder: the part owns its headers too) (for a program that
# needs them without the rest, as the service needs the word filter without
# the desktop stack). Call it before kaldora_layer in the same folder: the
# layer leaves those files out and links the part.
#
# Every reflected class of a library is registered before main() in every
# program that links it, by a list generated from the library's sources
# (cmake/ClassList.cmake) and linked as an object file.
#
# Which layer may include which is checked by the layer check test
# (cmake/CheckLayers.cmake), not by the include paths: every layer's headers
# are found from src/.

# Every library made here is offered to the SDK install (cmake/Install.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(KALDORA_CLASS_LIST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ClassList.cmake)

# The registration list of `name`'s sources, as the object library
# name_classes, whose objects every program linking `name` links.
function(kaldora_class_list name)
  set(sources ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_classes.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DSOURCES=${sources}" -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src
            -P ${KALDORA_CLASS_LIST_SCRIPT}
    DEPENDS ${sources} ${KALDORA_CLASS_LIST_SCRIPT}
    COMMENT "Listing the reflected classes of ${name}"
    VERBATIM)
  add_library(${name}_classes OBJECT ${output})
  target_include_directories(${name}_classes PRIVATE ${PROJECT_SOURCE_DIR}/src)
  get_target_property(links ${name} LINK_LIBRARIES)
  if(links)
    target_link_libraries(${name}_classes PRIVATE ${links})
  endif()
  kaldora_warnings(${name}_classes)
  target_link_libraries(${name} INTERFACE $<BUILD_INTERFACE:$<TARGET_OBJECTS:${name}_classes>>)
endfunction()

function(kaldora_part name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;LINKS")
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  kaldora_warnings(${name})
  kaldora_class_list(${name} ${arg_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY KALDORA_PART_SOURCES ${arg_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY KALDORA_PARTS ${name})
  if(arg_FOLDER)
    kaldora_record_library(${name} ${arg_FOLDER})
  else()
    kaldora_record_library(${name} ${arg_SOURCES})
  endif()
  kaldora_sdk_library(${name})
endfunction()

# kaldora_leave_out(<files...>) keeps a folder's files out of its layer:
# the files of the platform (browser or desktop) not being built for.
function(kaldora_leave_out)
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(DIRECTORY APPEND PROPERTY KALDORA_LEFT_OUT ${files})
endfunction()

function(kaldora_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  get_property(left_out DIRECTORY PROPERTY KALDORA_LEFT_OUT)
  if(left_out)
    list(REMOVE_ITEM sources ${left_out})
  endif()
  get_property(claimed DIRECTORY PROPERTY KALDORA_PART_SOURCES)
  get_property(parts DIRECTORY PROPERTY KALDORA_PARTS)
  if(claimed)
    list(REMOVE_ITEM sources ${claimed})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
    target_link_libraries(${name} PUBLIC ${parts} ${ARGN})
    kaldora_warnings(${name})
    kaldora_class_list(${name} ${sources})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
    target_link_libraries(${name} INTERFACE ${parts} ${ARGN})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  kaldora_record_library(${name} ${folder})
  kaldora_sdk_library(${name})
endfunction()

# What the layer check needs to know of a library: what it owns (folders
# under src/, or the sources of a part, whose headers are their namesakes)
# and, written at the end of the configure step, what it links.
function(kaldora_record_library name)
  set(owned "")
  foreach(item IN LISTS ARGN)
    if(IS_ABSOLUTE ${item})
      file(RELATIVE_PATH item ${PROJECT_SOURCE_DIR}/src ${item})
    endif()
    list(APPEND owned ${item})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KALDORA_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY KALDORA_OWNS_${name} ${owned})
endfunction()

# Writes the libraries, what each owns and which of the others each links,
# for cmake/CheckLayers.cmake. Call it after every library is made.
function(kaldora_write_library_map file)
  get_property(libraries GLOBAL PROPERTY KALDORA_LIBRARIES)
  set(text "set(KALDORA_LIBRARIES ${libraries})\n")
  foreach(library IN LISTS libraries)
    get_property(owned GLOBAL PROPERTY KALDORA_OWNS_${library})
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${library} LINK_LIBRARIES)
    endif()
    set(internal "")
    foreach(link IN LISTS links)
      if(link IN_LIST libraries)
        list(APPEND internal ${link})
      endif()
    endforeach()
    string(APPEND text "set(KALDORA_OWNS_${library} ${owned})\nset(KALDORA_LINKS_${library} ${internal})\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

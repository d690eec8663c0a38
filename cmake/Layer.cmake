# A layer's library: every .cpp under its folder, headers included as
# "layer/...", linked to the layers it may use.
#
#   kaldora_part(<name> SOURCES <files...> LINKS <targets...>)
#
# makes a smaller library of some of a folder's files (for a program that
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
  target_link_libraries(${name} INTERFACE $<TARGET_OBJECTS:${name}_classes>)
endfunction()

function(kaldora_part name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  kaldora_warnings(${name})
  kaldora_class_list(${name} ${arg_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY KALDORA_PART_SOURCES ${arg_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY KALDORA_PARTS ${name})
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
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${parts} ${ARGN})
    kaldora_warnings(${name})
    kaldora_class_list(${name} ${sources})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${parts} ${ARGN})
  endif()
endfunction()

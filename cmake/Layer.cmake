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
# Which layer may include which is checked by the layer check test
# (cmake/CheckLayers.cmake), not by the include paths: every layer's headers
# are found from src/.

function(kaldora_part name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  kaldora_warnings(${name})
  set_property(DIRECTORY APPEND PROPERTY KALDORA_PART_SOURCES ${arg_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY KALDORA_PARTS ${name})
endfunction()

function(kaldora_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${parts} ${ARGN})
  endif()
endfunction()

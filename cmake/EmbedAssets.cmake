# Files built into a target as bytes.
#
#   kaldora_embed(<target> FILE <path> SYMBOL <name> [NAME <generated-file-name>])
#
# defines `std::string_view assets::<name>()` returning the file's bytes
# exactly (any bytes, NULs included). The source is generated at build time
# by EmbedFile.cmake, so editing the file rebuilds only what embeds it.
# Declare the function in src/assets/Embedded.hpp.

set(KALDORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(kaldora_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE;SYMBOL;NAME" "")
  if(NOT arg_FILE OR NOT arg_SYMBOL)
    message(FATAL_ERROR "kaldora_embed(${target}): FILE and SYMBOL are required")
  endif()
  if(NOT arg_SYMBOL MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "kaldora_embed(${target}): \"${arg_SYMBOL}\" is no C++ name")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${arg_SYMBOL})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    message(FATAL_ERROR "kaldora_embed(${target}): the target has no sources of its own to add to")
  endif()

  get_filename_component(input ${arg_FILE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${arg_NAME}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${arg_SYMBOL}
            -P ${KALDORA_EMBED_SCRIPT}
    DEPENDS ${input} ${KALDORA_EMBED_SCRIPT}
    COMMENT "Embedding ${arg_FILE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# Writes OUTPUT, a C++ source defining `std::string_view assets::SYMBOL()`
# over the bytes of INPUT. Run by kaldora_embed() in script mode:
#   cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P EmbedFile.cmake
#
# The bytes become an unsigned char array of hex numbers: binary-safe, and
# free of the length limits and escape pitfalls of string literals.

foreach(var INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedFile.cmake: ${var} is not set")
  endif()
endforeach()

file(READ ${INPUT} hex HEX)
file(SIZE ${INPUT} size)

# Sixteen bytes to a line.
set(line_pattern "")
foreach(i RANGE 1 16)
  string(APPEND line_pattern "[0-9a-f][0-9a-f]")
endforeach()
string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "\n" "\n    " bytes "${bytes}")

file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} by cmake/EmbedFile.cmake; edit the file, not this.
#include <string_view>

namespace assets {

namespace {
// One byte more than the file, so that an empty file still makes an array.
constexpr unsigned char BYTES[] = {
    ${bytes}0x00};
}  // namespace

std::string_view ${SYMBOL}() { return {reinterpret_cast<const char*>(BYTES), ${size}}; }

}  // namespace assets
")
# Replaced as a whole, so an interrupted build never leaves half a source.
file(RENAME ${OUTPUT}.tmp ${OUTPUT})

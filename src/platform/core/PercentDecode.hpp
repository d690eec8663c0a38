#pragma once
// The one percent-decoder: %XX (either case of hex digit) becomes its byte.
// A '%' without two hex digits after it is a broken escape, and the whole
// text is refused: callers say what that means for them (a bad request, no
// route, nothing more to mask).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PlusSign { Stays, IsSpace };  // IsSpace in form bodies and queries

std::optional<std::string> percentDecoded(std::string_view text, PlusSign plus = PlusSign::Stays);

}  // namespace platform

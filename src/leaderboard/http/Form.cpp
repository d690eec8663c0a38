/*
 * Splits form text at '&' and then at the first '=', and only then decodes each part, so an
 * escaped %26 or %3D stays data.
 */
#include "leaderboard/http/Form.hpp"

#include <utility>

#include "leaderboard/RequestError.hpp"
#include "platform/core/PercentDecode.hpp"

namespace leaderboard {

std::string decodeFormComponent(std::string_view text) {
    auto decoded = platform::percentDecoded(text, platform::PlusSign::IsSpace);
    if (!decoded) throw RequestError(400, "malformed form: bad %-escape");
    return std::move(*decoded);
}

Form parseForm(std::string_view text) {
    Form form;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        // Without the npos case, npos + 1 would wrap to 0 and the last piece would be parsed
        // forever.
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (piece.empty()) continue;
        const size_t eq = piece.find('=');
        std::string name = decodeFormComponent(piece.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string{} : decodeFormComponent(piece.substr(eq + 1));
        // Names are compared decoded, so "a=1&%61=2" gives a twice and is refused.
        if (!form.emplace(std::move(name), std::move(value)).second) {
            throw RequestError(400, "malformed form: a field is given twice");
        }
    }
    return form;
}

}  // namespace leaderboard

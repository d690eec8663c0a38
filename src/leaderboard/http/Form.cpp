#include "leaderboard/http/Form.hpp"

#include "leaderboard/RequestError.hpp"

namespace leaderboard {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string decodeFormComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else {
            const bool complete = i + 2 < text.size();
            const int high = complete ? hexValue(text[i + 1]) : -1;
            const int low = complete ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) throw RequestError(400, "malformed form: bad %-escape");
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

Form parseForm(std::string_view text) {
    Form form;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (piece.empty()) continue;
        const size_t eq = piece.find('=');
        std::string name = decodeFormComponent(piece.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string{} : decodeFormComponent(piece.substr(eq + 1));
        if (!form.emplace(std::move(name), std::move(value)).second) {
            throw RequestError(400, "malformed form: a field is given twice");
        }
    }
    return form;
}

}  // namespace leaderboard

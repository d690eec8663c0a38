#include "platform/net/OpenUrl.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Spaces and control characters would let one link read as several
// arguments or headers further on; a browser link never needs them raw.
bool hasUnsafeCharacter(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

// What follows "scheme://": the host ends at the first '/', '?' or '#'.
bool hasHost(std::string_view rest) {
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

// The text with control characters shown as '?', safe to print.
std::string printable(std::string_view text) {
    std::string shown(text.substr(0, 200));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

// SDL hands links to xdg-open on these systems and reports success as soon
// as it has started a process, found or not; look for the opener first so
// that a desktop without one is reported as the failure it is.
[[maybe_unused]] bool openerAvailable() {
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) dir = ".";
        if (access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

bool isBrowserUrl(std::string_view url) {
    if (hasUnsafeCharacter(url)) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (startsWithNoCase(url, scheme)) return hasHost(url.substr(scheme.size()));
    return false;
}

bool openURL(std::string_view url) {
    if (!isBrowserUrl(url)) {
        std::fprintf(stderr, "kaldora: not opening \"%s\": only http and https links open in the browser\n",
                     printable(url).c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page opens it beside itself, without giving it a handle back.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, std::string(url).c_str());
    return true;
#else
    if (!openerAvailable()) {
        std::fprintf(stderr, "kaldora: cannot open links: no xdg-open on PATH\n");
        return false;
    }
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        std::fprintf(stderr, "kaldora: could not open %s: %s\n", text.c_str(), SDL_GetError());
        return false;
    }
    return true;
#endif
}

}  // namespace platform

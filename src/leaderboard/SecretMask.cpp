#include "leaderboard/SecretMask.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/core/PercentDecode.hpp"

namespace leaderboard {

namespace {

constexpr std::string_view MASK = "***";

// A match anywhere in the name counts, whatever the letter case, so "sslpassword" is masked too.
bool namesPassword(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("password") != std::string::npos;
}

std::string maskQuery(std::string_view query, std::vector<std::string>& hidden) {
    std::string out;
    while (true) {
        const size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const size_t eq = piece.find('=');
        // An empty value is masked as well: "password=" gives "password=***" and adds an empty
        // string to the list, which replaceAll skips.
        if (eq != std::string_view::npos && namesPassword(piece.substr(0, eq))) {
            out += std::string(piece.substr(0, eq + 1)) + std::string(MASK);
            hidden.emplace_back(piece.substr(eq + 1));
        } else {
            out += piece;
        }
        if (amp == std::string_view::npos) return out;
        out += '&';
        query = query.substr(amp + 1);
    }
}

// The URL with its secrets masked; what was masked goes to `hidden`.
std::string masked(std::string_view url, std::vector<std::string>& hidden) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const size_t start = scheme + 3;
    std::string out(url.substr(0, start));
    // A password may hold '@', '/', '?' or ':' itself, so the user part ends
    // at the last '@' of all. When an '@' only stands in a parameter this
    // hides more than the password, which is the safe way to be wrong.
    size_t rest = start;
    const size_t at = url.rfind('@');
    if (at != std::string_view::npos && at >= start) {
        const size_t colon = url.substr(start, at - start).find(':');
        if (colon != std::string_view::npos) {
            out += std::string(url.substr(start, colon + 1)) + std::string(MASK);
            hidden.emplace_back(url.substr(start + colon + 1, at - start - colon - 1));
            rest = at;
        }
    }
    // Searching from rest keeps a '?' inside the password from being taken for the start of the
    // parameters.
    const size_t question = url.find('?', rest);
    out += url.substr(rest, question == std::string_view::npos ? url.npos : question - rest);
    if (question != std::string_view::npos) out += "?" + maskQuery(url.substr(question + 1), hidden);
    return out;
}

void replaceAll(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    // The search goes on behind the inserted mask, so a secret made of '*' cannot match its own
    // replacement forever.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + MASK.size())) {
        text.replace(at, secret.size(), MASK);
    }
}

}  // namespace

std::string maskDatabaseUrl(std::string_view url) {
    std::vector<std::string> hidden;
    return masked(url, hidden);
}

std::string hideSecretsOf(std::string_view url, std::string text) {
    std::vector<std::string> hidden;
    masked(url, hidden);
    for (const std::string& secret : hidden) {
        replaceAll(text, secret);
        // libpq refuses a broken escape, so then only the raw form can show.
        if (const auto decoded = platform::percentDecoded(secret)) replaceAll(text, *decoded);
    }
    return text;
}

}  // namespace leaderboard

#pragma once
// Database URLs for the log: a password, in the user part or in a
// parameter, never appears in the clear.

#include <string>
#include <string_view>

namespace leaderboard {

// "postgresql://u:pw@h/db?password=x" -> "postgresql://u:***@h/db?password=***".
std::string maskDatabaseUrl(std::string_view url);

// The text with every secret of the URL, as written or percent-decoded,
// replaced by "***": for error messages that may quote the URL.
std::string hideSecretsOf(std::string_view url, std::string text);

}  // namespace leaderboard

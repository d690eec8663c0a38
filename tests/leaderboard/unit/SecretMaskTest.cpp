#include "leaderboard/SecretMask.hpp"

#include <gtest/gtest.h>

namespace leaderboard {
namespace {

TEST(SecretMaskTest, HidesPasswordsAndKeepsTheRest) {
    const struct {
        const char* url;
        const char* masked;
    } cases[] = {
        {"sqlite:/var/lib/kaldora/leaderboard.db", "sqlite:/var/lib/kaldora/leaderboard.db"},
        {"postgresql://db.local/kaldora", "postgresql://db.local/kaldora"},
        {"postgresql://kaldora@db.local:5432/kaldora", "postgresql://kaldora@db.local:5432/kaldora"},
        {"postgresql://kaldora:s3cret@db.local:5432/kaldora", "postgresql://kaldora:***@db.local:5432/kaldora"},
        {"postgres://u:p%40ss@h/db?sslmode=require", "postgres://u:***@h/db?sslmode=require"},
        {"postgresql://u:a@b/c?d@h/db", "postgresql://u:***@h/db"},
        {"postgresql://u:pa?ss@h/db", "postgresql://u:***@h/db"},
        {"postgresql://h/db?user=u&password=s3cret&sslpassword=k", "postgresql://h/db?user=u&password=***&sslpassword=***"},
        {"postgresql://u:x@h/db?Password=y", "postgresql://u:***@h/db?Password=***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskDatabaseUrl(c.url), c.masked);
    }
}

TEST(SecretMaskTest, HidesTheSecretsInAMessageThatQuotesTheUrl) {
    const char* url = "postgresql://u:p%41ss@h/db?password=other";
    EXPECT_EQ(hideSecretsOf(url, "bad token \"p%41ss@h\"; user pAss; other thing"),
              "bad token \"***@h\"; user ***; *** thing");
    EXPECT_EQ(hideSecretsOf("postgresql://h/db", "connection refused"), "connection refused");
}

}  // namespace
}  // namespace leaderboard

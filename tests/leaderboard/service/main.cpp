#include <gtest/gtest.h>

#include "PgCluster.hpp"

namespace {

// The PostgreSQL cluster lives from the first test that needs it to the
// end of the run.
class StopPgCluster : public ::testing::Environment {
public:
    void TearDown() override { leaderboard::testing::PgCluster::stopShared(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new StopPgCluster);
    return RUN_ALL_TESTS();
}

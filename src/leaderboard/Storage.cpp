/*
 * Turns a blocking store() into one callback, run before returning.
 */
#include "leaderboard/Storage.hpp"

namespace leaderboard {

void Storage::storeLater(const Submission& game, Stored done) {
    Statistics statistics;
    try {
        statistics = store(game);
    } catch (...) {
        done(std::current_exception(), {});
        return;
    }
    // Outside the try, so a throwing `done` is not called twice.
    done(nullptr, statistics);
}

}  // namespace leaderboard

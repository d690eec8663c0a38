/*
 * Hands the command line to leaderboard::runMain and returns its exit code.
 */
#include "leaderboard/Main.hpp"

int main(int argc, char** argv) { return leaderboard::runMain(argc, argv); }

/*
 * Hands the command line to terminal::runMain and returns its exit code.
 */
#include "game/terminal/TerminalGame.hpp"

int main(int argc, char** argv) { return terminal::runMain(argc, argv); }

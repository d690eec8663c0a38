// kaldora-web: the survival game in a browser page (WebAssembly). Its body
// is in the game library (src/game/app/WebProgram).

#include <string>
#include <vector>

#include "game/app/WebProgram.hpp"

int main(int argc, char** argv) { return app::runWebProgram(std::vector<std::string>(argv + 1, argv + argc)); }

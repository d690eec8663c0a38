// kaldora: the survival game in a window (or headless with a script).
// Everything but main() is in the game library (src/game/app).

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "game/app/Program.hpp"

int main(int argc, char** argv) {
    try {
        return app::runProgram(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "kaldora: " << e.what() << '\n';
        return 1;
    }
}

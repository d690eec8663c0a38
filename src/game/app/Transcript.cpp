#include "game/app/Transcript.hpp"

namespace app {

namespace {
std::ofstream& file() {
    static std::ofstream out;
    return out;
}
}  // namespace

bool Transcript::open(const std::string& path) {
    close();
    file().open(path, std::ios::out | std::ios::app | std::ios::binary);
    return file().is_open();
}

void Transcript::close() {
    if (file().is_open()) file().close();
}

bool Transcript::isOpen() { return file().is_open(); }

void Transcript::panel(std::string_view text) {
    if (!file().is_open()) return;
    // Flushed at once: a game closed in the middle keeps what was shown.
    file() << text << "\n\n" << std::flush;
}

}  // namespace app

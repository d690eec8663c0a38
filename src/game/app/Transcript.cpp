#include "game/app/Transcript.hpp"

#include "platform/core/Runtime.hpp"

namespace app {

namespace {
// The current runtime's file: a program opens it once its loop is made.
struct TranscriptFile {
    std::ofstream out;
};

std::ofstream& file() { return platform::Runtime::current().service<TranscriptFile>().out; }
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

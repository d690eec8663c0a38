#pragma once
// The story panels as text: with --transcript FILE the game appends the
// whole text of every story panel as it is shown, followed by one empty
// line, in the form the terminal edition prints its panels; what the
// service's answer adds to the last panel follows as a panel of its own.
// Replays of a seeded game can then be compared line by line. The file
// belongs to the current runtime (the program's loop) and closes with it.

#include <fstream>
#include <string>
#include <string_view>

namespace app {

class Transcript {
public:
    // Appends to the file from now on; false (with nothing recorded) when
    // it cannot be opened.
    static bool open(const std::string& path);
    static void close();
    static bool isOpen();
    // One panel's text; nothing when no file is open.
    static void panel(std::string_view text);
};

}  // namespace app

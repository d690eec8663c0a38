#pragma once
// The program's own font aliases. The game's texts ask for "微软雅黑"
// (often with ",Helvetica" after it) or name no font at all, which leaves
// the runtime's default face. None of these is installed here, and left to
// the system's rules Latin letters and Chinese characters of one line come
// from two different faces. The aliases send all of them to one sans face
// that covers both.

namespace platform {

// The face every alias leads to.
inline constexpr const char* APPLICATION_SANS_FACE = "WenQuanYi Micro Hei";

// Adds the aliases to fontconfig's current configuration, once per process.
// Must run before the first text layout creates pango's font map, which
// reads the configuration when it is made; TextLayout calls it.
void installFontAliases();

}  // namespace platform

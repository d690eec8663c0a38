#pragma once
// What every pango layout of the text layer is made with: the one context
// and the font description of a style. Used by TextLayout and UnbrokenRun.

#include "platform/text/TextFormat.hpp"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

// One context for every layout: the runtime has one thread.
PangoContext* textContext();
// The caller frees it.
PangoFontDescription* describeFont(const TextStyle& style);
int toPangoUnits(double pixels);

}  // namespace platform

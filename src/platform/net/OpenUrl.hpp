#pragma once
// Opening a link in the system browser.

#include <string_view>

namespace platform {

// Whether the text is a link the browser may be given: an http or https
// URL with a host, no spaces and no control characters.
bool isBrowserUrl(std::string_view url);

// Hands the URL to the system browser (through SDL, which starts the
// desktop's opener directly, never through a shell). Anything but an
// http(s) URL is refused. True when the opener was started; whether a
// browser then shows the page is the desktop's business.
bool openURL(std::string_view url);

}  // namespace platform

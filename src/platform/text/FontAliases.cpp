#include "platform/text/FontAliases.hpp"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

// The names the game's formats use, the runtime's default face (what a
// format without a font name leaves in place) and the generic family an
// empty font list becomes.
constexpr const char* ALIASED_FAMILIES[] = {"微软雅黑", "Microsoft YaHei", "Helvetica", "Times New Roman",
                                            "sans-serif"};

std::string aliasConfiguration() {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const char* family : ALIASED_FAMILIES) {
        // A strong binding with "prefer" puts the face in front of whatever
        // the system's rules already chose for the family.
        xml += std::string("  <alias binding=\"strong\"><family>") + family + "</family><prefer><family>" +
               APPLICATION_SANS_FACE + "</family></prefer></alias>\n";
    }
    return xml + "</fontconfig>\n";
}

}  // namespace

void installFontAliases() {
    static const bool installed = [] {
        FcConfig* config = FcConfigGetCurrent();
        const std::string xml = aliasConfiguration();
        const bool ok = config && FcConfigParseAndLoadFromMemory(
                                      config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) == FcTrue;
        if (!ok) std::fprintf(stderr, "kaldora: warning: font aliases not installed; the system's font rules apply\n");
        return ok;
    }();
    (void)installed;
}

}  // namespace platform

#include "platform/core/Debug.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

namespace {
std::optional<bool>& forced() {
    static std::optional<bool> f;
    return f;
}
std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> s;
    return s;
}
bool fromBuildAndEnvironment() {
    if (const char* env = std::getenv("KALDORA_DEBUG"); env && *env) return std::strcmp(env, "0") != 0;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
}  // namespace

bool isDebugging() {
    static const bool configured = fromBuildAndEnvironment();
    return forced().value_or(configured);
}

void setDebugging(bool on) { forced() = on; }

void setDebugOutput(std::function<void(std::string_view)> s) { sink() = std::move(s); }

void debugLine(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::string callerName(std::string_view f) {
    // Cut the parameter list (the first "(" outside a template argument list)...
    int depth = 0;
    size_t end = f.size();
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '<') ++depth;
        else if (f[i] == '>') --depth;
        else if (f[i] == '(' && depth == 0) {
            end = i;
            break;
        }
    }
    f = f.substr(0, end);
    // ...and the return type before the name.
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '<') ++depth;
        else if (f[i] == '>') --depth;
        else if (f[i] == ' ' && depth == 0) start = i + 1;
    }
    f = f.substr(start);
    // Keep the class and the function, not the namespaces: by our naming
    // rules classes start upper-case and namespaces do not.
    size_t last = f.rfind("::");
    if (last == std::string_view::npos) return std::string(f);
    size_t prev = last > 0 ? f.rfind("::", last - 1) : std::string_view::npos;
    std::string_view owner = f.substr(prev == std::string_view::npos ? 0 : prev + 2);
    bool ownerIsClass = !owner.empty() && owner[0] >= 'A' && owner[0] <= 'Z';
    f = ownerIsClass ? owner : f.substr(last + 2);
    return std::string(f);
}

}  // namespace platform

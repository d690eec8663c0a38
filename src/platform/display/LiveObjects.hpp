#pragma once
// The live display objects of a runtime by creation serial: all of them, and
// per broadcast type those with a listener for it (kept by the objects as
// their listeners come and go, so a frame tick costs its receivers, not the
// tree). Raw pointers, removed by the destructor; each object holds the
// tables it joined, so an object that outlives its runtime still leaves the
// right ones. A service of the runtime (Runtime::shared<LiveObjects>()).

#include <cstdint>
#include <map>
#include <string>

namespace platform {

class DisplayObject;

struct LiveObjects {
    using Table = std::map<uint64_t, DisplayObject*>;
    Table all;
    std::map<std::string, Table, std::less<>> listening;
};

}  // namespace platform

#pragma once
// Loads one picture at a time from an embedded asset name, an http(s) URL
// or a file path, decodes PNG or JPEG, and reports on the loop's thread,
// never from load():
//   "complete" (Event): content() holds the picture;
//   "ioError" (IOErrorEvent): the address could not be read, or what it
//   holds is not a picture.
// A new load drops the one in progress, which then reports nothing.
// Embedded pictures are registered by name by the program that holds them,
// for the life of the current runtime.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/EventDispatcher.hpp"
#include "platform/net/URLLoader.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace vornui::utils {

class PictureLoader : public platform::EventDispatcher {
    PLATFORM_REFLECTED(PictureLoader)
public:
    PictureLoader() = default;
    ~PictureLoader() override;

    // In the current runtime; the bytes stay valid as long as it.
    static void registerEmbedded(const std::string& name, std::string_view bytes);

    void load(const std::string& address);
    // Drops the load in progress.
    void close();
    bool busy() const { return busy_; }
    // The last picture loaded, or null.
    const std::shared_ptr<platform::BitmapData>& content() const { return content_; }

private:
    void finish(uint64_t generation, std::string_view bytes, const std::string& address);
    void fail(uint64_t generation, const std::string& text);
    void loadLocal(uint64_t generation, const std::string& address);
    void loadRemote(const std::string& address);

    std::shared_ptr<platform::URLLoader> http_;
    std::shared_ptr<platform::BitmapData> content_;
    uint64_t generation_ = 0;
    bool busy_ = false;
};

}  // namespace vornui::utils

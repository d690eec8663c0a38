/*
 * Loads one picture at a time from a web address, a registered name or a local file, and decodes
 * it. load() drops the load before it and picks the source; both sources end in finish(), which
 * decodes the bytes, or in fail(). The outcome is announced as COMPLETE or IO_ERROR. A generation
 * counter, raised by load() and close(), tells a late local answer from the current one.
 */
#include "vornui/utils/PictureLoader.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/pixels/ImageDecode.hpp"

namespace vornui::utils {

using platform::Callback;
using platform::Event;
using platform::make;

namespace {

// The pictures the program registered in the current runtime.
struct EmbeddedPictures {
    std::map<std::string, std::string_view, std::less<>> byName;
};

std::map<std::string, std::string_view, std::less<>>& embedded() {
    return platform::Runtime::current().service<EmbeddedPictures>().byName;
}

bool isRemote(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

}  // namespace

const platform::ClassRecord& PictureLoader::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<PictureLoader>("vornui.utils::PictureLoader")
                                                .base<platform::EventDispatcher>()
                                                .property("busy", &PictureLoader::busy)
                                                .defaultConstructor()
                                                .build();
    return r;
}

PictureLoader::~PictureLoader() {
    if (http_) http_->close();
}

// Only a view of the bytes is stored, so the caller must keep them alive as long as the name can
// be loaded. Registering a name again replaces its entry.
void PictureLoader::registerEmbedded(const std::string& name, std::string_view bytes) { embedded()[name] = bytes; }

void PictureLoader::load(const std::string& address) {
    close();
    busy_ = true;
    const uint64_t generation = ++generation_;
    if (isRemote(address))
        loadRemote(address);
    else
        loadLocal(generation, address);
}

void PictureLoader::close() {
    ++generation_;
    busy_ = false;
    if (http_) http_->close();
}

void PictureLoader::loadLocal(uint64_t generation, const std::string& address) {
    // Reported from the loop, as remote loads are, so a listener added right
    // after load() hears it.
    auto self = std::static_pointer_cast<PictureLoader>(shared_from_this());
    platform::setTimeout(Callback::lambda(self, generation, [this, generation, address] {
                             // Looked up when the timer fires, so a picture registered right after
                             // load() is still found; a registered name wins over a file of the
                             // same path.
                             auto it = embedded().find(address);
                             if (it != embedded().end()) return finish(generation, it->second, address);
                             std::ifstream in(address, std::ios::binary);
                             if (!in) return fail(generation, "cannot read \"" + address + "\"");
                             std::stringstream bytes;
                             bytes << in.rdbuf();
                             finish(generation, bytes.str(), address);
                         }),
                         0);
}

void PictureLoader::loadRemote(const std::string& address) {
    // The loader drops a running request on a new load, so its answers are
    // always the current load's.
    if (!http_) {
        // Made on the first remote load and reused afterwards; binary, because the decoder needs
        // the raw bytes.
        http_ = make<platform::URLLoader>();
        http_->setDataFormat(platform::URLLoaderDataFormat::BINARY);
    }
    auto self = std::static_pointer_cast<PictureLoader>(shared_from_this());
    http_->addEventListener(Event::COMPLETE, Callback::lambda(self, 1, [this, address] {
                                finish(generation_, http_->bytes(), address);
                            }));
    http_->addEventListener(platform::IOErrorEvent::IO_ERROR,
                            Callback::lambda(self, 2, [this](const std::shared_ptr<Event>& e) {
                                auto io = std::dynamic_pointer_cast<platform::IOErrorEvent>(e);
                                fail(generation_, io ? io->text() : std::string("load failed"));
                            }));
    http_->load(platform::URLRequest(address));
}

void PictureLoader::finish(uint64_t generation, std::string_view bytes, const std::string& address) {
    if (generation != generation_) return;
    std::shared_ptr<platform::BitmapData> picture;
    try {
        picture = platform::decodeImage(bytes);
    } catch (const std::exception&) {
        // Bytes that make the decoder throw end in the same error as a null result.
        picture = nullptr;
    }
    if (!picture) return fail(generation, "\"" + address + "\" is not a PNG or JPEG picture");
    // State is settled before the event goes out, so a listener finds the new content and may call
    // load() at once.
    busy_ = false;
    content_ = picture;
    dispatchEvent(make<Event>(Event::COMPLETE));
}

// Leaves content_ alone: after a failed load the last decoded picture is still there.
void PictureLoader::fail(uint64_t generation, const std::string& text) {
    if (generation != generation_) return;
    busy_ = false;
    dispatchEvent(make<platform::IOErrorEvent>(platform::IOErrorEvent::IO_ERROR, false, false, text));
}

}  // namespace vornui::utils

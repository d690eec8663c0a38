#pragma once
// Being told when an image's pixels change. Several display objects may show
// one BitmapData, and its pixels change without any of them being touched;
// each holds a PixelWatch on it, and the image tells every watcher.
//
// A watch is one observer's hold on one image: the image lists the watches
// (adding and leaving cost the same however many there are), and a watch
// leaves the list when it is reset or destroyed. An image that dies first
// lets its watches go, so neither side outliving the other leaves a dangling
// pointer.

#include <cstddef>

namespace platform {

class BitmapData;

class PixelObserver {
public:
    // The watched image's pixels changed (or it was disposed).
    virtual void pixelsChanged() = 0;

protected:
    ~PixelObserver() = default;
};

class PixelWatch {
public:
    PixelWatch() = default;
    PixelWatch(BitmapData* source, PixelObserver* observer) { watch(source, observer); }
    ~PixelWatch() { reset(); }
    // The image keeps the watch's address.
    PixelWatch(const PixelWatch&) = delete;
    PixelWatch& operator=(const PixelWatch&) = delete;

    // Watches `source` (null: nothing) for `observer`, leaving what it watched.
    void watch(BitmapData* source, PixelObserver* observer);
    void reset();
    const BitmapData* source() const { return source_; }

private:
    friend class BitmapData;

    BitmapData* source_ = nullptr;
    PixelObserver* observer_ = nullptr;
    size_t slot_ = 0;  // in the source's list
};

}  // namespace platform

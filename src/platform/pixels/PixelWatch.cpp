/*
 * Links watches and images both ways, each watch storing its index in the image's list so that it
 * can leave without a search.
 */
#include "platform/pixels/PixelWatch.hpp"

#include "platform/pixels/BitmapData.hpp"

namespace platform {

void PixelWatch::watch(BitmapData* source, PixelObserver* observer) {
    reset();
    if (!source || !observer) return;
    source_ = source;
    observer_ = observer;
    slot_ = source->watches_.size();
    source->watches_.push_back(this);
}

// The last watch takes this one's slot.
void PixelWatch::reset() {
    if (!source_) return;
    auto& watches = source_->watches_;
    PixelWatch* last = watches.back();
    // If this watch is itself the last, these two assignments change nothing and pop_back removes
    // it.
    watches[slot_] = last;
    last->slot_ = slot_;
    watches.pop_back();
    source_ = nullptr;
    observer_ = nullptr;
}

}  // namespace platform

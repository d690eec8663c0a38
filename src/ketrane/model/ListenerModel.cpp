/*
 * Binds the arguments of one listener registration into a value that can register, unregister and
 * recognise itself through a weakly held dispatcher.
 */
#include "ketrane/model/ListenerModel.hpp"

namespace ketrane::model {

ListenerModel::ListenerModel(std::weak_ptr<platform::EventDispatcher> target_, std::string type_,
                             platform::Callback listener_, bool useCapture_, int32_t priority_,
                             bool useWeakReference_)
    : target(std::move(target_)),
      type(std::move(type_)),
      listener(std::move(listener_)),
      useCapture(useCapture_),
      priority(priority_),
      useWeakReference(useWeakReference_) {}

void ListenerModel::add() const {
    // The locked pointer keeps the dispatcher alive until the call returns, even if its last other
    // owner lets go meanwhile.
    if (auto t = target.lock()) t->addEventListener(type, listener, useCapture, priority, useWeakReference);
}

void ListenerModel::remove() const {
    if (auto t = target.lock()) t->removeEventListener(type, listener, useCapture);
}

bool ListenerModel::matches(const platform::EventDispatcher* dispatcher, const std::string& type_,
                            const platform::Callback& listener_, bool useCapture_) const {
    // An expired target locks to null, so its record matches a null dispatcher and no live one.
    return target.lock().get() == dispatcher && type == type_ && listener == listener_ && useCapture == useCapture_;
}

}  // namespace ketrane::model

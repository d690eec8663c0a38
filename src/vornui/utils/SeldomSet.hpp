#pragma once
// A field that almost no object ever sets: it costs one pointer until it
// is set, and reads as the type's empty value until then.

#include <memory>

namespace vornui::utils {

template <class T>
class SeldomSet {
public:
    SeldomSet() = default;
    SeldomSet(const SeldomSet& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    SeldomSet& operator=(const SeldomSet& other) {
        value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    SeldomSet& operator=(T v) {
        value_ = std::make_unique<T>(std::move(v));
        return *this;
    }
    // Back to the empty value, freeing what it held.
    void reset() { value_.reset(); }
    const T& get() const {
        static const T none{};
        return value_ ? *value_ : none;
    }
    operator const T&() const { return get(); }

private:
    std::unique_ptr<T> value_;
};

}  // namespace vornui::utils

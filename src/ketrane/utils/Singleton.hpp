#pragma once
// One instance per class in the current runtime, made on first request,
// and construction of a class from a list of arguments.

#include <memory>

#include "platform/core/Reflection.hpp"
#include "platform/core/Value.hpp"

namespace ketrane::utils {

// A new instance of type made with the elements of parameters (an array, or
// null for none); null when more than ten are given.
platform::Value construct(const platform::ClassRecord& type, const platform::Value& parameters = nullptr);

// The one instance of type. params are used only when it is first made; a
// construction that gives null leaves the class without one, and the next
// call tries again.
platform::Value getSingleton(const platform::ClassRecord& type, const platform::Value& params = nullptr);

// The one instance of a reflected C++ class T.
template <class T>
std::shared_ptr<T> getSingleton() {
    return getSingleton(T::staticClass()).template as<T>();
}

}  // namespace ketrane::utils

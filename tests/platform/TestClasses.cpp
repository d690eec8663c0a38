/*
 * Builds the runtime class records of the reflected test classes. Each staticClass keeps its
 * record in a function-local static, so the builder chain runs once, on the first call, and later
 * calls return the same reference. Fields bind straight to data members, while properties go
 * through accessors, so setting scale also counts the write.
 */
#include "TestClasses.hpp"

namespace testing_classes {

using platform::Args;
using platform::ClassBuilder;

const platform::ClassRecord& Point::staticClass() {
    static const auto& r = ClassBuilder<Point>("a.b::Point")
                               .field("x", &Point::x)
                               .field("y", &Point::y)
                               .property("scale", &Point::scale, &Point::setScale)
                               .property("length", &Point::length)
                               .constructor([](const Args& a) {
                                   // The second argument is the fallback: a lone 7 gives the point
                                   // (7, 0).
                                   return platform::make<Point>(a.get(0, 0.0), a.get(1, 0.0));
                               })
                               .build();
    return r;
}

const platform::ClassRecord& Tagged::staticClass() {
    static const auto& r = ClassBuilder<Tagged>("Tagged")
                               .base<Point>()
                               .open()
                               .field("tag", &Tagged::tag)
                               .field("payload", &Tagged::payload)
                               .defaultConstructor()
                               .build();
    return r;
}

const platform::ClassRecord& Counter::staticClass() {
    // Passes on how many arguments came, not their values.
    static const auto& r = ClassBuilder<Counter>("counting::Counter")
                               .constructor([](const Args& a) { return platform::make<Counter>(a.size()); })
                               .build();
    return r;
}

}  // namespace testing_classes

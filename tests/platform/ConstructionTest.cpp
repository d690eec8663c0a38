// Objects with construction hooks are made only by make<T>(): their
// constructors take a key that only the factory can create, so a direct
// construction does not compile, and the factory runs the hooks base to
// derived with virtual calls reaching the most derived class.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/EventDispatcher.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/display/Stage.hpp"

namespace {

using platform::ConstructKey;
using platform::make;

// The key itself cannot be made outside the factory.
static_assert(!std::is_default_constructible_v<ConstructKey>);
// So neither can a class with hooks, with or without its arguments.
static_assert(!std::is_constructible_v<platform::Stage>);
static_assert(!std::is_constructible_v<platform::Stage, int, int>);

class Base : public platform::EventDispatcher {
public:
    explicit Base(ConstructKey, std::vector<std::string>& log) : log_(log) {}
    void afterConstruct() override {
        log_.push_back("base steps");
        hook();
    }
    virtual void hook() { log_.push_back("base hook"); }

protected:
    std::vector<std::string>& log_;
};

class Derived : public Base {
public:
    Derived(ConstructKey key, std::vector<std::string>& log) : Base(key, log) {}
    void afterConstruct() override {
        Base::afterConstruct();
        log_.push_back("derived steps");
    }
    void hook() override { log_.push_back("derived hook"); }
};
static_assert(!std::is_constructible_v<Derived, std::vector<std::string>&>);

TEST(Construction, TheFactoryRunsTheHooksBaseToDerivedWithVirtualCallsReachingTheDerived) {
    std::vector<std::string> log;
    make<Derived>(log);
    EXPECT_EQ(log, (std::vector<std::string>{"base steps", "derived hook", "derived steps"}));
}

TEST(Construction, AStageMadeByTheFactoryIsItsOwnStage) {
    auto stage = make<platform::Stage>(320, 200);
    EXPECT_EQ(stage->stage(), stage) << "set by its construction step";
    EXPECT_EQ(stage->stageWidth(), 320);
}

}  // namespace

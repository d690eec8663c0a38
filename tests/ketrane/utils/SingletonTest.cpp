#include <gtest/gtest.h>

#include "ketrane/utils/Singleton.hpp"
#include "platform/core/Containers.hpp"

using namespace platform;
using ketrane::utils::construct;
using ketrane::utils::getSingleton;

namespace {

// Remembers its arguments; each test uses its own class so the registry
// (the process-wide runtime's here) starts without it.
template <int N>
class Made : public Reflected {
    PLATFORM_REFLECTED(Made)
public:
    explicit Made(std::vector<Value> a = {}) : args(std::move(a)) {}
    std::vector<Value> args;
};
template <int N>
const ClassRecord& Made<N>::staticClass() {
    // The number is part of the registered name, so each instantiation has a record and a name of
    // its own.
    static const auto& r = ClassBuilder<Made<N>>("singletons::Made" + std::to_string(N))
                               .constructor([](const Args& a) {
                                   std::vector<Value> v;
                                   for (size_t i = 0; i < a.size(); ++i) v.push_back(a.at(i));
                                   return make<Made<N>>(std::move(v));
                               })
                               .build();
    return r;
}

// Builds a list of the numbers 0 to n - 1; the tests look only at how many arrive.
Value arguments(size_t n) {
    auto a = makeArray();
    for (size_t i = 0; i < n; ++i) a->push(Value(static_cast<double>(i)));
    return Value(a);
}

TEST(Construct, NullAndEmptyListsBothGiveNoArguments) {
    EXPECT_TRUE(construct(Made<0>::staticClass()).as<Made<0>>()->args.empty());
    EXPECT_TRUE(construct(Made<0>::staticClass(), arguments(0)).as<Made<0>>()->args.empty());
    EXPECT_EQ(construct(Made<0>::staticClass(), arguments(10)).as<Made<0>>()->args.size(), 10u);
    // Ten arguments are the most that construct accepts; an eleventh gives null instead of an
    // exception.
    EXPECT_TRUE(construct(Made<0>::staticClass(), arguments(11)).isNull());
}

TEST(GetSingleton, OneInstanceMadeWithTheFirstArguments) {
    Value first = getSingleton(Made<1>::staticClass(), Value(makeArray({"b"})));
    Value second = getSingleton(Made<1>::staticClass(), Value(makeArray({"a"})));
    EXPECT_TRUE(strictEquals(first, second));
    // The "a" of the second call is ignored, since the instance already exists.
    EXPECT_EQ(second.as<Made<1>>()->args.at(0).asText(), "b");
    EXPECT_EQ(ketrane::utils::getSingleton<Made<1>>(), first.as<Made<1>>());
}

TEST(GetSingleton, AFailedConstructionLeavesTheClassUnregistered) {
    // The failure must come first: had its null been registered, the valid call below would get it
    // back.
    EXPECT_TRUE(getSingleton(Made<2>::staticClass(), arguments(11)).isNull());
    Value made = getSingleton(Made<2>::staticClass(), arguments(1));
    ASSERT_TRUE(made.isInstance());
    EXPECT_EQ(made.as<Made<2>>()->args.size(), 1u);
}

}  // namespace

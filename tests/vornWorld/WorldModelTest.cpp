#include <gtest/gtest.h>

#include <memory>

#include "DebugCapture.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/loop/Tween.hpp"
#include "vornWorld/concept/physics/SpaceModel.hpp"
#include "vornWorld/entity/EntityModel.hpp"
#include "vornWorld/entity/creature/HumanModel.hpp"

namespace {

using vornWorld::concepts::physics::SpaceModel;
using vornWorld::entity::EntityModel;
using vornWorld::entity::creature::CreatureModel;
using vornWorld::entity::creature::HumanModel;

// Each test builds a fresh set. Both entities start outside the space, and a test adds the ones it
// needs.
struct Space {
    std::shared_ptr<SpaceModel> space = std::make_shared<SpaceModel>();
    std::shared_ptr<EntityModel> a = std::make_shared<EntityModel>();
    std::shared_ptr<EntityModel> b = std::make_shared<EntityModel>();
};

TEST(SpaceModelTest, AddingAndRemovingKeepsContentsAndEnvironmentInStep) {
    Space s;
    // The address is kept to show that adding and removing edit the same vector in place, so a
    // reference obtained earlier still sees the current contents.
    const auto* list = &s.space->contents();
    s.space->addContent(s.a);
    s.space->addContent(s.b);
    EXPECT_EQ(s.a->environment(), s.space);
    s.space->removeContent(s.a);
    EXPECT_EQ(s.space->contents(), std::vector<SpaceModel::Content>{s.b});
    EXPECT_EQ(s.a->environment(), nullptr);
    EXPECT_EQ(s.b->environment(), s.space);
    EXPECT_EQ(&s.space->contents(), list);
}

TEST(SpaceModelTest, RemovingAStrangerChangesNothing) {
    Space s;
    auto other = std::make_shared<SpaceModel>();
    s.space->addContent(s.a);
    other->addContent(s.b);
    // The entity belongs to the other space. Its environment may be cleared only by the space that
    // really holds it, so both sides of that link must survive this call.
    s.space->removeContent(s.b);
    EXPECT_EQ(s.space->contents(), std::vector<SpaceModel::Content>{s.a});
    EXPECT_EQ(s.b->environment(), other);
}

TEST(SpaceModelTest, RemoveAllContentEmptiesTheSpaceAndFreesEveryEntity) {
    Space s;
    // Emptying a space that has nothing in it is allowed.
    s.space->removeAllContent();
    EXPECT_TRUE(s.space->contents().empty());
    s.space->addContent(s.a);
    s.space->addContent(s.b);
    // Two entries matter here: a loop that shrinks the list while stepping through it would leave
    // one behind.
    s.space->removeAllContent();
    EXPECT_TRUE(s.space->contents().empty());
    EXPECT_EQ(s.a->environment(), nullptr);
    EXPECT_EQ(s.b->environment(), nullptr);
}

// The entity outlives the space, so its link back must not own the space. An owning link would
// form a cycle and keep the space alive, and the environment has to read as null once the space is
// gone.
TEST(SpaceModelTest, TheSpaceDoesNotLiveThroughItsContents) {
    auto entity = std::make_shared<EntityModel>();
    std::weak_ptr<SpaceModel> gone;
    {
        auto space = std::make_shared<SpaceModel>();
        space->addContent(entity);
        gone = space;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(entity->environment(), nullptr);
}

TEST(SpaceModelTest, InitAndDestroyStartItsExistenceAnew) {
    SpaceModel space;
    // Goes through both member functions on one object. The time is set to 12 in each round, so
    // the second function cannot pass on the zero left by the first.
    for (auto reset : {&SpaceModel::init, &SpaceModel::destroy}) {
        space.existTime = 12;
        (space.*reset)();
        EXPECT_EQ(space.existTime, 0);
    }
}

TEST(EntityModelTest, EachEntityHasItsOwnVectors) {
    EntityModel a, b;
    a.position()->x = 5;
    EXPECT_EQ(b.position()->x, 0);
    // These compare pointers, not coordinates: the vectors must be separate objects even while
    // they hold equal values.
    EXPECT_NE(a.position(), a.speed());
    EXPECT_NE(a.speed(), a.velocity());
    // Null is not stored. It puts a vector at zero in place of the one whose x was 5, so callers
    // can use position() without a null check.
    a.setPosition(nullptr);
    ASSERT_NE(a.position(), nullptr);
    EXPECT_EQ(a.position()->x, 0);
}

TEST(EntityModelTest, NameAndOpenEntriesByName) {
    auto entity = std::make_shared<EntityModel>();
    platform::Value v(entity);
    // "name" reaches the entity's own name, in both directions, whereas "warmth" is simply kept as
    // an extra entry under that key.
    EXPECT_EQ(platform::getProperty(v, "name").toString(), "unknown");
    platform::setProperty(v, "name", "fire");
    platform::setProperty(v, "warmth", 3.0);
    EXPECT_EQ(entity->name(), "fire");
    EXPECT_EQ(platform::getProperty(v, "warmth").toNumber(), 3);
}

TEST(EntityModelTest, ATweenOfThePositionMovesTheEntity) {
    platform::MainLoop loop(std::make_unique<platform::HeadlessBackend>(), 100, 100);
    auto entity = std::make_shared<EntityModel>();
    // The tween writes to the vector and not to the entity, so it works only while the entity
    // keeps this same vector as its position.
    platform::Tweens::to(entity->position(), 0.5, {.properties = {{"x", 100}, {"y", -40}}});
    // The tween lasts 0.5 seconds, so 250 ms is halfway. The checks ask only for a value between
    // the ends, which leaves the easing open. After 300 ms more, 550 in total, it must rest
    // exactly on its targets, with z untouched.
    loop.advance(250);
    EXPECT_GT(entity->position()->x, 0);
    EXPECT_LT(entity->position()->x, 100);
    loop.advance(300);
    EXPECT_EQ(entity->position()->x, 100);
    EXPECT_EQ(entity->position()->y, -40);
    EXPECT_EQ(entity->position()->z, 0);
}

TEST(CreatureModelTest, LifeFollowsBirthDeathAndHealth) {
    CreatureModel c;
    // A new creature is not alive until it is born.
    EXPECT_FALSE(c.isAlive());
    c.born();
    EXPECT_TRUE(c.isAlive());
    c.setHealth(0.5);
    EXPECT_TRUE(c.isAlive());
    c.setHealth(0);
    EXPECT_FALSE(c.isAlive());
    EXPECT_EQ(c.health(), 0);
    // Brought back to life first, so that the death checked next is due to the negative health and
    // not to the zero before it.
    c.reborn();
    c.setHealth(-2);
    EXPECT_FALSE(c.isAlive());
}

TEST(CreatureModelTest, IsAliveCannotBeWrittenByName) {
    auto c = std::make_shared<CreatureModel>();
    EXPECT_THROW(platform::setProperty(platform::Value(c), "isAlive", true), platform::ReferenceError);
}

TEST(CreatureModelTest, ThrowingAnItemHeDoesNotCarryIsReportedAndChangesNothing) {
    // Must be created before the throws, because it collects the lines written from here on.
    test_support::DebugCapture debug;
    CreatureModel c;
    auto stone = std::make_shared<EntityModel>();
    auto stick = std::make_shared<EntityModel>();
    c.getItem(stone);
    c.thowItem(stick);
    EXPECT_EQ(c.items(), std::vector<std::shared_ptr<EntityModel>>{stone});
    ASSERT_EQ(debug.lines.size(), 1u);
    EXPECT_NE(debug.lines[0].find("It's not my item"), std::string::npos);
    c.thowItem(stone);
    EXPECT_TRUE(c.items().empty());
    // Still one line: throwing a carried item removes it without a report.
    EXPECT_EQ(debug.lines.size(), 1u);
}

TEST(HumanModelTest, AHumanIsMadeWithHisPartsAndWeighsSixty) {
    HumanModel h;
    EXPECT_EQ(h.mass, 60);
    EXPECT_FALSE(h.isAlive());
    // Asserted rather than expected, since the next line goes through the head to reach the brain.
    ASSERT_NE(h._head, nullptr);
    EXPECT_NE(h._head->_brain, nullptr);
    EXPECT_NE(h._leftHand, h._rightHand);
    EXPECT_NE(h._leftLeg, h._rightLeg);
    EXPECT_NE(h._body, nullptr);
    EXPECT_EQ(h._skinColor, 0xFFFFFFu);
}

TEST(WorldClassesTest, KnownByName) {
    // The names join packages with dots and put "::" before the class. They contain "concept"
    // where the C++ namespace is "concepts", because concept is a C++20 keyword.
    for (const char* name : {"vornWorld.entity::EntityModel", "vornWorld.entity.creature::HumanModel",
                             "vornWorld.concept.physics::SpaceModel", "vornWorld.concept.physics::Vector3D",
                             "vornWorld.concept.emotion::Emotion", "vornWorld.entity.part::HandModel"}) {
        const auto* record = platform::classByName(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(record->construct().isInstance()) << name;
    }
}

}  // namespace

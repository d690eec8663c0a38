/*
 * Gives the five body parts their class records through one shared template, since they differ
 * just in type and name.
 */
#include "vornWorld/entity/part/BodyParts.hpp"

namespace vornWorld::entity::part {

namespace {
template <class T>
const platform::ClassRecord& partClass(const char* name) {
    // Each T has its own static, so each part gets its own record. It is built on the first call,
    // and the name is not used again after that.
    static const auto& r = platform::ClassBuilder<T>(name).template base<EntityModel>().defaultConstructor().build();
    return r;
}
}  // namespace

const platform::ClassRecord& BrainModel::staticClass() { return partClass<BrainModel>("vornWorld.entity.part::BrainModel"); }
const platform::ClassRecord& BodyModel::staticClass() { return partClass<BodyModel>("vornWorld.entity.part::BodyModel"); }
const platform::ClassRecord& LegModel::staticClass() { return partClass<LegModel>("vornWorld.entity.part::LegModel"); }
const platform::ClassRecord& HeadModel::staticClass() { return partClass<HeadModel>("vornWorld.entity.part::HeadModel"); }
const platform::ClassRecord& HandModel::staticClass() { return partClass<HandModel>("vornWorld.entity.part::HandModel"); }

}  // namespace vornWorld::entity::part

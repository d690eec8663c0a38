/*
 * Reads and writes one named store, which is opened by name for each operation instead of being
 * held. setData() and deleteData() change the content and flush it, and getData() goes through
 * setData() when it has to store its fallback. After unpackageData() the flush is left to the
 * caller.
 */
#include "ketrane/manager/SharedObjectProxy.hpp"

#include "ketrane/utils/ObjectCore.hpp"
#include "platform/core/Reflection.hpp"

namespace ketrane::manager {

using platform::Value;

SharedObjectProxy::SharedObjectProxy(const std::string& name) : name_(name) { so(); }

void SharedObjectProxy::setData(const std::string& name, const Value& value) {
    so()->data()->set(name, value);
    flush();
}

Value SharedObjectProxy::getData(const std::string& name, const Value& fallback) {
    // With nothing stored, getData("volume", 5) saves 5 and returns it; a later getData("volume",
    // 7) still returns 5.
    if (so()->data()->get(name).isNullish() && !fallback.isNullish()) setData(name, fallback);
    return so()->data()->get(name);
}

void SharedObjectProxy::deleteData(const std::string& name) {
    so()->data()->remove(name);
    flush();
}

void SharedObjectProxy::clear() { so()->clear(); }

void SharedObjectProxy::close() { so()->close(); }

std::string SharedObjectProxy::flush(size_t minDiskSpace) { return so()->flush(minDiskSpace); }

std::shared_ptr<platform::Object> SharedObjectProxy::data() const { return so()->data(); }

std::shared_ptr<platform::Object> SharedObjectProxy::packageData(const std::vector<std::string>& names) const {
    auto pack = platform::makeObject();
    // Cloned so that later changes inside a stored object do not reach the pack.
    for (const auto& name : names) pack->set(name, utils::ObjectCore::clone(so()->data()->get(name)));
    return pack;
}

void SharedObjectProxy::unpackageData(const Value& pack) {
    // A null pack changes nothing. Otherwise entries are merged in: names that the pack lacks keep
    // their stored values.
    if (!pack.toBoolean()) return;
    for (const auto& [name, value] : platform::entriesOf(pack)) so()->data()->set(name, value);
}

}  // namespace ketrane::manager

#pragma once
// A wrapper around the platform's local persistent store of one name: reads
// that store their default, writes that go to disk at once, and packing of
// entries as deep copies.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/store/LocalStore.hpp"
#include "platform/core/Value.hpp"

namespace ketrane::manager {

class SharedObjectProxy {
public:
    explicit SharedObjectProxy(const std::string& name = "default");

    // Stores the value, then flushes.
    void setData(const std::string& name, const platform::Value& value);
    // The stored value; a null or absent one is first replaced by a
    // non-null default (stored and flushed). Without a default nothing is
    // written.
    platform::Value getData(const std::string& name, const platform::Value& fallback = nullptr);
    // Removes the entry, then flushes.
    void deleteData(const std::string& name);
    // Empties the store and removes its file; the wrapper stays usable.
    void clear();
    void close();
    // Writes now; the store's status text.
    std::string flush(size_t minDiskSpace = 0);
    // The live content (changes to it are not flushed by themselves).
    std::shared_ptr<platform::Object> data() const;
    // Deep copies of the named entries (null for one never stored).
    std::shared_ptr<platform::Object> packageData(const std::vector<std::string>& names) const;
    // Writes every entry of pack into the content unchanged, without a flush.
    void unpackageData(const platform::Value& pack);
    // The platform's store behind it (what its file held, whether writes fail).
    std::shared_ptr<platform::LocalStore> store() const { return so(); }

private:
    // Looked up by name at each use, so a store that the platform reopens
    // (as a test simulating a restart does) is the one used.
    std::shared_ptr<platform::LocalStore> so() const { return platform::LocalStore::open(name_); }

    std::string name_;
};

}  // namespace ketrane::manager

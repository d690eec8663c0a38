/*
 * Checks a named key-value store both in memory and as a later run would find it on disk. Each
 * test writes through a wrapper, reads the value back, then restarts the runtime and opens the
 * same store name again to see what was really saved. Wrappers of one name share their data, so a
 * change through one shows in the other. The cases separate writes that reach the disk at once
 * from those that wait for a later flush.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FreshRuntime.hpp"
#include "ScopedRestore.hpp"
#include "ketrane/manager/SharedObjectProxy.hpp"
#include "ketrane/manager/SingletonManager.hpp"
#include "platform/store/LocalStore.hpp"

using namespace platform;
using ketrane::manager::SharedObjectProxy;

namespace {

// Each test gets a fresh data folder and fresh stores, as a first run would.
class SharedObjectProxyTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    test_support::ScopedEnv dataDir{"KALDORA_DATA_DIR"};
    test_support::FreshRuntime run;
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("kaldora-sop-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        dataDir.set(dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // What a later run would read back from disk.
    Value afterRestart(const std::string& store, const std::string& key) {
        // The restart comes before the new wrapper is made, so the value is read from the file and
        // not from a store still in memory.
        run.restart();
        return SharedObjectProxy(store).data()->get(key);
    }
};

TEST_F(SharedObjectProxyTest, ADefaultIsStoredOnlyWhenNothingIsThere) {
    SharedObjectProxy so("prefs");
    EXPECT_EQ(so.getData("playerName", "").asText(), "");
    EXPECT_TRUE(so.data()->has("playerName"));
    EXPECT_EQ(afterRestart("prefs", "playerName").asText(), "");

    SharedObjectProxy again("prefs");
    EXPECT_TRUE(again.getData("missing").isUndefined());  // no default: nothing written
    EXPECT_FALSE(again.data()->has("missing"));

    again.setData("count", 0);
    EXPECT_EQ(again.getData("count", 5).asNumber(), 0);  // a stored 0 is a value

    again.setData("gone", Null{});
    // A stored null counts as nothing there: the default is returned and also written in its
    // place.
    EXPECT_EQ(again.getData("gone", "back").asText(), "back");
    EXPECT_EQ(afterRestart("prefs", "gone").asText(), "back");
}

TEST_F(SharedObjectProxyTest, TwoWrappersOfOneNameShareTheStore) {
    SharedObjectProxy a("shared"), b("shared");
    a.setData("k", "v");
    EXPECT_EQ(b.getData("k").asText(), "v");
    b.deleteData("k");
    EXPECT_FALSE(a.data()->has("k"));
    EXPECT_TRUE(afterRestart("shared", "k").isUndefined());
}

TEST_F(SharedObjectProxyTest, PackagedEntriesAreCopies) {
    SharedObjectProxy so("pack");
    so.setData("list", Value(makeArray({1, 2})));
    auto pack = so.packageData({"list", "never"});
    ASSERT_TRUE(pack->get("list").isArray());
    // A key that was never stored is still present in the package, as null.
    EXPECT_TRUE(pack->get("never").isNull());
    // Growing the packaged list to three elements must leave the stored one at two.
    pack->get("list").asArray()->push(3);
    EXPECT_EQ(so.getData("list").asArray()->length(), 2u);
}

TEST_F(SharedObjectProxyTest, UnpackagedEntriesAreReadableAtOnceAndFlushedLater) {
    SharedObjectProxy so("unpack");
    // Data that is null or a plain number is ignored and adds no entry.
    so.unpackageData(Value(Null{}));
    so.unpackageData(Value(0));
    EXPECT_TRUE(so.data()->empty());
    so.unpackageData(Value(makeObject({{"a", "x"}})));
    EXPECT_EQ(so.getData("a").asText(), "x");
    EXPECT_TRUE(afterRestart("unpack", "a").isUndefined());  // not flushed yet

    SharedObjectProxy later("unpack");
    later.unpackageData(Value(makeObject({{"a", "x"}})));
    later.setData("b", 1);  // any later write flushes everything
    EXPECT_EQ(afterRestart("unpack", "a").asText(), "x");
}

TEST_F(SharedObjectProxyTest, ClearRemovesTheFileAndStaysUsable) {
    SharedObjectProxy so("wipe");
    so.setData("k", 1);
    // The path is taken while the store exists, so the same file can be checked before and after
    // the clear.
    auto file = LocalStore::open("wipe")->file();
    ASSERT_TRUE(std::filesystem::exists(file));
    so.clear();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(so.data()->empty());
    so.setData("k", 2);
    EXPECT_EQ(afterRestart("wipe", "k").asNumber(), 2);
    EXPECT_EQ(so.flush(), "flushed");
}

TEST_F(SharedObjectProxyTest, TheFacadeKeepsTheDefaultStore) {
    auto& so = ketrane::manager::SingletonManager::sharedObject();
    // Both calls must give the same object, not merely two wrappers of one store.
    EXPECT_EQ(&so, &ketrane::manager::SingletonManager::sharedObject());
    so.setData("facade", true);
    EXPECT_TRUE(afterRestart("default", "facade").asBoolean());
}

}  // namespace

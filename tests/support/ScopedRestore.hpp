#pragma once
// Process-wide state that a test changes comes back when the guard goes out
// of scope, whether the test passed, failed an ASSERT or threw, so the next
// test in the same process starts from what the process had.

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace test_support {

// A variable's value, given back on destruction; the second form also sets
// a new value for the guard's lifetime.
template <class T>
class Restore {
public:
    explicit Restore(T& variable) : variable_(variable), saved_(variable) {}
    Restore(T& variable, T value) : Restore(variable) { variable_ = std::move(value); }
    ~Restore() { variable_ = std::move(saved_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

    const T& saved() const { return saved_; }

private:
    T& variable_;
    T saved_;
};

// An environment variable, set or unset while the guard lives and put back
// (or unset again, when it was unset) afterwards.
class ScopedEnv {
public:
    explicit ScopedEnv(std::string name) : name_(std::move(name)) {
        if (const char* v = std::getenv(name_.c_str())) saved_ = v;
    }
    ScopedEnv(std::string name, const std::optional<std::string>& value) : ScopedEnv(std::move(name)) { set(value); }
    ~ScopedEnv() { set(saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // nullopt unsets it.
    void set(const std::optional<std::string>& value) const {
        if (value) setenv(name_.c_str(), value->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    void unset() const { set(std::nullopt); }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Runs the undo step (a setter that puts state back) when the scope ends.
class OnExit {
public:
    explicit OnExit(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~OnExit() {
        if (undo_) undo_();
    }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> undo_;
};

}  // namespace test_support

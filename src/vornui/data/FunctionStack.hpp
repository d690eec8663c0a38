#pragma once
// A stack of functions with their argument lists; the last entry is the top.

#include <memory>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"

namespace vornui::data {

class FunctionStack {
public:
    using Params = std::shared_ptr<platform::Array>;  // null: no argument list

    void regFun(const platform::Callback& fun, Params params = nullptr);
    // Without a function: drops the top entry. With one: drops the topmost
    // entry of that function whose argument list equals params (the same
    // elements in order; no list equals only no list).
    void unregFun(const platform::Callback& fun = {}, const Params& params = nullptr);
    // Calls the top entry, which stays; nothing on an empty stack.
    void runLast() const;
    void runLastAndUnreg();

    size_t size() const { return funVector_.size(); }

private:
    static bool sameParams(const Params& a, const Params& b);

    std::vector<platform::Callback> funVector_;
    std::vector<Params> paramsVector_;
};

}  // namespace vornui::data

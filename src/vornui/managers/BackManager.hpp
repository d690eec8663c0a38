#pragma once
// What the device's Back key does now: a stack of functions, the newest on
// top, with which screens register and withdraw their back actions. The
// stack belongs to the current runtime and lives as long as it.

#include "vornui/data/FunctionStack.hpp"

namespace vornui::managers {

class BackManager {
public:
    using Params = data::FunctionStack::Params;

    static void regFun(const platform::Callback& fun, Params params = nullptr);
    static void runLast();
    static void runLastAndUnreg();
    static void unregFun(const platform::Callback& fun = {}, const Params& params = nullptr);
    static size_t size();

private:
    static data::FunctionStack& funStack();
};

}  // namespace vornui::managers

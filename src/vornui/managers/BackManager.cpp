/*
 * Forwards back actions to the FunctionStack that the current runtime hands out as a service; the
 * class holds no state itself, so callers under the same runtime share one stack.
 */
#include "vornui/managers/BackManager.hpp"

#include "platform/core/Runtime.hpp"

namespace vornui::managers {

data::FunctionStack& BackManager::funStack() { return platform::Runtime::current().service<data::FunctionStack>(); }

void BackManager::regFun(const platform::Callback& fun, Params params) { funStack().regFun(fun, std::move(params)); }
void BackManager::runLast() { funStack().runLast(); }
void BackManager::runLastAndUnreg() { funStack().runLastAndUnreg(); }
void BackManager::unregFun(const platform::Callback& fun, const Params& params) { funStack().unregFun(fun, params); }
size_t BackManager::size() { return funStack().size(); }

}  // namespace vornui::managers

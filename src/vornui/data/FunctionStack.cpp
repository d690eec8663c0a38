/*
 * Keeps callbacks and their argument lists in two parallel vectors, where the same index in both
 * makes one entry. Every addition and removal touches both, and the back of the vectors is what
 * runs next.
 */
#include "vornui/data/FunctionStack.hpp"

#include "ketrane/math/ArrayCore.hpp"
#include "platform/core/ErrorBoundary.hpp"

namespace vornui::data {

void FunctionStack::regFun(const platform::Callback& fun, Params params) {
    funVector_.push_back(fun);
    paramsVector_.push_back(std::move(params));
}

void FunctionStack::unregFun(const platform::Callback& fun, const Params& params) {
    if (funVector_.empty()) return;
    if (fun.empty()) {
        funVector_.pop_back();
        paramsVector_.pop_back();
        return;
    }
    // Searches from the top down: with A, B, A registered without arguments, removing A leaves A,
    // B. The decrement sits in the condition because an unsigned index cannot go below zero.
    for (size_t i = funVector_.size(); i-- > 0;) {
        if (funVector_[i] == fun && sameParams(paramsVector_[i], params)) {
            funVector_.erase(funVector_.begin() + static_cast<std::ptrdiff_t>(i));
            paramsVector_.erase(paramsVector_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool FunctionStack::sameParams(const Params& a, const Params& b) {
    // Settles the null cases first, so the comparison below only sees real arrays.
    if (!a || !b) return !a && !b;
    return a == b || ketrane::math::ArrayCore::equals(platform::Value(a), platform::Value(b));
}

void FunctionStack::runLast() const {
    if (funVector_.empty()) return;
    // Copies: the function may change the stack.
    platform::Callback fun = funVector_.back();
    Params params = paramsVector_.back();
    platform::guarded("back function", [&] {
        if (params)
            fun(std::span<const platform::Value>(params->items()));
        else
            fun();
    });
}

void FunctionStack::runLastAndUnreg() {
    runLast();
    // Checked again after the call, since the function may itself have emptied the stack.
    if (!funVector_.empty()) {
        funVector_.pop_back();
        paramsVector_.pop_back();
    }
}

}  // namespace vornui::data

// A coroutine that a test owns: it is destroyed with its object, even while
// it waits (QCoro's tasks live on until they finish). `Start` is
// std::suspend_always for one that first runs when resumed by hand or by the
// event loop, std::suspend_never for one that runs at once.
#pragma once

#include <coroutine>
#include <exception>

template <class Start> struct OwnedCoroutine {
    struct promise_type {
        OwnedCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        Start initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
    ~OwnedCoroutine() { handle.destroy(); }
};

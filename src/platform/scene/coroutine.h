#pragma once
// C++20 coroutines. Emscripten's standard library has them only in std::experimental (its
// compiler looks there too): the standard's names are given to those. Everywhere else this
// is <coroutine>.

#ifdef __EMSCRIPTEN__
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif

// Timed sequences: C++20 coroutines owned by a component.
//
//   Coroutine Bus::Blink() {
//     for (;;) { lamp->SetActive(!lamp->activeSelf()); co_await WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink());
//
// A sequence runs at once up to its first wait. It waits for game seconds, real seconds, the
// next frame, the end of the frame, a condition, an asynchronous operation or another
// sequence. It is stopped when its object is deactivated or destroyed, or by StopCoroutine /
// StopAllCoroutines; disabling only the component does not stop it.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

#include "engine/core/time.h"

namespace ks {

class Component;
class CoroutineRunner;

using CoroutineId = uint64_t;

// Progress of an asynchronous operation (a scene load, a web request).
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
};

namespace wait {
struct None {};
struct GameTime { double until; };
struct RealTime { double until; };
struct NextFrame { uint64_t afterFrame; };
struct EndOfFrame { uint64_t frame; };
struct FixedStep { uint64_t afterStep; };
struct Until { std::function<bool()> done; };
struct Async { std::shared_ptr<AsyncOperation> op; };
struct Child { CoroutineId id; };
}  // namespace wait

using WaitState = std::variant<wait::None, wait::GameTime, wait::RealTime, wait::NextFrame, wait::EndOfFrame,
                               wait::FixedStep, wait::Until, wait::Async, wait::Child>;

class Coroutine {
public:
  struct promise_type {
    WaitState wait;
    CoroutineRunner* runner = nullptr;
    Component* owner = nullptr;
    bool failed = false;

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  ~Coroutine() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  explicit operator bool() const { return bool(h_); }

  // `co_await Child()` runs the child as a sequence of the same owner and waits for its end.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

private:
  Handle h_;
};

// ---- waits ------------------------------------------------------------------------------
namespace detail {
// Timing reads the engine that runs the awaiting sequence.
double GameTimeOf(const Coroutine::promise_type&);
double RealTimeOf(const Coroutine::promise_type&);
uint64_t FrameOf(const Coroutine::promise_type&);
uint64_t FixedStepOf(const Coroutine::promise_type&);

template <class F> struct Awaiter {
  F make;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) { h.promise().wait = make(h.promise()); }
  void await_resume() const noexcept {}
};
template <class F> Awaiter<F> MakeAwaiter(F f) { return Awaiter<F>{std::move(f)}; }
}  // namespace detail

inline auto WaitForSeconds(float seconds) {
  return detail::MakeAwaiter([s = ExactDecimal(seconds)](auto& p) -> WaitState { return wait::GameTime{detail::GameTimeOf(p) + s}; });
}
inline auto WaitForSecondsRealtime(float seconds) {
  return detail::MakeAwaiter([s = ExactDecimal(seconds)](auto& p) -> WaitState { return wait::RealTime{detail::RealTimeOf(p) + s}; });
}
inline auto NextFrame() {
  return detail::MakeAwaiter([](auto& p) -> WaitState { return wait::NextFrame{detail::FrameOf(p)}; });
}
inline auto WaitForEndOfFrame() {
  return detail::MakeAwaiter([](auto& p) -> WaitState { return wait::EndOfFrame{detail::FrameOf(p)}; });
}
inline auto WaitForFixedUpdate() {
  return detail::MakeAwaiter([](auto& p) -> WaitState { return wait::FixedStep{detail::FixedStepOf(p)}; });
}
namespace detail {
// g++ 12 destroys the captures of a lambda written inside a co_await expression twice (a
// compiler fault; clang is right), so `co_await WaitUntil([p = sharedThing] { ... })` frees
// `p` twice. A condition passed as a temporary must own nothing that needs destroying:
// capture `this`, pointers or plain numbers, or name the lambda before the co_await.
template <class F>
inline constexpr bool kSafeCondition =
#if defined(__GNUC__) && !defined(__clang__)
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
#else
    true;
#endif
}  // namespace detail

template <class F> auto WaitUntil(F&& condition) {
  static_assert(detail::kSafeCondition<F>,
                "WaitUntil: this condition owns values that g++ would destroy twice; name it before the co_await");
  return detail::MakeAwaiter([c = std::function<bool()>(std::forward<F>(condition))](auto&) -> WaitState { return wait::Until{c}; });
}
template <class F> auto WaitWhile(F&& condition) {
  static_assert(detail::kSafeCondition<F>,
                "WaitWhile: this condition owns values that g++ would destroy twice; name it before the co_await");
  return detail::MakeAwaiter([c = std::function<bool()>(std::forward<F>(condition))](auto&) -> WaitState {
    return wait::Until{[c] { return !c(); }};
  });
}
inline auto Await(std::shared_ptr<AsyncOperation> op) {
  return detail::MakeAwaiter([op = std::move(op)](auto&) -> WaitState { return wait::Async{op}; });
}

}  // namespace ks

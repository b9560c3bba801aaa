// Safe references to scene objects and components.
// A Ref reads as null once its target is destroyed, so a field that points at an object
// removed at the end of a frame never dangles. Dereferencing a null Ref throws
// MissingObject; the engine catches it around every callback, logs one line and carries on,
// so a missing object ends that one behaviour instead of the game.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

namespace ks {

class Object;
class Component;

// Thrown when a null or destroyed reference is dereferenced.
class MissingObject : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Shared between a target and every Ref to it; cleared when the target is destroyed.
struct LifeBlock {
  void* target = nullptr;
};

// Base of Object and Component: owns the life block that Refs observe.
class Tracked {
public:
  Tracked() : life_(std::make_shared<LifeBlock>()) { life_->target = this; }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { life_->target = nullptr; }
  const std::shared_ptr<LifeBlock>& life() const { return life_; }

protected:
  // Called when destruction is decided: Refs read null from here on.
  void Expire() { life_->target = nullptr; }

private:
  std::shared_ptr<LifeBlock> life_;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) { reset(o.get()); }

  void reset(T* p = nullptr) {
    if (!p) {
      life_.reset();
      ptr_ = nullptr;
      return;
    }
    life_ = static_cast<const Tracked*>(p)->life();
    ptr_ = p;
  }
  // Null once the target is destroyed.
  T* get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
  T* checked() const {
    T* p = get();
    if (!p) throw MissingObject("reference to a missing or destroyed object");
    return p;
  }
  std::shared_ptr<LifeBlock> life_;
  T* ptr_ = nullptr;
};

}  // namespace ks

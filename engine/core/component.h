// Components: behaviour attached to a scene object. The engine calls the lifecycle callbacks
// at fixed moments of the frame (see frame_order.md beside this file). Collision callbacks
// reach disabled components too; everything else only reaches enabled components on active
// objects.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/coroutine.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"

namespace ks {

class Object;
class Engine;
class Collider;   // engine/physics
struct Collision; // engine/physics

class Component : public Tracked {
public:
  Component() = default;
  ~Component() override;

  static const ClassInfo& StaticClass();
  virtual const ClassInfo& GetClass() const { return StaticClass(); }
  static void Reflect(ClassBuilder<Component>&) {}

  Object* gameObject() const { return object_; }
  Object& object() const { return *object_; }
  Object& transform() const { return *object_; }
  Engine& engine() const;  // only for components in the world
  bool inWorld() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an active object, and its enable callback has run.
  bool isActiveAndEnabled() const { return live_; }

  // ---- lifecycle callbacks
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}

  // ---- scheduled calls of this component's own operations (those without an argument), by
  // name, in game time
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float delay, float interval);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view operation) const;

  // ---- timed sequences owned by this component
  CoroutineId StartCoroutine(Coroutine c);
  void StopCoroutine(CoroutineId id);
  void StopAllCoroutines();

  // ---- conveniences over the object
  template <class T> T* GetComponent() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  // Calls an operation declared by this component's class (or a base) by name.
  bool CallOperation(std::string_view name, const Value& arg, std::string* error = nullptr);

private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  uint64_t seq_ = 0;       // creation order, breaks ties in execution order
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;      // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  bool startQueued_ = false;
  unsigned listed_ = 0;    // the engine's callback lists that hold it (FrameCallback bits)
};

}  // namespace ks

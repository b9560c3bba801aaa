// Scene objects: name, tag, active flags, an ordered list of children, a transform and
// components. An object either lives in an Engine's world or is a template (a prefab or a
// scene read from a file) that is never updated; templates are copied into the world.
//
// Transforms store local values; world values (matrix, position, rotation, scale, and the
// inverse matrix) are worked out on the first read after a change and kept. A change marks the
// object and its subtree stale; the walk stops at an object that is wholly stale already and
// whose change nobody has looked at yet, since everything below it is in the same state. Reads
// give exactly what working the values out from the local ones each time would give.
//
// Depends on component.h, math.h and transform_watch.h; knows nothing of rendering, physics or
// the game.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/transform_watch.h"

namespace ks {

class Engine;

class Object final : public Tracked {
public:
  explicit Object(std::string name = "Object");
  ~Object() override;

  // ---- identity
  const std::string& name() const { return name_; }
  void SetName(std::string n);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  uint64_t id() const { return id_; }
  // The path from the scene root, "/A/B/C".
  std::string Path() const;

  // ---- activity
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // ---- hierarchy
  Object* parent() const { return parent_; }
  Object* root();
  // Moves this object under `parent` (null: to the scene root), as its last child.
  void SetParent(Object* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  Object* GetChild(std::size_t index) const;
  // A child by name, or by a path "A/B/C" below this object; inactive objects included.
  Object* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Object* ancestor) const;
  std::vector<Object*> Children() const;

  // ---- transform (local values stored; world values derived)
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(EulerToQuat(deg)); }
  void SetLocalScale(const Vec3& s);

  Vec3 position() const {
    if (!parent_) return localPosition_;
    if (positionDirty_) ResolvePosition();
    return worldPosition_;
  }
  Quat rotation() const {
    if (!parent_) return localRotation_;
    if (rotationDirty_) ResolveRotation();
    return worldRotation_;
  }
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  Vec3 lossyScale() const {
    if (!parent_) return localScale_;
    if (worldDirty_) ResolveWorld();
    return worldScale_;
  }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& deg) { SetRotation(EulerToQuat(deg)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  const Mat4& localToWorld() const {
    if (worldDirty_) ResolveWorld();
    return world_;
  }
  Mat4 worldToLocal() const { return InverseWorld(); }
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  void Translate(const Vec3& d, bool worldSpace = false);
  void Rotate(const Vec3& eulerDeg, bool worldSpace = false);
  void LookAt(const Vec3& target, const Vec3& worldUp = kUp);
  // Moves on whenever a local value or the parent of an object strictly below this one
  // changes (not when this object or its parents move): what is below stays put relative to
  // this object while it holds still.
  uint64_t changesBelow() const { return changesBelow_; }
  // Differs from the value last read whenever this object's world transform may have changed
  // since (several changes between two reads may count as one).
  uint64_t transformVersion() const {
    if (versionUnseen_) MarkVersionSeen();
    return transformVersion_;
  }

  // ---- components
  Component* AddComponent(const ClassInfo& cls);
  template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticClass())); }
  Component* GetComponent(const ClassInfo& cls) const;
  Component* GetComponent(std::string_view className) const;
  template <class T> T* GetComponent() const { return static_cast<T*>(GetComponent(T::StaticClass())); }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->GetClass().IsA(T::StaticClass())) out.push_back(static_cast<T*>(c.get()));
    return out;
  }
  Component* GetComponentInChildren(const ClassInfo& cls, bool includeInactive = false) const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    return static_cast<T*>(GetComponentInChildren(T::StaticClass(), includeInactive));
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(T::StaticClass(), includeInactive, [&](Component* c) { out.push_back(static_cast<T*>(c)); });
    return out;
  }
  Component* GetComponentInParent(const ClassInfo& cls) const;
  template <class T> T* GetComponentInParent() const { return static_cast<T*>(GetComponentInParent(T::StaticClass())); }
  std::size_t componentCount() const { return components_.size(); }
  Component* componentAt(std::size_t i) const { return components_[i].get(); }

  // ---- world membership
  Engine* engine() const { return engine_; }
  bool inWorld() const { return engine_ != nullptr; }
  bool destroyPending() const { return destroyPending_; }
  bool keepAlive() const { return keepAlive_; }

  // ---- used by the engine and data readers
  Object* AddChild(std::unique_ptr<Object> child);  // template building: appends as last child
  std::unique_ptr<Object> DetachChild(Object* child);
  void CollectInChildren(const ClassInfo& cls, bool includeInactive, const std::function<void(Component*)>& fn) const;

private:
  friend class Engine;
  friend class Component;
  friend class NameIndex;
  friend class TransformWatch;

  // A change of this object's local values or parent: counts it for the parents (changesBelow)
  // and marks the world values of this object and its subtree stale (see the top of this file).
  void MarkTransformDirty();
  void MarkSubtreeDirty();
  void CountChangeForParents();
  void ResolveWorld() const;
  void ResolvePosition() const;
  void ResolveRotation() const;
  const Mat4& InverseWorld() const;
  // A read of the version: the next change must bump it again, so it (and every parent, whose
  // walk would otherwise stop above it) counts as looked at.
  void MarkVersionSeen() const {
    for (const Object* o = this; o && o->versionUnseen_; o = o->parent_) o->versionUnseen_ = false;
  }
  void UpdateHierarchyActive(bool parentActive);
  // Entering the world in two passes, so that every object of a new tree (or of a whole
  // scene) is active before the first awake runs: first the flags, then the callbacks.
  void SetHierarchyActiveQuietly(bool parentActive);
  void ActivateComponents();
  void SetEngineRecursive(Engine* engine);

  std::string name_;
  std::string tag_ = "Untagged";
  uint64_t id_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // templates are never active in a hierarchy
  bool destroyPending_ = false;
  bool keepAlive_ = false;
  Engine* engine_ = nullptr;
  std::size_t nameSlot_ = 0;  // its place in the engine's NameIndex
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  // Kept world values, each valid while its flag is clear (the matrix flag covers the scale
  // and the inverse's flag). A kept value is worked out from the same kind of value of the
  // parent (a position from the parent's matrix), so a stale value implies the same stale
  // below; a version not yet looked at implies the same of every descendant's.
  mutable Mat4 world_{1.0f};
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable std::unique_ptr<Mat4> worldInverse_;  // made on first use: few objects need it
  mutable bool worldDirty_ = true;
  mutable bool positionDirty_ = true;  // apart from the matrix: many objects only need
  mutable bool rotationDirty_ = true;  // their matrix, or only these
  mutable bool inverseDirty_ = true;
  mutable bool versionUnseen_ = false;  // bumped since last read
  uint64_t transformVersion_ = 0;
  uint64_t changesBelow_ = 0;
  TransformWatch* watch_ = nullptr;
  uint32_t watchCount_ = 0;
  uint32_t watchSlot_ = TransformWatch::kNotListed;  // place in watch_'s list while listed
};

using Transform = Object;

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }

}  // namespace ks

/*
 * Keeps a tree of objects consistent while it is edited: a parent owns its children, an object
 * owns its components, and a raw pointer leads back up. A move detaches, attaches, marks
 * transforms stale and brings activity up to date, in that order. Setters write local values and
 * mark the subtree; the Resolve functions do the arithmetic when a world value is next read.
 * Activity changes call into the engine, whose callbacks may edit the tree again, so those loops
 * check the live state as they go.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks {

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() {
  // Children and components go with their object; Refs to them read null from here on.
  components_.clear();
  children_.clear();
  if (watch_ && watchSlot_ != TransformWatch::kNotListed) watch_->Drop(*this);
}

void Object::SetName(std::string n) {
  if (n == name_) return;
  // The index files the object under the old name, so that has to travel along once name_ holds
  // the new one.
  std::string old = std::exchange(name_, std::move(n));
  if (engine_) engine_->ObjectRenamed(this, old);
}

std::string Object::Path() const {
  std::string p;
  for (const Object* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (engine_) UpdateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::UpdateHierarchyActive(bool parentActive) {
  const bool now = engine_ && !destroyPending_ && activeSelf_ && parentActive;
  // Children depend on this flag and their own, so when it does not change nothing below needs a
  // visit.
  if (now == activeInHierarchy_) return;
  // Written before the callbacks, so that they read the new state and a nested change is noticed
  // by the loop below.
  activeInHierarchy_ = now;
  // A callback may change this object's state again; stop as soon as it has.
  for (std::size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i) {
    Component* c = components_[i].get();
    if (now)
      engine_->ComponentActivated(c);
    else
      engine_->ComponentDeactivated(c);
  }
  if (activeInHierarchy_ != now) return;
  // A copy of the list, since callbacks may reorder or move children; the parent check then skips
  // those that have left.
  std::vector<Object*> kids = Children();
  for (Object* k : kids)
    if (k->parent_ == this) k->UpdateHierarchyActive(activeInHierarchy_);
}

// Unlike UpdateHierarchyActive this does not stop at an unchanged flag and calls nothing back, so
// the whole subtree has its flags before ActivateComponents runs.
void Object::SetHierarchyActiveQuietly(bool parentActive) {
  activeInHierarchy_ = engine_ && !destroyPending_ && activeSelf_ && parentActive;
  for (auto& k : children_) k->SetHierarchyActiveQuietly(activeInHierarchy_);
}

void Object::ActivateComponents() {
  // A callback may deactivate or move what is not visited yet; the checks follow the live state.
  for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) engine_->ComponentActivated(components_[i].get());
  if (!activeInHierarchy_) return;
  std::vector<Object*> kids = Children();
  for (Object* k : kids)
    if (k->parent_ == this && k->activeInHierarchy_) k->ActivateComponents();
}

Object* Object::GetChild(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<Object*> Object::Children() const {
  std::vector<Object*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

// Each segment goes one level down: a name picks the first child that carries it and is not about
// to be destroyed, while "#2" picks the third child whatever its state. Empty segments are
// skipped, so "/A/" is the same as "A". A segment that matches nothing ends the search with null,
// and so does an empty path.
Object* Object::Find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    std::size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty()) continue;
    const Object* next = nullptr;
    if (seg[0] == '#') {
      std::size_t idx = 0;
      // The number must fill the rest of the segment: "#2x" or a bare "#" finds nothing.
      auto r = std::from_chars(seg.data() + 1, seg.data() + seg.size(), idx);
      if (r.ec == std::errc{} && r.ptr == seg.data() + seg.size()) next = cur->GetChild(idx);
    } else {
      for (auto& c : cur->children_)
        if (c->name_ == seg && !c->destroyPending_) {
          next = c.get();
          break;
        }
    }
    cur = next;
  }
  return const_cast<Object*>(cur == this ? nullptr : cur);
}

int Object::GetSiblingIndex() const {
  if (!parent_) {
    if (!engine_) return 0;
    auto rs = engine_->roots();
    auto it = std::find(rs.begin(), rs.end(), this);
    return it == rs.end() ? 0 : int(it - rs.begin());
  }
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return 0;
}

void Object::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
  if (it == v.end()) return;
  std::unique_ptr<Object> self = std::move(*it);
  v.erase(it);
  // The object is already out of the list, so index is its final place: in A, B, C, D, moving A to
  // 2 gives B, C, A, D. Clamping makes a large index mean last.
  index = std::clamp(index, 0, int(v.size()));
  v.insert(v.begin() + index, std::move(self));
}

// An object counts as a child of itself, which lets SetParent refuse an object as its own parent
// with the same test.
bool Object::IsChildOf(const Object* ancestor) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

Object* Object::AddChild(std::unique_ptr<Object> child) {
  Object* c = child.get();
  c->parent_ = this;
  children_.push_back(std::move(child));
  c->MarkTransformDirty();
  return c;
}

std::unique_ptr<Object> Object::DetachChild(Object* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Object> out = std::move(*it);
  children_.erase(it);
  // Has to run while parent_ still leads up; the mark below, with no parent left, counts nobody.
  out->CountChangeForParents();  // the parents it leaves
  out->parent_ = nullptr;
  out->MarkTransformDirty();
  return out;
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent: ", Path(), " cannot become a child of its own descendant ", parent->Path());
    return;
  }
  // Read before the move: afterwards these would be worked out from the new parents.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  std::unique_ptr<Object> self;
  if (parent_) {
    self = parent_->DetachChild(this);
  } else if (engine_) {
    self = engine_->DetachRoot(this);
  }
  if (!self) return;  // not owned by anything we know: leave it alone
  if (parent) {
    parent->AddChild(std::move(self));
  } else if (engine_) {
    engine_->AttachRoot(std::move(self));
  }
  if (worldPositionStays) {
    SetPositionAndRotation(wp, wr);
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    // Divides out the parent's scale on each axis: a world scale of 6 under a parent of 2 becomes
    // a local 3. A zero axis cannot be divided out, so the world value is stored as it is.
    localScale_ = Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
  }
  MarkTransformDirty();
  // Comes last so that callbacks find the object already placed; moving under an inactive parent
  // switches it off.
  if (engine_) UpdateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// ---- transform

void Object::CountChangeForParents() {
  for (Object* p = parent_; p; p = p->parent_) ++p->changesBelow_;
}

void Object::MarkTransformDirty() {
  CountChangeForParents();
  MarkSubtreeDirty();
}

void Object::MarkSubtreeDirty() {
  // Everything below an object that is stale in every way was made stale by the change that
  // first made it so: each kept value below depends on the same kind of value above (a child's
  // position on its parent's matrix), and a read of a version counts for the parents too.
  if (worldDirty_ && positionDirty_ && rotationDirty_ && versionUnseen_) return;
  worldDirty_ = true;
  positionDirty_ = true;
  rotationDirty_ = true;
  // Bumps once per read: if version 5 was read and three changes follow, the next read gives 6.
  if (!versionUnseen_) {
    ++transformVersion_;
    versionUnseen_ = true;
    if (watch_ && watchSlot_ == TransformWatch::kNotListed) watch_->Moved(*this);
  }
  for (auto& c : children_) c->MarkSubtreeDirty();
}

void Object::ResolveWorld() const {
  const Mat4 local =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    if (parent_->worldDirty_) parent_->ResolveWorld();
    world_ = parent_->world_ * local;
    // Multiplied axis by axis without regard to rotation, so under a rotated, unevenly scaled
    // parent it is an approximation.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
  inverseDirty_ = true;
}

void Object::ResolvePosition() const {
  // Needs the parent's matrix but not this object's own, so reading a position does not resolve
  // world_.
  worldPosition_ = parent_ ? Vec3(parent_->localToWorld() * Vec4(localPosition_, 1)) : localPosition_;
  positionDirty_ = false;
}

void Object::ResolveRotation() const {
  worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
  rotationDirty_ = false;
}

const Mat4& Object::InverseWorld() const {
  // Must come first: resolving a stale matrix is what sets inverseDirty_, tested below.
  const Mat4& w = localToWorld();
  if (!worldInverse_) {
    worldInverse_ = std::make_unique<Mat4>(glm::inverse(w));
  } else if (inverseDirty_) {
    *worldInverse_ = glm::inverse(w);
  }
  inverseDirty_ = false;
  return *worldInverse_;
}

void Object::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkTransformDirty();
}
void Object::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkTransformDirty();
}
void Object::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkTransformDirty();
}

void Object::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? Vec3(parent_->InverseWorld() * Vec4(p, 1)) : p;
  MarkTransformDirty();
}

void Object::SetRotation(const Quat& q) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  MarkTransformDirty();
}

// The second mark stops at once: the first left the whole subtree stale.
void Object::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetRotation(q);
  SetPosition(p);
}

Vec3 Object::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Object::InverseTransformPoint(const Vec3& p) const { return Vec3(InverseWorld() * Vec4(p, 1)); }

// A local step is turned by this object's rotation but not scaled: one unit along its own axis is
// one world unit at any scale.
void Object::Translate(const Vec3& d, bool worldSpace) { SetPosition(position() + (worldSpace ? d : rotation() * d)); }

void Object::Rotate(const Vec3& eulerDeg, bool worldSpace) {
  Quat r = EulerToQuat(eulerDeg);
  // On the left r turns about the world axes, on the right about the object's own.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Object::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 f = target - position();
  // This is the squared length: a target nearer than a millionth of a unit gives no direction, and
  // the rotation stays.
  if (glm::dot(f, f) < 1e-12f) return;
  f = glm::normalize(f);
  Vec3 r = glm::cross(worldUp, f);
  if (glm::dot(r, r) < 1e-12f) r = kRight;  // looking straight up or down
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  SetRotation(glm::quat_cast(m));
}

// ---- components

Component* Object::AddComponent(const ClassInfo& cls) {
  if (!cls.create) {
    Log::Error("AddComponent: ", cls.name, " cannot be created (abstract)");
    return nullptr;
  }
  std::unique_ptr<Component> c = cls.create();
  Component* raw = c.get();
  // Set before activation, whose callbacks may ask the component for its object.
  raw->object_ = this;
  components_.push_back(std::move(c));
  if (engine_) {
    raw->seq_ = engine_->NextObjectId();
    if (activeInHierarchy_) engine_->ComponentActivated(raw);
  }
  return raw;
}

Component* Object::GetComponent(const ClassInfo& cls) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->GetClass().IsA(cls)) return c.get();
  return nullptr;
}

Component* Object::GetComponent(std::string_view className) const {
  for (auto& c : components_)
    for (const ClassInfo* ci = &c->GetClass(); ci; ci = ci->base)
      if (!c->destroyed_ && ci->name == className) return c.get();
  return nullptr;
}

void Object::CollectInChildren(const ClassInfo& cls, bool includeInactive, const std::function<void(Component*)>& fn) const {
  // Templates are never active, so the test applies to objects in a world; there an inactive
  // object hides its whole subtree.
  if (!includeInactive && engine_ && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (!c->destroyed_ && c->GetClass().IsA(cls)) fn(c.get());
  for (auto& ch : children_) ch->CollectInChildren(cls, includeInactive, fn);
}

Component* Object::GetComponentInChildren(const ClassInfo& cls, bool includeInactive) const {
  Component* found = nullptr;
  CollectInChildren(cls, includeInactive, [&](Component* c) {
    // The walk does not stop at the first match, so later ones must not replace it.
    if (!found) found = c;
  });
  return found;
}

Component* Object::GetComponentInParent(const ClassInfo& cls) const {
  for (const Object* o = this; o; o = o->parent_)
    if (Component* c = o->GetComponent(cls)) return c;
  return nullptr;
}

void Object::SetEngineRecursive(Engine* engine) {
  engine_ = engine;
  // Numbers are drawn for the object, then its components, then its children. With a null engine
  // the old ones stay.
  if (engine) {
    id_ = engine->NextObjectId();
    for (auto& c : components_) c->seq_ = engine->NextObjectId();
  }
  for (auto& c : children_) c->SetEngineRecursive(engine);
}

}  // namespace ks

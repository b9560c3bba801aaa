/*
 * Copies an object tree in two passes. Copy builds objects and components depth first and records
 * each original with its counterpart. CopyFields then reads the recorded components' fields, swaps
 * references through those maps and writes the values to the copies. The split lets a field refer
 * to something that is copied later.
 */
#include "engine/core/clone.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace ks {

std::unique_ptr<Object> TreeCloner::Copy(const Object& src) {
  auto dst = std::make_unique<Object>(src.name());
  dst->SetTag(src.tag());
  dst->SetActive(src.activeSelf());
  dst->SetLocalPosition(src.localPosition());
  dst->SetLocalRotation(src.localRotation());
  dst->SetLocalScale(src.localScale());
  objects_[&src] = dst.get();
  for (std::size_t i = 0; i < src.componentCount(); ++i) {
    const Component* c = src.componentAt(i);
    // A component whose class has no create function is left out. It enters neither components_
    // nor pairs_, so references to it keep pointing at the original.
    if (!c->GetClass().create) continue;
    Component* nc = dst->AddComponent(c->GetClass());
    nc->SetEnabled(c->enabled());
    components_[c] = nc;
    pairs_.emplace_back(c, nc);
  }
  for (std::size_t i = 0; i < src.childCount(); ++i) dst->AddChild(Copy(*src.GetChild(i)));
  return dst;
}

void TreeCloner::Remap(Value& v) const {
  if (auto* o = v.as<ObjectValue>()) {
    auto it = objects_.find(o->object);
    if (it != objects_.end()) o->object = it->second;
  } else if (auto* c = v.as<ComponentValue>()) {
    auto it = components_.find(c->component);
    if (it != components_.end()) c->component = it->second;
  } else if (auto* l = v.as<Value::List>()) {
    for (auto& e : *l) Remap(e);
  } else if (auto* r = v.as<RecordValue>()) {
    for (auto& [n, e] : r->fields) Remap(e);
  }
}

void TreeCloner::CopyFields() const {
  for (auto [src, dst] : pairs_) {
    for (const FieldInfo* f : src->GetClass().AllFields()) {
      Value v = f->get(static_cast<const void*>(src));
      Remap(v);
      std::string err;
      // A field that refuses its value is logged, and the remaining fields are still copied.
      if (!f->set(static_cast<void*>(dst), v, err))
        Log::Error("copy of ", src->GetClass().name, ".", f->name, " failed: ", err);
    }
  }
}

std::unique_ptr<Object> CloneDetached(const Object& original) {
  TreeCloner cl;
  std::unique_ptr<Object> copy = cl.Copy(original);
  cl.CopyFields();
  return copy;
}

}  // namespace ks

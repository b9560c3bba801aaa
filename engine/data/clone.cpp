/*
 * Copies an object tree in two passes that share lookup maps from originals to copies. Copy builds
 * the objects and components and fills the maps; CopyFields then moves the field values across,
 * redirecting references on the way. It must run second, because a field may refer to an object
 * that comes later in the tree.
 */
#include "engine/data/clone.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace ks {

namespace {

struct DetachedCloner {
  std::unordered_map<const Object*, Object*> objects;
  std::unordered_map<const Component*, Component*> components;
  std::vector<std::pair<const Component*, Component*>> pairs;

  std::unique_ptr<Object> Copy(const Object& src) {
    auto dst = std::make_unique<Object>(src.name());
    dst->SetTag(src.tag());
    dst->SetActive(src.activeSelf());
    dst->SetLocalPosition(src.localPosition());
    dst->SetLocalRotation(src.localRotation());
    dst->SetLocalScale(src.localScale());
    objects[&src] = dst.get();
    for (std::size_t i = 0; i < src.componentCount(); ++i) {
      const Component* c = src.componentAt(i);
      // A class without a create function cannot be instantiated, so its component is left out.
      if (!c->GetClass().create) continue;
      Component* nc = dst->AddComponent(c->GetClass());
      nc->SetEnabled(c->enabled());
      components[c] = nc;
      pairs.emplace_back(c, nc);
    }
    for (std::size_t i = 0; i < src.childCount(); ++i) dst->AddChild(Copy(*src.GetChild(i)));
    return dst;
  }

  // Lists and records are searched recursively. A reference to something outside the copied tree
  // is not in the maps and keeps its original target.
  void Remap(Value& v) const {
    if (auto* o = v.as<ObjectValue>()) {
      auto it = objects.find(o->object);
      if (it != objects.end()) o->object = it->second;
    } else if (auto* c = v.as<ComponentValue>()) {
      auto it = components.find(c->component);
      if (it != components.end()) c->component = it->second;
    } else if (auto* l = v.as<Value::List>()) {
      for (auto& e : *l) Remap(e);
    } else if (auto* r = v.as<RecordValue>()) {
      for (auto& [n, e] : r->fields) Remap(e);
    }
  }

  void CopyFields() const {
    for (auto [src, dst] : pairs) {
      for (const FieldInfo* f : src->GetClass().AllFields()) {
        Value v = f->get(static_cast<const void*>(src));
        Remap(v);
        // A field that fails to set is logged and the remaining ones are still copied.
        std::string err;
        if (!f->set(static_cast<void*>(dst), v, err))
          Log::Error("copy of ", src->GetClass().name, ".", f->name, " failed: ", err);
      }
    }
  }
};

}  // namespace

std::unique_ptr<Object> CloneDetached(const Object& original) {
  DetachedCloner cl;
  std::unique_ptr<Object> copy = cl.Copy(original);
  cl.CopyFields();
  return copy;
}

}  // namespace ks

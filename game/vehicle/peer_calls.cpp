#include "game/vehicle/peer_calls.h"

#include <deque>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace ks::peer {

Component* On(const Object* o, std::string_view cls) { return o ? o->GetComponent(cls) : nullptr; }

Component& Need(const Object* o, std::string_view cls) {
  if (!o) throw MissingObject(Cat("no object to find a ", cls, " on"));
  Component* c = o->GetComponent(cls);
  if (!c) throw MissingObject(Cat(o->Path(), " has no ", cls));
  return *c;
}

namespace {

const FieldInfo& NeedField(const Component& c, std::string_view field) {
  const FieldInfo* f = c.GetClass().FindField(std::string(field));
  if (!f) throw MissingObject(Cat(c.GetClass().name, " has no field '", field, "'"));
  return *f;
}

const StaticInfo& NeedStatic(std::string_view cls, std::string_view name) {
  const ClassInfo* ci = ClassRegistry::Find(std::string(cls));
  if (!ci) throw MissingObject(Cat("no class ", cls));
  const StaticInfo* s = ci->FindStatic(std::string(name));
  if (!s) throw MissingObject(Cat(cls, " has no static '", name, "'"));
  return *s;
}

}  // namespace

Value Get(const Component& c, std::string_view field) {
  return NeedField(c, field).get(static_cast<const void*>(&c));
}

bool GetBool(const Component& c, std::string_view field) {
  const Value v = Get(c, field);
  if (const bool* b = v.as<bool>()) return *b;
  throw MissingObject(Cat(c.GetClass().name, ".", field, " is not a bool"));
}

float GetNumber(const Component& c, std::string_view field) {
  const Value v = Get(c, field);
  if (const float* f = v.as<float>()) return *f;
  if (const int* i = v.as<int>()) return float(*i);
  throw MissingObject(Cat(c.GetClass().name, ".", field, " is not a number"));
}

void Set(Component& c, std::string_view field, const Value& v) {
  std::string err;
  if (!NeedField(c, field).set(static_cast<void*>(&c), v, err))
    throw MissingObject(Cat(c.GetClass().name, ".", field, ": ", err));
}

void Call(Component& c, std::string_view op, const Value& arg) {
  if (!c.GetClass().FindOp(std::string(op)))
    throw MissingObject(Cat(c.GetClass().name, " has no operation '", op, "'"));
  std::string err;
  if (!c.CallOperation(op, arg, &err)) Log::Error(c.GetClass().name, ".", op, ": ", err);
}

int GetStaticInt(std::string_view cls, std::string_view name) {
  const Value v = NeedStatic(cls, name).get();
  if (const int* i = v.as<int>()) return *i;
  throw MissingObject(Cat(cls, ".", name, " is not an int"));
}

void SetStatic(std::string_view cls, std::string_view name, const Value& v) {
  std::string err;
  if (!NeedStatic(cls, name).set(v, err)) throw MissingObject(Cat(cls, ".", name, ": ", err));
}

Component* StaticComponent(std::string_view cls, std::string_view name) {
  const ClassInfo* ci = ClassRegistry::Find(std::string(cls));
  const StaticInfo* s = ci ? ci->FindStatic(std::string(name)) : nullptr;
  if (!s) return nullptr;
  const Value v = s->get();
  if (const ComponentValue* c = v.as<ComponentValue>()) return c->component;
  if (const ObjectValue* o = v.as<ObjectValue>()) return On(o->object, cls);
  return nullptr;
}

void PlayEffect(const Object* o, std::string_view soundClass, std::string_view effect) {
  Component* player = On(o, soundClass);
  if (!player || !player->GetClass().FindOp(std::string(effect))) return;
  player->CallOperation(effect, Value{});
}

Object* FindBelow(const Object* root, std::string_view name) {
  if (!root) return nullptr;
  std::deque<const Object*> next{root};
  while (!next.empty()) {
    const Object* o = next.front();
    next.pop_front();
    for (std::size_t i = 0; i < o->childCount(); ++i) {
      Object* child = o->GetChild(i);
      if (child->name() == name) return child;
      next.push_back(child);
    }
  }
  return nullptr;
}

Object& NeedBelow(const Object* root, std::string_view name) {
  if (!root) throw MissingObject(Cat("no object to find '", name, "' below"));
  Object* o = FindBelow(root, name);
  if (!o) throw MissingObject(Cat(root->Path(), " has no '", name, "' below it"));
  return *o;
}

Object& NeedChild(const Object* o, std::size_t index) {
  if (!o) throw MissingObject(Cat("no object to take child ", index, " of"));
  if (index >= o->childCount()) throw MissingObject(Cat(o->Path(), " has no child ", index));
  return *o->GetChild(index);
}

}  // namespace ks::peer

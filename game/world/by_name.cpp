/*
 * Looks up components, fields, operations and statics by string at each call and keeps nothing
 * between calls. Each step of a lookup is checked on its own, so the MissingObject text names the
 * link that broke: the object, the class or the member. Director builds on Need, and GetBool and
 * Set on NeedField.
 */
#include "game/world/by_name.h"

#include "engine/core/log.h"

namespace ks::by_name {

Component& Need(Object* obj, std::string_view cls) {
  if (!obj) throw MissingObject(Cat("no object to find a ", cls, " on"));
  Component* c = obj->GetComponent(cls);
  if (!c) throw MissingObject(Cat(obj->Path(), " has no ", cls));
  return *c;
}

Component& Director(Engine& engine) {
  Object* o = engine.Find("SceneHandler");
  if (!o) throw MissingObject("no active object named SceneHandler");
  return Need(o, "SceneHandler");
}

namespace {
const FieldInfo& NeedField(const Component& c, const std::string& field) {
  const FieldInfo* f = c.GetClass().FindField(field);
  if (!f) throw MissingObject(Cat(c.GetClass().name, " has no field '", field, "'"));
  return *f;
}
}  // namespace

bool GetBool(const Component& c, const std::string& field) {
  const Value v = NeedField(c, field).get(&c);
  const bool* b = v.as<bool>();
  if (!b) throw MissingObject(Cat(c.GetClass().name, ".", field, " is not a bool"));
  return *b;
}

void Set(Component& c, const std::string& field, const Value& value) {
  std::string err;
  // A value the field refuses throws as well, with the setter's own reason from err in the text.
  if (!NeedField(c, field).set(&c, value, err)) throw MissingObject(Cat(c.GetClass().name, ".", field, ": ", err));
}

void Call(Component& c, const std::string& op) {
  if (!c.GetClass().FindOp(op)) throw MissingObject(Cat(c.GetClass().name, " has no operation '", op, "'"));
  std::string err;
  // Only logged, so the caller goes on to its next line even though the operation failed; a
  // missing operation throws above.
  if (!c.CallOperation(op, Value{}, &err)) Log::Error(c.GetClass().name, ".", op, ": ", err);
}

int StaticInt(const std::string& cls, const std::string& name) {
  const ClassInfo* ci = ClassRegistry::Find(cls);
  if (!ci) throw MissingObject(Cat("no class ", cls));
  const StaticInfo* s = ci->FindStatic(name);
  if (!s) throw MissingObject(Cat(cls, " has no static '", name, "'"));
  const Value v = s->get();
  const int* i = v.as<int>();
  if (!i) throw MissingObject(Cat(cls, ".", name, " is not an int"));
  return *i;
}

}  // namespace ks::by_name

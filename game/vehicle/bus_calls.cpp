/*
 * Reaches components, fields and statics by class and member name through reflection, so callers
 * need no header of the target class. A lookup that fails yields false or an empty optional
 * instead of throwing, and most failures go through Report.
 */
#include "game/vehicle/bus_calls.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace ks {

namespace {

// Ints are widened to float; a value of another type, bool included, counts as no number.
std::optional<float> AsNumber(const Value& v) {
  if (const float* f = v.as<float>()) return *f;
  if (const int* i = v.as<int>()) return float(*i);
  return std::nullopt;
}

}  // namespace

void BusCalls::Report(const std::string& key, const std::string& message) {
  // insert yields true just for a new key, so repeated calls, even every frame, log a problem
  // once.
  if (reported_.insert(key).second) Log::Warning(caller_, ": ", message);
}

bool BusCalls::Call(Object* obj, std::string_view cls, std::string_view op, const Value& arg) {
  // All three failures below share this key: once "no object" has been logged, a later missing
  // component for the same operation stays silent.
  const std::string key = Cat(cls, '.', op);
  if (!obj) {
    Report(key, Cat("no object to call ", key, " on"));
    return false;
  }
  Component* c = obj->GetComponent(cls);
  if (!c) {
    Report(key, Cat("no ", cls, " on '", obj->name(), "' for ", op));
    return false;
  }
  std::string error;
  if (!c->CallOperation(op, arg, &error)) {
    Report(key, Cat(key, " on '", obj->name(), "' failed: ", error));
    return false;
  }
  return true;
}

// A plain question, so a missing object, component or operation gives false without a report.
bool BusCalls::TakesArgument(Object* obj, std::string_view cls, std::string_view op) {
  const Component* c = obj ? obj->GetComponent(cls) : nullptr;
  const OpInfo* info = c ? c->GetClass().FindOp(std::string(op)) : nullptr;
  return info && info->arg;
}

std::optional<float> BusCalls::Number(const Component* c, std::string_view field) {
  // Unlike Call, a null component is not reported here.
  if (!c) return std::nullopt;
  const FieldInfo* f = c->GetClass().FindField(std::string(field));
  std::optional<float> n = f ? AsNumber(f->get(c)) : std::nullopt;
  if (!n) Report(Cat(c->GetClass().name, '.', field), Cat("no number field '", field, "' on ", c->GetClass().name));
  return n;
}

std::optional<int> BusCalls::StaticInt(std::string_view cls, std::string_view name) {
  const ClassInfo* info = ClassRegistry::Find(std::string(cls));
  const StaticInfo* s = info ? info->FindStatic(std::string(name)) : nullptr;
  if (s) {
    const Value v = s->get();
    // Only an exact int passes; a float static is reported and gives nothing.
    if (const int* i = v.as<int>()) return *i;
  }
  Report(Cat(cls, '.', name), Cat("no int static ", cls, '.', name));
  return std::nullopt;
}

bool BusCalls::SetStatic(std::string_view cls, std::string_view name, const Value& v) {
  const ClassInfo* info = ClassRegistry::Find(std::string(cls));
  const StaticInfo* s = info ? info->FindStatic(std::string(name)) : nullptr;
  // This text stands when the class or the static is not found.
  std::string error = "not declared";
  if (s && s->set(v, error)) return true;
  Report(Cat(cls, '.', name), Cat("cannot set ", cls, '.', name, ": ", error));
  return false;
}

}  // namespace ks

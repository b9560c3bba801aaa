/*
 * Resolves names to reflection entries and reads, writes or calls through them. The typed getters
 * and the text methods build on Get and Set, so a missing field is reported there and only a wrong
 * type or a missing text is reported by the caller. Misses that are logged go through Miss, whose
 * keys start with the kind of lookup, which keeps different failures on the same name apart.
 * Methods given a null component mostly stay silent, since the lookup that produced it has had its
 * chance to log.
 */
#include "engine/core/by_name.h"

#include <cmath>
#include <deque>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace ks {

namespace {

// Lets misses build their key and message without a null check of their own.
std::string Where(const Object* o) { return o ? o->Path() : std::string("(none)"); }

// Null both for an unregistered class and for a missing static; callers do not tell the two apart.
const StaticInfo* StaticOf(std::string_view cls, std::string_view name) {
  const ClassInfo* ci = ClassRegistry::Find(std::string(cls));
  return ci ? ci->FindStatic(std::string(name)) : nullptr;
}

// A component whose "text" is not a string is passed over, and the search goes on to the next one.
Component* TextOn(const Object* o) {
  for (std::size_t i = 0; i < o->componentCount(); ++i) {
    Component* c = o->componentAt(i);
    const FieldInfo* f = c->GetClass().FindField("text");
    if (f && f->type.kind == Kind::String) return c;
  }
  return nullptr;
}

// Depth first, with the object itself ahead of its children: everything below child 0 is tried
// before child 1.
Component* TextBelow(const Object* o) {
  if (Component* c = TextOn(o)) return c;
  for (std::size_t i = 0; i < o->childCount(); ++i)
    if (Component* c = TextBelow(o->GetChild(i))) return c;
  return nullptr;
}

}  // namespace

void NameLink::Miss(const std::string& key, std::string_view message) {
  // The key alone decides whether a line is logged. A later miss with the same key stays silent
  // even if its message differs.
  if (reported_.insert(key).second) Log::Warning(owner_, ": ", message);
}

// ---- objects and components -----------------------------------------------------------------

Component* NameLink::Find(Object* o, std::string_view cls, bool quiet) {
  if (!o) {
    if (!quiet) Miss(Cat("noobj:", cls), Cat("no object to find ", cls, " on"));
    return nullptr;
  }
  Component* c = o->GetComponent(cls);
  // The path is part of the key, so the same class missing on two objects logs two lines, while
  // lookups on a null object share one line per class.
  if (!c && !quiet) Miss(Cat("nocomp:", cls, "@", o->Path()), Cat("no ", cls, " on ", o->Path()));
  return c;
}

Object* NameLink::Child(Object* o, std::size_t index, std::string_view what) {
  if (o && index < o->childCount()) return o->GetChild(index);
  Miss(Cat("child:", Where(o), "#", index), Cat("no child ", index, " (", what, ") under ", Where(o)));
  return nullptr;
}

Object* NameLink::Child(Object* o, std::string_view name) {
  Object* c = o ? o->Find(name) : nullptr;
  if (!c) Miss(Cat("child:", Where(o), "/", name), Cat("no child \"", name, "\" under ", Where(o)));
  return c;
}

Object* NameLink::FindBelow(const Object* root, std::string_view name) {
  if (!root) return nullptr;
  // A queue makes the search go level by level. If root has children A and X, and A has a child X
  // as well, root's own X is returned, because A's children are looked at only after all of
  // root's. The root's own name is not tested.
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

// Accepts a field of any type, unlike TextOn, which insists on a string.
Component* NameLink::WithField(Object* o, std::string_view field, bool quiet) {
  if (o)
    for (std::size_t i = 0; i < o->componentCount(); ++i)
      if (Component* c = o->componentAt(i); c->GetClass().FindField(std::string(field))) return c;
  if (!quiet) Miss(Cat("field:", Where(o), ".", field), Cat("nothing with a field \"", field, "\" on ", Where(o)));
  return nullptr;
}

// ---- operations -----------------------------------------------------------------------------

bool NameLink::Call(Component* c, std::string_view op, const Value& arg) {
  if (!c) return false;
  std::string error;
  if (c->CallOperation(op, arg, &error)) return true;
  // Keyed by the component's own class and not by object, so the same operation failing on two
  // components of one class logs once.
  Miss(Cat("call:", c->GetClass().name, ".", op), Cat(c->GetClass().name, ".", op, " failed: ", error));
  return false;
}

bool NameLink::CallOn(Object* o, std::string_view cls, std::string_view op, const Value& arg) {
  const std::string name = Cat(cls, ".", op);
  // One key serves all three misses below, so only the first of them is ever logged for a given
  // class and operation.
  const std::string key = "callon:" + name;
  if (!o) {
    Miss(key, Cat("no object to call ", name, " on"));
    return false;
  }
  Component* c = o->GetComponent(cls);
  if (!c) {
    Miss(key, Cat("no ", cls, " on ", o->Path(), " for ", name));
    return false;
  }
  std::string error;
  if (c->CallOperation(op, arg, &error)) return true;
  Miss(key, Cat(name, " on ", o->Path(), " failed: ", error));
  return false;
}

bool NameLink::TakesArgument(const Component* c, std::string_view op) {
  const OpInfo* info = c ? c->GetClass().FindOp(std::string(op)) : nullptr;
  return info && info->arg;
}

// ---- fields ---------------------------------------------------------------------------------

bool NameLink::Set(Component* c, std::string_view field, const Value& v) {
  if (!c) return false;
  const FieldInfo* f = c->GetClass().FindField(std::string(field));
  // Stands as the reason when the field is missing, since no setter runs then to supply one.
  std::string error = "no such field";
  if (f && f->set(static_cast<void*>(c), v, error)) return true;
  Miss(Cat("set:", c->GetClass().name, ".", field), Cat("cannot set ", c->GetClass().name, ".", field, ": ", error));
  return false;
}

bool NameLink::SetNumber(Component* c, std::string_view field, double x) {
  if (!c) return false;
  const FieldInfo* f = c->GetClass().FindField(std::string(field));
  // An int field gets 2 from 2.9 and -2 from -2.9. A missing field takes the float path, where Set
  // reports it.
  if (f && f->type.kind == Kind::Int) return Set(c, field, Value(int(std::trunc(x))));
  return Set(c, field, Value(float(x)));
}

std::optional<Value> NameLink::Get(const Component* c, std::string_view field) {
  if (!c) return std::nullopt;
  const FieldInfo* f = c->GetClass().FindField(std::string(field));
  if (!f) {
    Miss(Cat("get:", c->GetClass().name, ".", field), Cat("no field ", c->GetClass().name, ".", field));
    return std::nullopt;
  }
  return f->get(static_cast<const void*>(c));
}

std::optional<double> NameLink::GetNumber(const Component* c, std::string_view field) {
  std::optional<Value> v = Get(c, field);
  // Get has already logged a missing field, so only a value that is neither int nor float is
  // reported below.
  if (!v) return std::nullopt;
  if (const int* i = v->as<int>()) return double(*i);
  if (const float* f = v->as<float>()) return double(*f);
  Miss(Cat("num:", c->GetClass().name, ".", field), Cat(c->GetClass().name, ".", field, " is not a number"));
  return std::nullopt;
}

std::optional<bool> NameLink::GetBool(const Component* c, std::string_view field) {
  std::optional<Value> v = Get(c, field);
  if (!v) return std::nullopt;
  if (const bool* b = v->as<bool>()) return *b;
  Miss(Cat("bool:", c->GetClass().name, ".", field), Cat(c->GetClass().name, ".", field, " is not a bool"));
  return std::nullopt;
}

// ---- UI texts -------------------------------------------------------------------------------

bool NameLink::SetText(Object* o, const std::string& text) {
  // Only the object itself is searched; SetTextBelow also goes through its descendants.
  Component* c = o ? TextOn(o) : nullptr;
  if (!c) {
    Miss(Cat("text:", Where(o)), Cat("no text on ", Where(o)));
    return false;
  }
  return Set(c, "text", Value(text));
}

bool NameLink::SetTextBelow(Object* o, const std::string& text) {
  Component* c = o ? TextBelow(o) : nullptr;
  if (!c) {
    Miss(Cat("textbelow:", Where(o)), Cat("no text on or below ", Where(o)));
    return false;
  }
  return Set(c, "text", Value(text));
}

std::optional<std::string> NameLink::GetText(Object* o) {
  Component* c = o ? TextOn(o) : nullptr;
  if (!c) return std::nullopt;
  std::optional<Value> v = Get(c, "text");
  // The conditional keeps an empty optional from being dereferenced; it yields null and ends in
  // nullopt.
  if (const std::string* s = v ? v->as<std::string>() : nullptr) return *s;
  return std::nullopt;
}

// ---- statics --------------------------------------------------------------------------------

template <class T>
std::optional<T> NameLink::GetStaticAs(std::string_view cls, std::string_view name, const char* what) {
  const StaticInfo* s = StaticOf(cls, name);
  if (s) {
    // The value is held in a local because as returns a pointer into it, which must stay valid
    // until the result is copied out.
    const Value v = s->get();
    if (const T* x = v.as<T>()) return *x;
  }
  // The wanted type is part of the key, so asking for one static as an int and later as a bool can
  // log twice.
  Miss(Cat("static ", what, ":", cls, ".", name), s ? Cat(cls, ".", name, " is not ", what) : Cat("no static ", cls, ".", name));
  return std::nullopt;
}

std::optional<int> NameLink::GetStaticInt(std::string_view cls, std::string_view name) {
  return GetStaticAs<int>(cls, name, "an int");
}
std::optional<bool> NameLink::GetStaticBool(std::string_view cls, std::string_view name) {
  return GetStaticAs<bool>(cls, name, "a bool");
}
std::optional<std::string> NameLink::GetStaticString(std::string_view cls, std::string_view name) {
  return GetStaticAs<std::string>(cls, name, "a string");
}

bool NameLink::SetStatic(std::string_view cls, std::string_view name, const Value& v) {
  const StaticInfo* s = StaticOf(cls, name);
  // As in Set, this is the reason given when there is no entry whose setter could run.
  std::string error = "no such static";
  if (s && s->set(v, error)) return true;
  Miss(Cat("setstatic:", cls, ".", name), Cat("cannot set ", cls, ".", name, ": ", error));
  return false;
}

Component* NameLink::StaticComponent(std::string_view cls, std::string_view name, bool quiet) {
  Component* c = nullptr;
  if (const StaticInfo* s = StaticOf(cls, name)) {
    // The class name plays two parts here: it owns the static, and for an object reference it is
    // also the component looked for on that object. A component reference is returned as it is,
    // without comparing its class. A null reference, or a value of another type, counts as a miss.
    const Value v = s->get();
    if (const ComponentValue* cv = v.as<ComponentValue>())
      c = cv->component;
    else if (const ObjectValue* ov = v.as<ObjectValue>())
      c = ov->object ? ov->object->GetComponent(cls) : nullptr;
  }
  if (!c && !quiet) Miss(Cat("static:", cls, ".", name), Cat("no ", cls, ".", name));
  return c;
}

}  // namespace ks

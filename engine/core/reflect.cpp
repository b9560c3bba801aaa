/*
 * Looks classes and their members up by name, and turns loosely typed Values into typed fields or
 * text. A conversion returns true with out written, or false with err worded for a reader. The
 * vector, colour and rotation forms read list elements through the float conversion, so its
 * refusal of infinities holds there too. Member lookups on a class go on to its bases and return
 * null on a miss.
 */
#include "engine/core/reflect.h"

#include <cmath>
#include <mutex>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace ks {

namespace {
// Made on first use, so Add also works from the initialisers of globals in other files, which may
// run before this file's own.
std::map<std::string, const ClassInfo*>& registry() {
  static std::map<std::string, const ClassInfo*> r;
  return r;
}
}  // namespace

const ClassInfo* ClassRegistry::Find(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}
// Keeps the pointer, so info must live as long as the registry is used; a second class of the same
// name replaces the first.
void ClassRegistry::Add(const ClassInfo* info) { registry()[info->name] = info; }
std::vector<const ClassInfo*> ClassRegistry::All() {
  std::vector<const ClassInfo*> out;
  for (auto& [n, c] : registry()) out.push_back(c);
  return out;
}

// Compares addresses, not names, so a class is recognised by its one ClassInfo; a class is also
// its own kind.
bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

// The search starts at the class itself, so its field hides one of the same name in a base. The
// same holds for ops and statics.
const FieldInfo* ClassInfo::FindField(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& f : c->fields)
      if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* ClassInfo::FindOp(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& o : c->ops)
      if (o.name == n) return &o;
  return nullptr;
}
const StaticInfo* ClassInfo::FindStatic(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& s : c->statics)
      if (s.name == n) return &s;
  return nullptr;
}
// Base fields come first: a base with x and y and a class with z give x, y, z. A name used in both
// is listed twice, where FindField sees just the derived one.
std::vector<const FieldInfo*> ClassInfo::AllFields() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

const FieldInfo* RecordInfo::FindField(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const Value* RecordValue::Find(const std::string& name) const {
  for (const auto& [n, v] : fields)
    if (n == name) return &v;
  return nullptr;
}

namespace {
// The numbers are the places of the types in Value's variant, so a change to that order must be
// made here too.
const char* KindOf(const Value& v) {
  switch (v.v.index()) {
    case 0: return "nothing";
    case 1: return "a bool";
    case 2: return "an int";
    case 3: return "a float";
    case 4: return "a string";
    case 5: return "a vector2";
    case 6: return "a vector3";
    case 7: return "a vector4";
    case 8: return "a colour";
    case 9: return "a quaternion";
    case 10: return "an object";
    case 11: return "a component";
    case 12: return "an asset";
    case 13: return "a list";
    case 14: return "a record";
  }
  return "?";
}
}  // namespace

std::string ErrExpected(const char* what, const Value& got) { return std::string("expected ") + what + ", got " + KindOf(got); }

// Takes no numbers: an int 1 is refused.
bool TypeTraits<bool>::From(const Value& v, bool& out, std::string& err) {
  if (auto* b = v.as<bool>()) return out = *b, true;
  err = ErrExpected("a bool", v);
  return false;
}

bool TypeTraits<int>::From(const Value& v, int& out, std::string& err) {
  if (auto* i = v.as<int>()) return out = *i, true;
  if (auto* f = v.as<float>()) {
    // Whole floats pass as ints: 3.0 gives 3, 3.5 is refused. The bound is the largest float below
    // 2^31, so the cast cannot overflow; infinities and NaN are stopped by the first test.
    if (std::isfinite(*f) && *f == std::floor(*f) && std::abs(*f) < 2147483520.0f) return out = int(*f), true;
    err = "expected a whole number, got " + std::to_string(*f);
    return false;
  }
  err = ErrExpected("an int", v);
  return false;
}

bool TypeTraits<float>::From(const Value& v, float& out, std::string& err) {
  if (auto* f = v.as<float>()) {
    if (!std::isfinite(*f)) {
      err = "expected a finite number";
      return false;
    }
    return out = *f, true;
  }
  // Above 2^24 a float cannot hold every int, so 16777217 becomes 16777216.
  if (auto* i = v.as<int>()) return out = float(*i), true;
  err = ErrExpected("a float", v);
  return false;
}

bool TypeTraits<std::string>::From(const Value& v, std::string& out, std::string& err) {
  if (auto* s = v.as<std::string>()) return out = *s, true;
  err = ErrExpected("a string", v);
  return false;
}

namespace {
// Takes the vector itself or a list of exactly N numbers, gathered in r so that out stays
// untouched when an element fails; err is then the element's own. A list of another length falls
// through to the general message.
template <class V, int N> bool VecFrom(const Value& v, V& out, std::string& err, const char* what) {
  if (auto* x = v.as<V>()) return out = *x, true;
  if (auto* l = v.as<Value::List>()) {
    if (int(l->size()) == N) {
      V r{};
      for (int i = 0; i < N; ++i) {
        float f = 0;
        if (!TypeTraits<float>::From((*l)[i], f, err)) return false;
        r[i] = f;
      }
      out = r;
      return true;
    }
  }
  err = ErrExpected(what, v);
  return false;
}
}  // namespace

bool TypeTraits<Vec2>::From(const Value& v, Vec2& out, std::string& err) { return VecFrom<Vec2, 2>(v, out, err, "a vector2"); }
bool TypeTraits<Vec3>::From(const Value& v, Vec3& out, std::string& err) { return VecFrom<Vec3, 3>(v, out, err, "a vector3"); }
bool TypeTraits<Vec4>::From(const Value& v, Vec4& out, std::string& err) { return VecFrom<Vec4, 4>(v, out, err, "a vector4"); }

bool TypeTraits<Color>::From(const Value& v, Color& out, std::string& err) {
  if (auto* c = v.as<Color>()) return out = *c, true;
  Vec4 x;
  // Three numbers mean an opaque colour with alpha 1. This has to come before the four-number
  // form, which would refuse them; a vector3 value, not being a list, is refused.
  if (auto* l = v.as<Value::List>(); l && l->size() == 3) {
    Vec3 y;
    if (!VecFrom<Vec3, 3>(v, y, err, "a colour")) return false;
    out = Color(y.x, y.y, y.z, 1);
    return true;
  }
  if (!VecFrom<Vec4, 4>(v, x, err, "a colour")) return false;
  out = Color(x.x, x.y, x.z, x.w);
  return true;
}

// Three numbers, as a vector3 or a list, are read as Euler angles in degrees; a list of four is
// refused instead of being taken as a quaternion's parts.
bool TypeTraits<Quat>::From(const Value& v, Quat& out, std::string& err) {
  if (auto* q = v.as<Quat>()) return out = *q, true;
  Vec3 e;
  if (VecFrom<Vec3, 3>(v, e, err, "Euler angles")) return out = EulerToQuat(e), true;
  return false;
}

bool TypeTraits<Ref<Object>>::From(const Value& v, Ref<Object>& out, std::string& err) {
  if (v.empty()) return out.reset(), true;
  if (auto* o = v.as<ObjectValue>()) return out.reset(o->object), true;
  if (auto* c = v.as<ComponentValue>()) return out.reset(c->component ? c->component->gameObject() : nullptr), true;
  err = ErrExpected("an object", v);
  return false;
}

// An empty value or a null inside gives a null component and still succeeds. An object stands for
// its first component of the wanted class; having none is an error, not a null.
bool ComponentFromValue(const Value& v, const ClassInfo& want, Component*& out, std::string& err) {
  if (v.empty()) return out = nullptr, true;
  if (auto* c = v.as<ComponentValue>()) {
    if (c->component && !c->component->GetClass().IsA(want)) {
      err = "expected a " + want.name + ", got a " + c->component->GetClass().name;
      return false;
    }
    return out = c->component, true;
  }
  if (auto* o = v.as<ObjectValue>()) {
    if (!o->object) return out = nullptr, true;
    Component* c = o->object->GetComponent(want);
    if (!c) {
      err = "object " + o->object->Path() + " has no " + want.name;
      return false;
    }
    return out = c, true;
  }
  err = ErrExpected(("a " + want.name).c_str(), v);
  return false;
}

bool AssetFromValue(const Value& v, const std::string& type, std::shared_ptr<Asset>& out, std::string& err) {
  if (v.empty()) return out.reset(), true;
  if (auto* a = v.as<AssetValue>()) {
    // Type names must match exactly; a null asset passes whatever type is wanted.
    if (a->asset && a->asset->assetType() != type) {
      err = "expected a " + type + ", got a " + a->asset->assetType();
      return false;
    }
    out = a->asset;
    return true;
  }
  err = ErrExpected(("a " + type).c_str(), v);
  return false;
}

// Picks the branch by the type held; lists and records call back in for their elements, so [1, {a:
// 2}] prints with its nesting. Strings come out bare, without quotes.
std::string ToString(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        auto num = [](float f) {
          char buf[32];
          // Six significant digits: 0.5 prints as 0.5 and 1234567 as 1.23457e+06, well within the
          // buffer.
          std::snprintf(buf, sizeof buf, "%.6g", f);
          return std::string(buf);
        };
        if constexpr (std::is_same_v<T, std::monostate>) return "null";
        else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, int>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, float>) return num(x);
        else if constexpr (std::is_same_v<T, std::string>) return x;
        else if constexpr (std::is_same_v<T, Vec2>) return "(" + num(x.x) + ", " + num(x.y) + ")";
        else if constexpr (std::is_same_v<T, Vec3>) return "(" + num(x.x) + ", " + num(x.y) + ", " + num(x.z) + ")";
        else if constexpr (std::is_same_v<T, Vec4>)
          return "(" + num(x.x) + ", " + num(x.y) + ", " + num(x.z) + ", " + num(x.w) + ")";
        else if constexpr (std::is_same_v<T, Color>)
          return "(" + num(x.r) + ", " + num(x.g) + ", " + num(x.b) + ", " + num(x.a) + ")";
        else if constexpr (std::is_same_v<T, Quat>) {
          Vec3 e = QuatToEuler(x);
          return "(" + num(e.x) + ", " + num(e.y) + ", " + num(e.z) + ")";
        } else if constexpr (std::is_same_v<T, ObjectValue>) return x.object ? x.object->Path() : "null";
        else if constexpr (std::is_same_v<T, ComponentValue>)
          return x.component ? x.component->gameObject()->Path() + ":" + x.component->GetClass().name : "null";
        else if constexpr (std::is_same_v<T, AssetValue>) return x.asset ? x.asset->name() : "null";
        else if constexpr (std::is_same_v<T, Value::List>) {
          std::string s = "[";
          for (std::size_t i = 0; i < x.size(); ++i) s += (i ? ", " : "") + ToString(x[i]);
          return s + "]";
        } else {
          // The one type left is the record; a new type in Value would land here.
          std::string s = "{";
          for (std::size_t i = 0; i < x.fields.size(); ++i)
            s += (i ? ", " : "") + x.fields[i].first + ": " + ToString(x.fields[i].second);
          return s + "}";
        }
      },
      v.v);
}

}  // namespace ks

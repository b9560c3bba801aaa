/*
 * Converts between JSON and reflected values, guided by a type description. Reading switches on
 * the declared kind and calls itself for list elements and record fields; each level puts its
 * index or field name in front of the error, so the final message gives the path to the bad value.
 * Writing goes by what the value holds and uses the type for enum names, element types and record
 * fields. References need help from outside: a resolver and an asset store when reading, a path
 * function when writing.
 */
#include "engine/data/json_value.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/binding.h"

namespace ks {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// "a string \"fast\"": enough of the value to find it in the file.
std::string Describe(const json& j) {
  std::string kind;
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: kind = "a bool"; break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: kind = "a number"; break;
    case json::value_t::string: kind = "a string"; break;
    case json::value_t::array: return "an array of " + std::to_string(j.size());
    case json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
  // The replace handler matters: by default dump throws on invalid UTF-8, and an error message
  // must not fail itself.
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  // 37 bytes plus the dots keep the excerpt at 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return kind + " " + text;
}

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string& error, std::string msg) {
  error = std::move(msg);
  return false;
}

bool Expected(std::string& error, const std::string& what, const json& j) { return Fail(error, "expected " + what + ", got " + Describe(j)); }

bool ReadFloat(const json& j, float& out, std::string& error) {
  // Integers need no range check, since even the largest uint64_t, about 1.8e19, is far below
  // FLT_MAX. Above 2^24 they may be rounded to the nearest float.
  if (j.is_number_integer() || j.is_number_unsigned()) {
    out = j.is_number_unsigned() ? float(j.get<uint64_t>()) : float(j.get<int64_t>());
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Checked before the cast, because converting a double beyond the float range is undefined;
    // 1e39 is refused here.
    if (!std::isfinite(d) || std::abs(d) > double(FLT_MAX)) return Fail(error, "number " + j.dump() + " is out of range for a float");
    out = float(d);
    return true;
  }
  return Expected(error, "a number", j);
}

bool ReadInt(const json& j, int& out, std::string& error) {
  // The parser stores non-negative integers as unsigned, so 7 is handled here and -7 in the next
  // branch. This test must come first, as is_number_integer is true for both.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > uint64_t(INT32_MAX)) return Fail(error, "number " + j.dump() + " is out of range for an int");
    out = int(u);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t i = j.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return Fail(error, "number " + j.dump() + " is out of range for an int");
    out = int(i);
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts whole numbers written as floats, such as 3.0 or 1e3, and refuses 2.5. The range test
    // precedes the cast, which would be undefined outside int.
    if (std::isfinite(d) && d == std::floor(d) && d >= double(INT32_MIN) && d <= double(INT32_MAX)) {
      out = int(d);
      return true;
    }
    return Fail(error, "expected a whole number, got " + j.dump());
  }
  return Expected(error, "a whole number", j);
}

// Needs exactly N elements. They are written to out as they are read, so after a failure out may
// be partly filled and must be discarded.
template <int N> bool ReadFloats(const json& j, float* out, const char* what, std::string& error) {
  if (!j.is_array() || j.size() != std::size_t(N)) return Expected(error, what, j);
  for (int i = 0; i < N; ++i)
    if (!ReadFloat(j[std::size_t(i)], out[i], error)) return Fail(error, "[" + std::to_string(i) + "]: " + error);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadColor(const json& j, Color& out, std::string& error) {
  const char* what = "a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\")";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Expected(error, what, j);
    float c[4] = {0, 0, 0, 1};
    // Each step reads two digits. \"#ff8000\" has size 7, so k runs from 0 to 2 and gives 1,
    // 128/255 (about 0.5) and 0, while alpha keeps its preset 1. A size of 9 adds a fourth step
    // that replaces alpha.
    for (std::size_t k = 0; k * 2 + 1 < s.size(); ++k) {
      int hi = HexDigit(s[1 + 2 * k]), lo = HexDigit(s[2 + 2 * k]);
      if (hi < 0 || lo < 0) return Expected(error, what, j);
      c[k] = float(hi * 16 + lo) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  if (j.is_array() && j.size() == 3) {
    float c[3];
    if (!ReadFloats<3>(j, c, what, error)) return false;
    out = Color(c[0], c[1], c[2], 1);
    return true;
  }
  if (j.is_array() && j.size() == 4) {
    float c[4];
    if (!ReadFloats<4>(j, c, what, error)) return false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  return Expected(error, what, j);
}

// {"ref": path} (plus "component" when `allowComponent`); the referenced object.
bool ReadRef(const json& j, bool allowComponent, const JsonReadContext& ctx, Object*& obj, const json*& component, std::string& error) {
  // On success this stays null if no class was given; otherwise it points into j, so j must
  // outlive its use.
  component = nullptr;
  const char* what = allowComponent ? "{\"ref\": path, \"component\": class} or null" : "{\"ref\": path} or null";
  if (!j.is_object()) return Expected(error, what, j);
  auto r = j.find("ref");
  if (r == j.end() || !r->is_string()) return Expected(error, what, j);
  // Any other key is an error, so a misspelled \"component\" is reported instead of being ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "ref") continue;
    if (allowComponent && it.key() == "component") {
      if (!it->is_string()) return Fail(error, "\"component\" must be a class name, got " + Describe(*it));
      component = &*it;
      continue;
    }
    return Fail(error, "unexpected key '" + it.key() + "' in a reference");
  }
  if (!ctx.resolve) return Fail(error, "references cannot be resolved here");
  obj = ctx.resolve(r->get_ref<const std::string&>(), error);
  // A null result counts as failure, so after success callers may dereference obj without a check.
  return obj != nullptr;
}

bool ReadRecord(const json& j, const TypeDesc& type, const JsonReadContext& ctx, Value& out, std::string& error) {
  const RecordInfo* ri = type.record ? type.record() : nullptr;
  if (!ri) return Fail(error, "record type " + type.name + " is not declared");
  if (!j.is_object()) return Expected(error, "an object (a " + ri->name + ")", j);
  // Keys are checked before any value is converted, and the message lists the valid names.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!ri->FindField(it.key())) {
      std::string known;
      for (const auto& f : ri->fields) known += (known.empty() ? "" : ", ") + f.name;
      return Fail(error, "unknown field '" + it.key() + "' of " + ri->name + " (it has " + known + ")");
    }
  RecordValue rv;
  // Walks the declaration, not the JSON, so the fields come out in declared order whatever the
  // file's order. Fields absent from the file are left out of the record.
  for (const auto& f : ri->fields) {
    auto it = j.find(f.name);
    if (it == j.end()) continue;
    Value fv;
    if (!JsonToValue(*it, f.type, ctx, fv, error)) return Fail(error, f.name + ": " + error);
    rv.fields.emplace_back(f.name, std::move(fv));
  }
  // Bindings name a class and an operation as text: check them now, not on the first click.
  if (ri == RecordInfoOf<EventBinding>()) {
    // Validation looks for the component on the target, so the referenced object must already have
    // its components when a binding is read. The record is copied into the Value here because it
    // is still needed below.
    EventBinding b;
    if (!TypeTraits<EventBinding>::From(Value(rv), b, error)) return false;
    if (!ValidateBinding(b, error)) return false;
  }
  out = Value(std::move(rv));
  return true;
}

}  // namespace

// Assigns out only on success; on failure it returns false with error set and leaves out as it
// was.
bool JsonToValue(const json& j, const TypeDesc& type, const JsonReadContext& ctx, Value& out, std::string& error) {
  switch (type.kind) {
    case Kind::Int: {
      int i = 0;
      if (!ReadInt(j, i, error)) return false;
      out = Value(i);
      return true;
    }
    case Kind::Float: {
      float f = 0;
      if (!ReadFloat(j, f, error)) return false;
      out = Value(f);
      return true;
    }
    case Kind::Bool:
      if (!j.is_boolean()) return Expected(error, "true or false", j);
      out = Value(j.get<bool>());
      return true;
    case Kind::String:
      if (!j.is_string()) return Expected(error, "a string", j);
      out = Value(j.get<std::string>());
      return true;
    case Kind::Vec2: {
      float f[2];
      if (!ReadFloats<2>(j, f, "[x, y]", error)) return false;
      out = Value(Vec2(f[0], f[1]));
      return true;
    }
    case Kind::Vec3: {
      float f[3];
      if (!ReadFloats<3>(j, f, "[x, y, z]", error)) return false;
      out = Value(Vec3(f[0], f[1], f[2]));
      return true;
    }
    case Kind::Vec4: {
      float f[4];
      if (!ReadFloats<4>(j, f, "[x, y, z, w]", error)) return false;
      out = Value(Vec4(f[0], f[1], f[2], f[3]));
      return true;
    }
    case Kind::Color: {
      Color c;
      if (!ReadColor(j, c, error)) return false;
      out = Value(c);
      return true;
    }
    // Rotations are written as three angles; an array of four quaternion components is refused.
    case Kind::Quat: {
      float f[3];
      if (!ReadFloats<3>(j, f, "Euler angles [x, y, z] in degrees", error)) return false;
      out = Value(EulerToQuat(Vec3(f[0], f[1], f[2])));
      return true;
    }
    case Kind::Enum: {
      const auto& names = type.enumNames;
      if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The position in the name list becomes the stored value, so this fits enums numbered from
        // 0 without gaps.
        for (std::size_t i = 0; i < names.size(); ++i)
          if (names[i] == s) {
            out = Value(int(i));
            return true;
          }
        std::string known;
        for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
        return Fail(error, "unknown name \"" + s + "\"" + (known.empty() ? std::string(" (this enum has no names)") : " (one of " + known + ")"));
      }
      int i = 0;
      if (!ReadInt(j, i, error)) return Fail(error, "expected an enum name or number, got " + Describe(j));
      // An enum without names accepts any int. Testing for that first also keeps size() - 1 from
      // wrapping around in the message.
      if (!names.empty() && (i < 0 || i >= int(names.size())))
        return Fail(error, "enum value " + std::to_string(i) + " is out of range (0 to " + std::to_string(names.size() - 1) + ")");
      out = Value(i);
      return true;
    }
    case Kind::Object: {
      // Null is a deliberate empty reference and succeeds, unlike a path that does not resolve.
      if (j.is_null()) {
        out = Value(ObjectValue{});
        return true;
      }
      Object* o = nullptr;
      const json* comp = nullptr;
      if (!ReadRef(j, false, ctx, o, comp, error)) return false;
      out = Value(ObjectValue{o});
      return true;
    }
    case Kind::Component: {
      if (j.is_null()) {
        out = Value(ComponentValue{});
        return true;
      }
      const ClassInfo* want = type.componentClass ? type.componentClass() : nullptr;
      if (!want) return Fail(error, "component field of an undeclared class");
      Object* o = nullptr;
      const json* comp = nullptr;
      if (!ReadRef(j, true, ctx, o, comp, error)) return false;
      // The field's own class is looked up unless the file names one, which must be that class or
      // derived from it. Naming it lets the file ask for a particular derived component.
      const ClassInfo* cls = want;
      if (comp) {
        cls = ClassRegistry::Find(comp->get<std::string>());
        if (!cls) return Fail(error, "unknown component class '" + comp->get<std::string>() + "'");
        if (!cls->IsA(*want)) return Fail(error, cls->name + " is not a " + want->name);
      }
      Component* c = o->GetComponent(*cls);
      if (!c) return Fail(error, "object " + o->Path() + " has no " + cls->name);
      out = Value(ComponentValue{c});
      return true;
    }
    case Kind::Asset: {
      if (j.is_null()) {
        out = Value(AssetValue{});
        return true;
      }
      const json* name = nullptr;
      if (j.is_string()) {
        name = &j;
      } else if (j.is_object() && j.size() == 1 && j.contains("asset") && j["asset"].is_string()) {
        // The object form must hold this one key, so extra keys are refused.
        name = &j["asset"];
      } else {
        return Expected(error, "an asset name, {\"asset\": name} or null", j);
      }
      const std::string& n = name->get_ref<const std::string&>();
      if (n.empty()) return Fail(error, "an asset name must not be empty");
      if (!ctx.assets) return Fail(error, "no asset store to find " + type.assetType + " '" + n + "' in");
      std::string err;
      // Gets its own error string, so that the message below can put the asset type and name in
      // front of the cause.
      std::shared_ptr<Asset> a = ctx.assets->Get(type.assetType, n, &err);
      if (!a) return Fail(error, type.assetType + " '" + n + "' cannot be loaded: " + err);
      out = Value(AssetValue{std::move(a)});
      return true;
    }
    case Kind::Record: return ReadRecord(j, type, ctx, out, error);
    case Kind::List: {
      if (!type.element) return Fail(error, "list of an undeclared type");
      if (!j.is_array()) return Expected(error, "an array", j);
      Value::List items;
      items.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        Value e;
        // Nested indices are joined without a colon. If element 2 is a vector whose element 1 is a
        // string, the inner error starts with \"[1]: expected a number\" and this makes it
        // \"[2][1]: expected a number\".
        if (!JsonToValue(j[i], *type.element, ctx, e, error)) return Fail(error, "[" + std::to_string(i) + "]" + (error.empty() || error[0] == '[' ? "" : ": ") + error);
        items.push_back(std::move(e));
      }
      out = Value(std::move(items));
      return true;
    }
  }
  return Fail(error, "unsupported field type " + type.name);
}

nlohmann::ordered_json EulerJson(const Vec3& degrees) {
  // Euler angles come back from a quaternion a few ulps off; rounding to 1e-4 degrees makes
  // writing, reading and writing again give the same text instead of a slow drift.
  auto round = [](float d) {
    // For example 89.99999 scales to 899999.9, rounds to 900000 and comes back as 90.
    double r = std::round(double(d) * 1e4) / 1e4;
    // 359.99999 rounds up to 360 and is written as 0. The comparison with 0.0 also matches
    // negative zero, which would otherwise appear as -0.0.
    return r >= 360.0 || r == 0.0 ? 0.0 : r;
  };
  return ordered_json::array({round(degrees.x), round(degrees.y), round(degrees.z)});
}

double ShortestDecimal(float f) {
  // JSON has no infinity or NaN, so they are written as 0.
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  // Stops at the first precision that reads back as the same float; nine significant digits
  // suffice for any finite one. 0.1f stops at 6 digits with \"0.1\", while 16777216 needs 8.
  // Returning the double nearest to that text lets the writer print 0.1 instead of
  // 0.10000000149011612.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return std::strtod(buf, nullptr);
}

ordered_json ValueToJson(const Value& v, const TypeDesc& type, const std::function<std::string(const Object&)>& pathOf) {
  auto floats = [](std::initializer_list<float> fs) {
    ordered_json a = ordered_json::array();
    for (float f : fs) a.push_back(ShortestDecimal(f));
    return a;
  };
  if (auto* i = v.as<int>()) {
    // An enum value without a name is written as its number, which keeps it visible in the file.
    if (type.kind == Kind::Enum && *i >= 0 && *i < int(type.enumNames.size())) return type.enumNames[std::size_t(*i)];
    return *i;
  }
  if (auto* f = v.as<float>()) return ShortestDecimal(*f);
  if (auto* b = v.as<bool>()) return *b;
  if (auto* s = v.as<std::string>()) return *s;
  if (auto* x = v.as<Vec2>()) return floats({x->x, x->y});
  if (auto* x = v.as<Vec3>()) return floats({x->x, x->y, x->z});
  if (auto* x = v.as<Vec4>()) return floats({x->x, x->y, x->z, x->w});
  if (auto* c = v.as<Color>()) return floats({c->r, c->g, c->b, c->a});
  if (auto* q = v.as<Quat>()) return EulerJson(QuatToEuler(*q));
  if (auto* o = v.as<ObjectValue>()) {
    if (!o->object) return nullptr;
    return ordered_json{{"ref", pathOf(*o->object)}};
  }
  if (auto* c = v.as<ComponentValue>()) {
    // A component that is on no object has no path to refer to, so it becomes null.
    if (!c->component || !c->component->gameObject()) return nullptr;
    return ordered_json{{"ref", pathOf(*c->component->gameObject())}, {"component", c->component->GetClass().name}};
  }
  if (auto* a = v.as<AssetValue>()) {
    if (!a->asset) return nullptr;
    return ordered_json{{"asset", a->asset->name()}};
  }
  if (auto* l = v.as<Value::List>()) {
    ordered_json arr = ordered_json::array();
    // Stands in when the element type is unknown; elements are still written by what they hold,
    // but enums inside appear as numbers.
    static const TypeDesc kNone;
    for (const Value& e : *l) arr.push_back(ValueToJson(e, type.element ? *type.element : kNone, pathOf));
    return arr;
  }
  if (auto* r = v.as<RecordValue>()) {
    const RecordInfo* ri = type.kind == Kind::Record && type.record ? type.record() : nullptr;
    ordered_json obj = ordered_json::object();
    static const TypeDesc kNone;
    // A binding shows only the argument field its kind uses.
    const bool binding = ri && ri == RecordInfoOf<EventBinding>();
    // Stays empty when arg is None or out of range, and then neither arg nor an argument field is
    // written.
    std::string argField;
    if (binding)
      if (const Value* k = r->Find("arg"); k && k->as<int>() && *k->as<int>() > 0 && *k->as<int>() <= int(BindingArg::Object))
        argField = ArgFieldOf(BindingArg(*k->as<int>()));
    for (const auto& [name, fv] : r->fields) {
      // With arg Float, \"arg\" and \"floatArg\" are kept while intArg, boolArg, stringArg and
      // objectArg are skipped. The length test keeps the suffix rule off \"arg\" itself, which has
      // its own condition.
      if (binding && (name == "arg" ? argField.empty() : (name.size() > 3 && name.compare(name.size() - 3, 3, "Arg") == 0 && name != argField)))
        continue;
      const FieldInfo* f = ri ? ri->FindField(name) : nullptr;
      obj[name] = ValueToJson(fv, f ? f->type : kNone, pathOf);
    }
    return obj;
  }
  // An empty value holds none of the types above and is written as null.
  return nullptr;
}

}  // namespace ks

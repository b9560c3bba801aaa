/*
 * Plays a parsed scenario against a live engine, one command after another, and turns the outcome
 * into report lines and an exit code. Run hands each command to Execute, which resolves paths to
 * objects, converts argument text to typed values, queues input or changes state, and advances the
 * engine by whole frames where the verb calls for it. Checks end in Report, which counts passes
 * and failures and lets the scenario go on. A command that cannot be carried out throws
 * ScenarioFault through Fault instead, and Run stops there. Commands share the engine, the
 * preferences and the two counters, so their order matters.
 */
#include "engine/app/harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"

namespace ks {
namespace {

// Ends the current command from any depth, with Run as the catcher. Because it never returns,
// value-returning functions here can finish on a Fault call, and a switch case ending in one does
// not fall through.
[[noreturn]] void Fault(std::string message) { throw ScenarioFault{std::move(message)}; }

// Accepts only a string that is a decimal number to its last character, so "12abc" fails on the
// leftover "a". errno is cleared first because strtol sets it on overflow but does not reset it on
// success. The INT32 bounds matter where long has 64 bits. `out` keeps its old value on failure.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  out = int(v);
  return true;
}

// Follows the same whole-string rule as ParseInt. The finite check is needed because strtof itself
// accepts "inf" and "nan", which would make later comparisons meaningless.
bool ParseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  if (errno || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Faults unless the token is an unquoted number; quotes mark text, so "5" in quotes is refused
// even though it would parse. `what` names the argument in the message. NeedInt applies the same
// rule to whole numbers.
float NeedFloat(const ScenarioToken& t, const char* what) {
  float f = 0;
  if (t.quoted || !ParseFloat(t.text, f)) Fault(std::string(what) + ": '" + t.text + "' is not a number");
  return f;
}

int NeedInt(const ScenarioToken& t, const char* what) {
  int i = 0;
  if (t.quoted || !ParseInt(t.text, i)) Fault(std::string(what) + ": '" + t.text + "' is not a whole number");
  return i;
}

// "1,2,3" or "(1, 2, 3)".
bool ParseVector(const std::string& s, std::vector<float>& out) {
  // Brackets and spaces are dropped first, so both spellings reduce to "1,2,3".
  std::string t;
  for (char c : s)
    if (c != '(' && c != ')' && c != ' ') t += c;
  out.clear();
  std::size_t pos = 0;
  // The test is <= so that a trailing comma is noticed: for "1,2," the last round starts at pos 4,
  // equal to the size, gets an empty part and fails in ParseFloat. An empty string fails the same
  // way in the first round. On failure `out` may hold the numbers read so far.
  while (pos <= t.size()) {
    std::size_t comma = t.find(',', pos);
    std::string part = t.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    float f;
    if (!ParseFloat(part, f)) return false;
    out.push_back(f);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return true;
}

// "Class.member" split at the first dot; the member may end in ".x" (see Pick).
std::pair<std::string, std::string> SplitMember(const std::string& s) {
  // Only the first dot splits, so "Transform.position.y" gives "Transform" and "position.y", and
  // SplitAxis can take the rest apart. An empty half on either side is a fault.
  std::size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size())
    Fault("'" + s + "' is not of the form Component.member");
  return {s.substr(0, dot), s.substr(dot + 1)};
}

const ClassInfo& NeedClass(const std::string& name) {
  const ClassInfo* ci = ClassRegistry::Find(name);
  if (!ci) Fault("no class '" + name + "'");
  return *ci;
}

// The tolerance is absolute, not relative: 0.99995 matches 1, while 0.999 does not.
bool Near(float a, float b) { return std::abs(a - b) <= 1e-4f; }

}  // namespace

// Returns 0 when no check failed, 1 when at least one did, and 2 when a command faulted. A failed
// check does not stop the scenario, but a fault does, and the totals are still printed. Only
// ScenarioFault is caught; other exceptions pass through to the caller.
int Harness::Run(const std::vector<ScenarioCommand>& commands) {
  for (const ScenarioCommand& c : commands) {
    try {
      Execute(c);
    } catch (const ScenarioFault& f) {
      out_ << "ERROR line " << c.line << ": " << f.message << "\n";
      out_ << passed_ << " passed, " << failed_ << " failed\n";
      out_.flush();
      return 2;
    }
  }
  out_ << passed_ << " passed, " << failed_ << " failed\n";
  out_.flush();
  return failed_ == 0 ? 0 : 1;
}

// Each step has the same fixed length whatever the wall clock says, which keeps runs repeatable. A
// count of zero runs nothing.
void Harness::RunFrames(int n) {
  for (int i = 0; i < n; ++i) engine_.Frame(kFrame);
}

// Separates two kinds of trouble: an object that is not there gives null with the reason in `why`,
// while a malformed path or an unknown component class throws. That lets "expect PATH absent"
// succeed on a missing object yet still stop on a mistyped path.
Object* Harness::TryResolvePath(const std::string& path, std::string& why) {
  // Head: "/A/B" from a root, "name:X", "tag:T", "comp:C"; then "/child" and "#N" segments.
  std::string head = path, rest;
  Object* base = nullptr;
  // Cuts the path at the first slash after the prefix. For "name:Door/Handle" the prefix is 5 and
  // the slash is at 9, so head becomes "Door" and rest "Handle", which is then looked up below the
  // object found for head.
  auto splitRest = [&](std::size_t prefix) {
    std::size_t slash = path.find('/', prefix);
    head = path.substr(prefix, slash == std::string::npos ? std::string::npos : slash - prefix);
    rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  };
  if (!path.empty() && path[0] == '/') {
    base = engine_.FindPath(path);
    if (!base) why = "no object at " + path;
    return base;
  }
  if (path.rfind("name:", 0) == 0) {
    splitRest(5);
    base = engine_.Find(head);
    if (!base) why = "no active object named '" + head + "'";
  } else if (path.rfind("tag:", 0) == 0) {
    splitRest(4);
    base = engine_.FindWithTag(head);
    if (!base) why = "no active object tagged '" + head + "'";
  } else if (path.rfind("comp:", 0) == 0) {
    splitRest(5);
    const ClassInfo* ci = ClassRegistry::Find(head);
    if (!ci) Fault("no component class '" + head + "'");
    Component* c = engine_.FindObjectOfType(*ci);
    base = c ? c->gameObject() : nullptr;
    if (!base) why = "no active object with a " + head;
  } else {
    Fault("'" + path + "' is not a path (start with /, name:, tag: or comp:)");
  }
  if (!base || rest.empty()) return base;
  Object* o = base->Find(rest);
  if (!o) why = "no child '" + rest + "' under " + base->Path();
  return o;
}

// With mustExist a missing object is a fault, so callers may use the result unchecked. Without it
// null comes back for a missing object, but a malformed path still throws.
Object* Harness::ResolvePath(const std::string& path, bool mustExist) {
  std::string why;
  Object* o = TryResolvePath(path, why);
  if (!o && mustExist) Fault(why);
  return o;
}

Component* Harness::ResolveComponent(Object* o, const std::string& className) {
  // Checked first so that a misspelt class is reported as "no class" rather than as a component
  // the object lacks.
  NeedClass(className);
  Component* c = o->GetComponent(className);
  if (!c) Fault(o->Path() + " has no " + className);
  return c;
}

// Builds a value of the type the target declares, so the same text can mean different things: "1"
// becomes an int, a float or an enum value depending on `type`. The word null gives an empty Value
// for objects, components and assets. Text that does not fit is a fault, never a default.
Value Harness::Convert(const ScenarioToken& tok, const TypeDesc& type) {
  const std::string& s = tok.text;
  switch (type.kind) {
    case Kind::Int: return Value(NeedInt(tok, "value"));
    case Kind::Float: return Value(NeedFloat(tok, "value"));
    case Kind::Bool:
      if (s == "true" && !tok.quoted) return Value(true);
      if (s == "false" && !tok.quoted) return Value(false);
      Fault("'" + s + "' is not true or false");
    case Kind::String: return Value(s);
    case Kind::Enum: {
      int i;
      // A number is taken as the enum value itself; otherwise the name's position in enumNames is
      // the value, so the third name gives 2.
      if (ParseInt(s, i)) return Value(i);
      for (std::size_t k = 0; k < type.enumNames.size(); ++k)
        if (type.enumNames[k] == s) return Value(int(k));
      Fault("'" + s + "' is not a value of this enum");
    }
    case Kind::Vec2:
    case Kind::Vec3:
    case Kind::Vec4:
    case Kind::Color:
    case Kind::Quat: {
      std::vector<float> f;
      // A rotation is written as three Euler angles, not four quaternion parts, and so wants 3
      // like a Vec3. A colour wants 4, but the next test also lets 3 through, and its alpha then
      // becomes 1.
      std::size_t want = type.kind == Kind::Vec2 ? 2 : type.kind == Kind::Vec3 || type.kind == Kind::Quat ? 3 : 4;
      if (!ParseVector(s, f) || (f.size() != want && !(type.kind == Kind::Color && f.size() == 3)))
        Fault("'" + s + "' is not a vector of " + std::to_string(want) + " numbers");
      if (type.kind == Kind::Vec2) return Value(Vec2(f[0], f[1]));
      if (type.kind == Kind::Vec3) return Value(Vec3(f[0], f[1], f[2]));
      if (type.kind == Kind::Quat) return Value(EulerToQuat(Vec3(f[0], f[1], f[2])));
      if (type.kind == Kind::Vec4) return Value(Vec4(f[0], f[1], f[2], f[3]));
      return Value(Color(f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f));
    }
    case Kind::Object:
      if (s == "null") return Value();
      return Value(ObjectValue{ResolvePath(s)});
    case Kind::Component: {
      if (s == "null") return Value();
      Object* o = ResolvePath(s);
      // The field's declared class decides which component is fetched from the object, so the
      // scenario names only the object. A type without a declared class ends in the fault below.
      const ClassInfo* want = type.componentClass ? type.componentClass() : nullptr;
      Component* c = want ? o->GetComponent(*want) : nullptr;
      if (!c) Fault(o->Path() + " has no " + (want ? want->name : std::string("component")));
      return Value(ComponentValue{c});
    }
    case Kind::Asset: {
      if (s == "null") return Value();
      std::string err;
      auto a = engine_.assets().Get(type.assetType, s, &err);
      if (!a) Fault(err);
      return Value(AssetValue{a});
    }
    case Kind::Record:
    case Kind::List: Fault("lists and records cannot be written from a scenario");
  }
  Fault("unsupported value");
}

// The only place that changes the two counters, which Run turns into the exit code. The number
// printed is the command's line in the scenario; `detail` appears only on failure.
void Harness::Report(const ScenarioCommand& c, bool ok, const std::string& detail) {
  if (ok) {
    ++passed_;
    out_ << "ok " << c.line << "\n";
  } else {
    ++failed_;
    out_ << "FAIL " << c.line << ": " << detail << "\n";
  }
}

// The type of `got` picks the comparison, and the wanted text is read to suit it. A comparison
// that does not hold is a counted failure, but a wanted text of the wrong form, or an ordering
// operator on a type without order, is a fault.
void Harness::Check(const ScenarioCommand& c, const Value& got, const std::string& op, const ScenarioToken& want) {
  static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
  if (std::find(std::begin(ops), std::end(ops), op) == std::end(ops)) Fault("unknown comparison '" + op + "'");
  // Ordering is kept consistent with fuzzy equality: values within the tolerance count as equal,
  // so they pass <= and >= but neither < nor >. With 0.99995 against 1, == and <= hold and < does
  // not. The final return can only be >=, since `op` was checked against the list above.
  auto cmp = [&](auto a, auto b, bool fuzzy) -> bool {
    bool eq;
    if constexpr (std::is_arithmetic_v<decltype(a)>)
      eq = fuzzy ? Near(float(a), float(b)) : a == b;
    else
      eq = a == b;
    if (op == "==") return eq;
    if (op == "!=") return !eq;
    if (op == "<") return a < b && !eq;
    if (op == "<=") return a < b || eq;
    if (op == ">") return a > b && !eq;
    return a > b || eq;
  };
  bool ok = false;
  std::string wantText = want.quoted ? "\"" + want.text + "\"" : want.text;
  if (auto* i = got.as<int>()) {
    int wi;
    float wf;
    // Two whole numbers compare exactly. A wanted text such as 2.5 fails ParseInt at the dot and
    // is compared as a float, so an int field holding 2 passes "< 2.5".
    if (!want.quoted && ParseInt(want.text, wi)) ok = cmp(*i, wi, false);
    else if (!want.quoted && ParseFloat(want.text, wf)) ok = cmp(float(*i), wf, true);
    else Fault("'" + want.text + "' is not a number");
  } else if (auto* f = got.as<float>()) {
    ok = cmp(*f, NeedFloat(want, "value"), true);
  } else if (auto* b = got.as<bool>()) {
    if (want.text != "true" && want.text != "false") Fault("'" + want.text + "' is not true or false");
    if (op != "==" && op != "!=") Fault("booleans compare only with == and !=");
    // Comparing the match with op == "==" flips the result for !=: got false, wanted true and !=
    // gives false == false, which passes. The string, vector and object branches use the same
    // form.
    ok = (*b == (want.text == "true")) == (op == "==");
  } else if (auto* s = got.as<std::string>()) {
    if (op == "==" || op == "!=") ok = (*s == want.text) == (op == "==");
    else ok = cmp(*s, want.text, false);
  } else if (got.is<Vec2>() || got.is<Vec3>() || got.is<Vec4>() || got.is<Color>() || got.is<Quat>()) {
    if (op != "==" && op != "!=") Fault("vectors compare only with == and !=");
    std::vector<float> w;
    if (!ParseVector(want.text, w)) Fault("'" + want.text + "' is not a vector");
    std::vector<float> g;
    if (auto* v2 = got.as<Vec2>()) g = {v2->x, v2->y};
    if (auto* v3 = got.as<Vec3>()) g = {v3->x, v3->y, v3->z};
    if (auto* v4 = got.as<Vec4>()) g = {v4->x, v4->y, v4->z, v4->w};
    if (auto* cl = got.as<Color>()) g = {cl->r, cl->g, cl->b, cl->a};
    if (auto* q = got.as<Quat>()) {
      // Rotations are compared as Euler angles, number by number, so -90 and 270 count as
      // different although they describe the same turn.
      Vec3 e = QuatToEuler(*q);
      g = {e.x, e.y, e.z};
    }
    // Three wanted numbers leave a colour's alpha out of the comparison. In the other cases a
    // different count makes the vectors unequal, so == fails and != passes.
    if (got.is<Color>() && w.size() == 3) g.resize(3);
    bool eq = g.size() == w.size();
    for (std::size_t k = 0; eq && k < g.size(); ++k) eq = Near(g[k], w[k]);
    ok = eq == (op == "==");
  } else if (got.is<ObjectValue>() || got.is<ComponentValue>() || got.empty()) {
    if (op != "==" && op != "!=") Fault("objects compare only with == and !=");
    Object* g = nullptr;
    if (auto* o = got.as<ObjectValue>()) g = o->object;
    // A component is judged by the object it sits on, because the wanted side is an object path.
    if (auto* cv = got.as<ComponentValue>()) g = cv->component ? cv->component->gameObject() : nullptr;
    // A well-formed path that finds nothing counts as null here instead of stopping the run.
    Object* w = want.text == "null" ? nullptr : ResolvePath(want.text, false);
    ok = (g == w) == (op == "==");
  } else {
    if (op != "==" && op != "!=") Fault("this value compares only with == and !=");
    ok = (ToString(got) == want.text) == (op == "==");
  }
  std::string gotText = got.is<std::string>() ? "\"" + ToString(got) + "\"" : ToString(got);
  Report(c, ok, "expected " + op + " " + wantText + ", got " + gotText);
}

// Reads engine-wide values by their scenario names for expect-engine and print-engine, at the
// moment of the call. An unknown name is a fault, so a new value needs its own line here.
Value Harness::EngineValue(const std::string& name) {
  const EngineSettings& s = engine_.settings();
  if (name == "time-scale") return Value(engine_.time().timeScale());
  if (name == "ambient-intensity") return Value(s.render.ambientIntensity);
  if (name == "fog-r") return Value(s.render.fogColor.r);
  if (name == "fog-g") return Value(s.render.fogColor.g);
  if (name == "fog-b") return Value(s.render.fogColor.b);
  if (name == "fog-a") return Value(s.render.fogColor.a);
  if (name == "sky") return Value(s.render.skybox);
  if (name == "listener-volume") return Value(s.listenerVolume);
  if (name == "sleep-timeout") return Value(std::string(s.sleepTimeout == SleepTimeout::Never ? "never" : "system"));
  if (name == "target-frame-rate") return Value(s.targetFrameRate);
  if (name == "scene") return Value(engine_.scenes().activeScene());
  if (name == "frame") return Value(int(engine_.time().frameCount()));
  Fault("unknown engine value '" + name + "'");
}

// Turns an object into the screen position that pointer input needs, through a hook supplied from
// outside. Without the hook, or when it yields no point, the command faults rather than pressing
// at some arbitrary spot.
Vec2 Harness::PointOf(Object* o, const std::string& path) {
  if (!hooks_.screenPointOf) Fault("no UI in this build: cannot point at " + path);
  std::optional<Vec2> p = hooks_.screenPointOf(*o);
  if (!p) Fault(path + " is not a UI element on screen");
  return *p;
}

namespace {
// `at` is where the optional "as N" would begin. Nothing there means pointer 0; otherwise exactly
// two tokens must remain. In "press PATH as 2" at is 1 and the size is 3, as required, while a
// lone "as" faults.
int PointerId(const std::vector<ScenarioToken>& a, std::size_t at) {
  if (a.size() <= at) return 0;
  if (a[at].text != "as" || a.size() != at + 2) Fault("expected 'as N' after the path");
  int id = NeedInt(a[at + 1], "pointer");
  if (id < 0 || id > 9) Fault("pointer number " + a[at + 1].text + " is out of range 0 to 9");
  return id;
}

// "field.x" (y, z, w; r, g, b, a for colours) reads one number of a vector field.
std::pair<std::string, int> SplitAxis(const std::string& member) {
  // No dot gives -1, meaning the whole field. The modulo folds colour letters onto the vector
  // positions: "color.g" finds index 5, and 5 % 4 is 1, the same as y.
  std::size_t dot = member.find('.');
  if (dot == std::string::npos) return {member, -1};
  const std::string axis = member.substr(dot + 1);
  static const char* names[] = {"x", "y", "z", "w", "r", "g", "b", "a"};
  for (int i = 0; i < 8; ++i)
    if (axis == names[i]) return {member.substr(0, dot), i % 4};
  Fault("'" + axis + "' is not x, y, z, w, r, g, b or a");
}

// Takes the axis from SplitAxis, 0 to 3 or -1 for the whole value. Types with fewer than four
// parts test the upper bound, so asking a Vec2 for z reaches the fault instead of reading past its
// end. Rotations give Euler angles, in line with Check and Convert.
Value Pick(const Value& v, int axis) {
  if (axis < 0) return v;
  if (auto* a = v.as<Vec2>(); a && axis < 2) return Value((*a)[axis]);
  if (auto* a = v.as<Vec3>(); a && axis < 3) return Value((*a)[axis]);
  if (auto* a = v.as<Vec4>()) return Value((*a)[axis]);
  if (auto* c = v.as<Color>()) return Value(c->vec()[axis]);
  if (auto* q = v.as<Quat>(); q && axis < 3) return Value(QuatToEuler(*q)[axis]);
  Fault("this field has no such part");
}

// "Transform" names the object's own transform, as if it were a component.
bool IsTransform(const std::string& cls) { return cls == "Transform"; }

// These five names are also spelled out in the "set" command; a field added to one needs adding to
// the other to be both readable and writable.
Value ReadTransform(Object* o, const std::string& field) {
  if (field == "position") return Value(o->position());
  if (field == "localPosition") return Value(o->localPosition());
  if (field == "eulerAngles") return Value(o->eulerAngles());
  if (field == "localEulerAngles") return Value(o->localEulerAngles());
  if (field == "localScale") return Value(o->localScale());
  Fault("Transform has no field '" + field + "' (position, localPosition, eulerAngles, localEulerAngles, localScale)");
}

Value ReadField(Component* comp, const std::string& field) {
  const FieldInfo* f = comp->GetClass().FindField(field);
  if (!f) Fault(comp->GetClass().name + " has no field '" + field + "'");
  return f->get(static_cast<const void*>(comp));
}

// Gives an empty Value for an absent key, which callers must handle: print-pref shows it as
// absent, expect-pref substitutes a default. std::get would throw on a type other than string, so
// a new preference type needs its own branch before it.
Value PrefValueOf(const std::string& key) {
  if (!PlayerPrefs::HasKey(key)) return Value();
  std::optional<PrefValue> v = PlayerPrefs::Get(key);
  if (!v) return Value();
  if (auto* i = std::get_if<int>(&*v)) return Value(*i);
  if (auto* f = std::get_if<float>(&*v)) return Value(*f);
  return Value(std::get<std::string>(*v));
}

// Any string field called "text" on the object or, failing that, its descendants.
std::optional<std::string> TextOf(Object* o) {
  // Searches depth first: the object's own components in order, then each child's whole subtree
  // before the next child. The first match ends the search, so later texts are not seen.
  for (std::size_t i = 0; i < o->componentCount(); ++i) {
    Component* c = o->componentAt(i);
    if (const FieldInfo* f = c->GetClass().FindField("text"); f && f->type.kind == Kind::String)
      return *f->get(static_cast<const void*>(c)).as<std::string>();
  }
  for (std::size_t i = 0; i < o->childCount(); ++i)
    if (auto t = TextOf(o->GetChild(i))) return t;
  return std::nullopt;
}
}  // namespace

// Carries out one command. Requires c.args to hold at least the verb's mandatory arguments, since
// most branches index them directly; sizes are tested where an optional argument or a second form
// exists. Loading, pointer, key, toggle and slider verbs run frames themselves, whereas pref,
// call, set, teleport, tilt and gyro run none, so a frames or wait command must follow if the game
// is to react before a check.
void Harness::Execute(const ScenarioCommand& c) {
  const std::string& v = c.verb;
  const auto& a = c.args;
  Input* input = engine_.module<Input>();
  // Faults only when a command really needs input, so scenarios without such commands also run on
  // an engine that has no input module.
  auto needInput = [&]() -> Input& {
    if (!input) Fault("no input module");
    return *input;
  };

  if (v == "language") {
    engine_.device().SetSystemLanguage(a[0].text);
  } else if (v == "clock") {
    DateTime t;
    if (!DateTime::Parse(a[0].text + " " + a[1].text, t)) Fault("'" + a[0].text + " " + a[1].text + "' is not YYYY-MM-DD HH:MM[:SS]");
    engine_.device().SetClock(t);
  } else if (v == "pref") {
    const std::string& type = a[1].text;
    bool ok;
    if (type == "int") ok = PlayerPrefs::SetInt(a[0].text, NeedInt(a[2], "int"));
    else if (type == "float") ok = PlayerPrefs::SetFloat(a[0].text, NeedFloat(a[2], "float"));
    else if (type == "string") ok = PlayerPrefs::SetString(a[0].text, a[2].text);
    else Fault("pref type must be int, float or string, not '" + type + "'");
    if (!ok) Fault("the preference store refused '" + a[0].text + "'");
  } else if (v == "delete-all-prefs") {
    PlayerPrefs::DeleteAll();
  } else if (v == "load") {
    std::string err;
    if (!engine_.scenes().LoadNow(a[0].text, &err)) Fault("scene '" + a[0].text + "': " + err);
    RunFrames(1);
  } else if (v == "frames") {
    int n = NeedInt(a[0], "frames");
    if (n < 0 || n > 10'000'000) Fault("frame count out of range");
    RunFrames(n);
  } else if (v == "wait" || v == "wait-real") {
    float s = NeedFloat(a[0], "seconds");
    if (s < 0 || s > 1e6f) Fault("seconds out of range");
    const bool real = v == "wait-real";
    const double start = real ? engine_.time().realtimeExact() : engine_.time().timeExact();
    // The test comes before the frame, so a wait of 0 runs none. The 1e-9 absorbs rounding in the
    // summed time, which could otherwise cost an extra frame. At 1/60 s a frame and a time scale
    // of 1, "wait 0.5" takes 30 frames.
    for (;;) {
      double now = real ? engine_.time().realtimeExact() : engine_.time().timeExact();
      if (now >= start + s - 1e-9) break;
      // Tested on each round because the game may set the scale to 0 during the wait, and the loop
      // would then never end. wait-real follows real time and needs no such test.
      if (!real && engine_.time().timeScale() == 0)
        Fault("wait " + a[0].text + ": the time scale is 0, game time does not pass");
      RunFrames(1);
    }
  } else if (v == "press" || v == "release") {
    Object* o = ResolvePath(a[0].text);
    int id = PointerId(a, 1);
    Vec2 p = PointOf(o, a[0].text);
    if (v == "press") needInput().QueuePointerDown(id, p);
    else needInput().QueuePointerUp(id, p);
    RunFrames(1);
  } else if (v == "click") {
    Object* o = ResolvePath(a[0].text);
    Vec2 p = PointOf(o, a[0].text);
    // Press and release go into separate frames, so the game can see the pointer held in between.
    // The point is worked out once, before the press, so the release lands there even if the
    // element moves.
    needInput().QueuePointerDown(0, p);
    RunFrames(1);
    needInput().QueuePointerUp(0, p);
    RunFrames(1);
  } else if (v == "drag") {
    // The object only has to exist; the pointer's destination comes from the X and Y arguments.
    // The pointer must already be held by an earlier press with the same number.
    ResolvePath(a[0].text);
    Vec2 p(NeedFloat(a[1], "x"), NeedFloat(a[2], "y"));
    int id = PointerId(a, 3);
    if (!needInput().pointer(id)) Fault("pointer " + std::to_string(id) + " is not held");
    needInput().QueuePointerMove(id, p);
    RunFrames(1);
  } else if (v == "toggle" || v == "slider") {
    Object* o = ResolvePath(a[0].text);
    const char* op = v == "toggle" ? "SetIsOn" : "SetValue";
    Value arg;
    if (v == "toggle") {
      if (a[1].text != "on" && a[1].text != "off") Fault("toggle takes on or off");
      arg = Value(a[1].text == "on");
    } else {
      arg = Value(NeedFloat(a[1], "slider value"));
    }
    // The control is recognised by the operation it offers, not by its class: the first component
    // with SetIsOn or SetValue is used.
    Component* target = nullptr;
    for (std::size_t i = 0; i < o->componentCount() && !target; ++i)
      if (o->componentAt(i)->GetClass().FindOp(op)) target = o->componentAt(i);
    if (!target) Fault(a[0].text + std::string(" is not a ") + (v == "toggle" ? "toggle" : "slider"));
    std::string err;
    if (!target->CallOperation(op, arg, &err)) Fault(err);
    RunFrames(1);
  } else if (v == "key" || v == "key-down" || v == "key-up") {
    // "key" queues the down, runs a frame, queues the up and runs another, two frames in all.
    // "key-down" and "key-up" do their half and run one frame, so a key can be held across other
    // commands.
    if (v != "key-up") needInput().QueueKey(a[0].text, true);
    if (v == "key") {
      RunFrames(1);
      needInput().QueueKey(a[0].text, false);
    }
    if (v == "key-up") needInput().QueueKey(a[0].text, false);
    RunFrames(1);
  } else if (v == "tilt") {
    needInput().SetAcceleration({NeedFloat(a[0], "x"), NeedFloat(a[1], "y"), NeedFloat(a[2], "z")});
  } else if (v == "gyro") {
    needInput().SetGyroRotationRate({NeedFloat(a[0], "x"), NeedFloat(a[1], "y"), NeedFloat(a[2], "z")});
  } else if (v == "call") {
    Object* o = ResolvePath(a[0].text);
    auto [cls, opName] = SplitMember(a[1].text);
    Component* comp = ResolveComponent(o, cls);
    const OpInfo* op = comp->GetClass().FindOp(opName);
    if (!op) Fault(cls + " has no operation '" + opName + "'");
    Value arg;
    // op->arg describes the expected argument and is null for an operation without one. A missing
    // or surplus argument is a fault, caught before anything is called.
    if (op->arg && a.size() < 3) Fault(a[1].text + " takes an argument");
    if (!op->arg && a.size() == 3) Fault(a[1].text + " takes no argument");
    if (op->arg) arg = Convert(a[2], *op->arg);
    std::string err;
    // A failing operation is logged and the scenario goes on, unlike toggle and slider, which turn
    // the error into a fault.
    if (!comp->CallOperation(opName, arg, &err)) Log::Error("call ", a[1].text, ": ", err);
  } else if (v == "set") {
    Object* o = ResolvePath(a[0].text);
    auto [cls, field] = SplitMember(a[1].text);
    if (IsTransform(cls)) {
      // All five settable Transform fields, angles included, are written as three numbers. Convert
      // returns a Vec3 for this type or throws, so the dereference below always has a value.
      Value v = Convert(a[2], MakeDesc(Kind::Vec3, "vector3"));
      const Vec3 x = *v.as<Vec3>();
      if (field == "position") o->SetPosition(x);
      else if (field == "localPosition") o->SetLocalPosition(x);
      else if (field == "eulerAngles") o->SetEulerAngles(x);
      else if (field == "localEulerAngles") o->SetLocalEulerAngles(x);
      else if (field == "localScale") o->SetLocalScale(x);
      else Fault("Transform has no field '" + field + "'");
      return;
    }
    Component* comp = ResolveComponent(o, cls);
    const FieldInfo* f = comp->GetClass().FindField(field);
    if (!f) Fault(cls + " has no field '" + field + "'");
    std::string err;
    if (!f->set(static_cast<void*>(comp), Convert(a[2], f->type), err)) Fault(a[1].text + ": " + err);
  } else if (v == "set-static") {
    auto [cls, field] = SplitMember(a[0].text);
    const StaticInfo* s = NeedClass(cls).FindStatic(field);
    if (!s) Fault(cls + " has no static '" + field + "'");
    std::string err;
    if (!s->set(Convert(a[1], s->type), err)) Fault(a[0].text + ": " + err);
  } else if (v == "teleport") {
    Object* o = ResolvePath(a[0].text);
    Vec3 pos;
    // The current rotation stays unless a destination object or a yaw replaces it. A yaw replaces
    // the whole rotation with a turn about y, so any earlier tilt is lost.
    Quat rot = o->rotation();
    if (a[1].text == "to" && !a[1].quoted) {
      if (a.size() != 3) Fault("teleport PATH to PATH2");
      Object* dest = ResolvePath(a[2].text);
      pos = dest->position();
      rot = dest->rotation();
    } else {
      if (a.size() < 4) Fault("teleport PATH X Y Z [YAW]");
      pos = Vec3(NeedFloat(a[1], "x"), NeedFloat(a[2], "y"), NeedFloat(a[3], "z"));
      if (a.size() == 5) rot = EulerToQuat(Vec3(0, NeedFloat(a[4], "yaw"), 0));
    }
    o->SetPositionAndRotation(pos, rot);
    for (Object* x : {o}) {
      // Reaches the components on the object itself, not those of its children, and does not
      // report an error from the call.
      for (std::size_t i = 0; i < x->componentCount(); ++i)
        if (x->componentAt(i)->GetClass().FindOp("ResetVelocity")) x->componentAt(i)->CallOperation("ResetVelocity", Value{});
    }
  } else if (v == "expect") {
    const std::string& path = a[0].text;
    // The argument count picks the form: two ask about presence, four compare a field. The first
    // uses TryResolvePath because a missing object is a valid answer there; in the second it is a
    // fault.
    if (a.size() == 2) {
      const std::string& what = a[1].text;
      std::string why;
      Object* o = TryResolvePath(path, why);
      bool ok;
      std::string got = !o ? "absent" : o->activeInHierarchy() ? "active" : "inactive";
      if (what == "active") ok = o && o->activeInHierarchy();
      else if (what == "inactive") ok = o && !o->activeInHierarchy();
      else if (what == "exists") ok = o != nullptr;
      else if (what == "absent") ok = o == nullptr;
      else Fault("expect PATH takes active, inactive, exists or absent, not '" + what + "'");
      Report(c, ok, "expected " + what + ", got " + got);
    } else if (a.size() == 4) {
      Object* o = ResolvePath(path);
      auto [cls, field] = SplitMember(a[1].text);
      auto [name, axis] = SplitAxis(field);
      Check(c, Pick(IsTransform(cls) ? ReadTransform(o, name) : ReadField(ResolveComponent(o, cls), name), axis), a[2].text, a[3]);
    } else {
      Fault("expect PATH active|inactive|exists|absent, or expect PATH Component.field OP VALUE");
    }
  } else if (v == "expect-pref") {
    Value got = PrefValueOf(a[0].text);
    // "expect-pref KEY == 0" therefore passes for a key never written, and a wanted 0.5 is
    // compared with 0.0 as a float. For a key that exists, the stored type decides instead.
    if (got.empty()) {
      // An absent key reads as the default of the type it is compared with.
      if (a[2].quoted) got = Value(std::string());
      else if (a[2].text.find_first_of(".eE") != std::string::npos) got = Value(0.0f);
      else got = Value(0);
    }
    Check(c, got, a[1].text, a[2]);
  } else if (v == "expect-static") {
    auto [cls, field] = SplitMember(a[0].text);
    const StaticInfo* s = NeedClass(cls).FindStatic(field);
    if (!s) Fault(cls + " has no static '" + field + "'");
    Check(c, s->get(), a[1].text, a[2]);
  } else if (v == "expect-engine") {
    Check(c, EngineValue(a[0].text), a[1].text, a[2]);
  } else if (v == "expect-text") {
    Object* o = ResolvePath(a[0].text);
    std::optional<std::string> t = TextOf(o);
    // An object without any text stops the run, while a text that differs is an ordinary failed
    // check.
    if (!t) Fault(a[0].text + " has no text");
    const std::string& op = a[1].text;
    bool ok;
    if (op == "==") ok = *t == a[2].text;
    else if (op == "contains") ok = t->find(a[2].text) != std::string::npos;
    else Fault("expect-text takes == or contains");
    Report(c, ok, "expected text " + op + " \"" + a[2].text + "\", got \"" + *t + "\"");
  } else if (v == "expect-log") {
    if (a[0].text != "contains") Fault("expect-log contains \"TEXT\"");
    bool ok = Log::Contains(a[1].text);
    Report(c, ok, "expected the log to contain \"" + a[1].text + "\"");
  } else if (v == "print") {
    Object* o = ResolvePath(a[0].text);
    auto [cls, field] = SplitMember(a[1].text);
    auto [name, axis] = SplitAxis(field);
    Value v = Pick(IsTransform(cls) ? ReadTransform(o, name) : ReadField(ResolveComponent(o, cls), name), axis);
    out_ << c.line << " " << a[0].text << " " << a[1].text << " = " << ToString(v) << "\n";
  } else if (v == "print-pref") {
    Value got = PrefValueOf(a[0].text);
    out_ << c.line << " " << a[0].text << " = " << (got.empty() ? "(absent)" : ToString(got)) << "\n";
  } else if (v == "print-static") {
    auto [cls, field] = SplitMember(a[0].text);
    const StaticInfo* s = NeedClass(cls).FindStatic(field);
    if (!s) Fault(cls + " has no static '" + field + "'");
    out_ << c.line << " " << a[0].text << " = " << ToString(s->get()) << "\n";
  } else if (v == "print-engine") {
    out_ << c.line << " " << a[0].text << " = " << ToString(EngineValue(a[0].text)) << "\n";
  } else if (v == "screenshot") {
    std::string err;
    std::filesystem::path file = std::filesystem::path(a[0].text);
    // Relative names go under the output folder; absolute ones are used as given.
    if (file.is_relative()) file = std::filesystem::path(outputDir_) / file;
    // A missing hook or a failed capture is only noted in the output and changes neither counter,
    // so the same scenario gives the same verdict with and without rendering.
    if (!hooks_.screenshot || !hooks_.screenshot(file.string(), err))
      out_ << c.line << " screenshot skipped: " << (err.empty() ? "nothing renders in this run" : err) << "\n";
  } else {
    Fault("unknown command '" + v + "'");
  }
}

}  // namespace ks

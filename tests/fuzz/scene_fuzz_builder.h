// Builds well-formed scene and prefab texts from fuzz bytes, so that the fuzzer spends its
// time on the reader's meaning (references, prefabs, types, bindings) rather than on JSON
// syntax, which the raw-text mode covers. Once the bytes run out every choice reads as its
// lowest value, so the lowest is always the ordinary case and rare cases sit at the top.
#pragma once
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ks::fuzz {

class SceneBuilder {
public:
  explicit SceneBuilder(FuzzedDataProvider& in) : in_(in) {}

  std::string Scene() {
    nlohmann::json doc = {{"scene", "F"}};
    nlohmann::json objs = nlohmann::json::array();
    int n = in_.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < n; ++i) objs.push_back(Entry("", 0));
    doc["objects"] = objs;
    if (in_.ConsumeIntegralInRange(0, 15) == 15) doc["extra"] = 1;
    return doc.dump();
  }

  std::string Prefab() {
    // The prefab holds one root, built by the same Entry() as scene objects, so it can itself
    // carry a "prefab" key. The name it drew is overwritten with "P".
    nlohmann::json root = Entry("", 0);
    root["name"] = "P";
    return nlohmann::json{{"prefab", root}}.dump();
  }

private:
  // The list must not be empty, since size() - 1 would wrap round. Repeating a string raises its
  // odds: "Twin" holds 2 of the 11 places in Name(). The returned pointer outlives the list
  // because it points at a string literal.
  const char* Pick(std::initializer_list<const char*> xs) {
    return *(xs.begin() + in_.ConsumeIntegralInRange<std::size_t>(0, xs.size() - 1));
  }

  // "#1" and "a/b" look like path syntax, because Path() uses '#' segments and '/' separators. The
  // doubled "Twin" makes siblings that share a name more likely.
  std::string Name() { return Pick({"A", "B", "Stop", "Sign", "Twin", "Twin", "P", "C", "#1", "a/b", ""}); }

  std::string Path() {
    std::string p;
    int n = in_.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < n; ++i) p += "/" + std::string(in_.ConsumeBool() ? Pick({"A", "B", "Stop", "Sign", "Twin", "P", "C", "R0", "R1"}) : Pick({"#0", "#1", "#2", "#x", ""}));
    // Drops the leading slash in 1 draw of 21, so "/A/#1" becomes "A/#1". At least one segment was
    // added, so p holds at least "/" and substr(1) stays in range.
    if (in_.ConsumeIntegralInRange(0, 20) == 20) p = p.substr(1);
    return p;
  }

  nlohmann::json Number() {
    switch (in_.ConsumeIntegralInRange(0, 5)) {
      case 0: return in_.ConsumeIntegral<int>();
      case 1: return in_.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
      // 1e39 is a finite double but too large for a float (about 3.4e38), and the next case, 2^32,
      // is one more than a 32-bit unsigned integer can hold.
      case 2: return in_.ConsumeIntegralInRange(-3, 3);
      case 3: return 1e39;
      case 4: return 4294967296.0;
      default: return in_.ConsumeProbability<double>();
    }
  }

  nlohmann::json Ref() {
    nlohmann::json r = {{"ref", Path()}};
    if (in_.ConsumeIntegralInRange(0, 3) == 3) r["component"] = Pick({"Fx_Stop", "Fx_Driver", "Fx_Handler", "Component", "Nope"});
    return r;
  }

  nlohmann::json Binding() {
    nlohmann::json b = nlohmann::json::object();
    if (in_.ConsumeIntegralInRange(0, 7) != 7) b["target"] = {{"ref", Path()}};
    b["component"] = Pick({"Fx_Handler", "Fx_Handler", "Fx_Stop", "Nope"});
    b["operation"] = Pick({"Pause", "SetVolume", "Rename", "SetCount", "Focus", "Explode", "Jump"});
    if (in_.ConsumeBool()) b["arg"] = Pick({"None", "Int", "Float", "Bool", "String", "Object", "Many"});
    // The assignment evaluates its right side first, so the value's bytes are consumed before
    // those that pick the key. The key is drawn apart from "arg", so the two can disagree, such as
    // "Int" with "stringArg".
    if (in_.ConsumeBool()) b[Pick({"intArg", "floatArg", "boolArg", "stringArg", "objectArg"})] = Value(0);
    return b;
  }

  nlohmann::json Value(int depth) {
    // Past depth 2 the range stops at 8, which leaves out the lists and nested objects, so
    // recursion ends. Starting from Value(0), depths 0 to 2 may nest and depth 3 is a leaf. Below
    // the limit, 12 and 13 both reach the default case.
    switch (in_.ConsumeIntegralInRange(0, depth > 2 ? 8 : 13)) {
      case 0: return Number();
      case 1: return in_.ConsumeBool();
      case 2: return Pick({"horn", "bell", "trumpet", "Drive", "Fly", "#ff8000", "#12345", "x", ""});
      case 3: return nullptr;
      case 4: return nlohmann::json::array({Number(), Number()});
      case 5: return nlohmann::json::array({Number(), Number(), Number()});
      case 6: return nlohmann::json::array({Number(), Number(), Number(), Number()});
      case 7: return Ref();
      case 8: return {{"asset", Pick({"horn", "bell", "x"})}};
      case 9: return {{"LevelXP", Number()}, {"StartPosition", Ref()}, {"Label", "l"}};
      case 10: {
        nlohmann::json l = nlohmann::json::array();
        int n = in_.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < n; ++i) l.push_back(Value(depth + 1));
        return l;
      }
      case 11: {
        nlohmann::json l = nlohmann::json::array();
        int n = in_.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < n; ++i) l.push_back(Binding());
        return l;
      }
      default: return {{Pick({"LevelXP", "XP"}), Value(depth + 1)}};
    }
  }

  nlohmann::json Component() {
    const char* type = Pick({"Fx_Driver", "Fx_Stop", "Fx_Zoo", "Fx_Handler", "Fx_Button", "Fx_Abstract", "Nope"});
    nlohmann::json c = {{"type", type}};
    if (in_.ConsumeIntegralInRange(0, 5) == 5) c["enabled"] = in_.ConsumeBool();
    int n = in_.ConsumeIntegralInRange(0, 4);
    // A key drawn twice keeps its last value, so n is only an upper limit on the fields written.
    for (int i = 0; i < n; ++i)
      c[Pick({"Fuel", "next", "Target", "levels", "Number", "driver", "Sign", "Count", "Speed", "On", "Label", "V2", "V3", "V4",
              "Tint", "Turn", "gear", "Other", "Stop", "AnyComponent", "Clip", "Entry", "Numbers", "Grid", "onClick", "onValue",
              "Bogus"})] = Value(0);
    return c;
  }

  // The string argument is ignored; depth alone steers the result. Each optional key appears only
  // on the top value of its range, apart from the name, which is left out on that value.
  nlohmann::json Entry(const std::string&, int depth) {
    nlohmann::json e = nlohmann::json::object();
    if (in_.ConsumeIntegralInRange(0, 9) != 9) e["name"] = Name();
    // scene_fuzz.cpp serves one text for every prefab name, so a prefab that draws this key refers
    // back to its own text.
    if (in_.ConsumeIntegralInRange(0, 5) == 5) e["prefab"] = Pick({"P", "Stop", "Nope"});
    if (in_.ConsumeIntegralInRange(0, 7) == 7) {
      e["generate"] = Pick({"Row", "Nope"});
      if (in_.ConsumeBool()) e["seed"] = in_.ConsumeIntegral<int>();
      // -1 is there for the "Row" generator in scene_fuzz.cpp, which refuses a negative count.
      if (in_.ConsumeBool()) e["count"] = in_.ConsumeIntegralInRange(-1, 6);
    }
    if (in_.ConsumeIntegralInRange(0, 4) == 4) e["tag"] = Pick({"Player", "", "BusStop"});
    if (in_.ConsumeIntegralInRange(0, 4) == 4) e["active"] = in_.ConsumeBool();
    if (in_.ConsumeIntegralInRange(0, 3) == 3) e[Pick({"position", "rotation", "scale"})] = Value(2);
    if (in_.ConsumeIntegralInRange(0, 30) == 30) e["positon"] = 1;
    int nc = in_.ConsumeIntegralInRange(0, 3);
    if (nc) {
      nlohmann::json cs = nlohmann::json::array();
      for (int i = 0; i < nc; ++i) cs.push_back(Component());
      e["components"] = cs;
    }
    // Depths 0 to 3 may have children and depth 4 may not, so a tree is at most five levels deep.
    // A count of 0 leaves the key out instead of writing an empty array.
    int nk = depth < 4 ? in_.ConsumeIntegralInRange(0, 3) : 0;
    if (nk) {
      nlohmann::json ks = nlohmann::json::array();
      for (int i = 0; i < nk; ++i) ks.push_back(Entry("", depth + 1));
      e["children"] = ks;
    }
    return e;
  }

  // Not owned: the provider must outlive the builder.
  FuzzedDataProvider& in_;
};

}  // namespace ks::fuzz

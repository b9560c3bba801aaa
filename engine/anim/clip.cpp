/*
 * Turns JSON text into checked animation clips and samples their tracks. ReadClip stops at the
 * first problem and returns null with its place in the file, so a clip that comes back has
 * time-ordered keys of one size per track and events sorted by time. Sample and the animator index
 * into key values without checking again, so they depend on those rules.
 */
#include "engine/anim/clip.h"

#include "engine/core/file.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ks {

std::vector<float> AnimTrack::Sample(float t) const {
  if (keys.empty()) return {};
  // Outside the keys the nearest end value is held. Past these two checks t lies strictly between
  // the first and last key, so the search below finds a key that has another before it.
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t, so the one before it is the last key at or before t. When
  // two keys share a time the later one wins, which gives a sudden jump.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
  const AnimKey& b = *it;
  const AnimKey& a = *(it - 1);
  if (step || b.time <= a.time) return a.value;
  // With keys 10 at time 1 and 20 at time 3, t = 1.5 gives u = 0.25 and a value of 12.5.
  float u = (t - a.time) / (b.time - a.time);
  std::vector<float> out(a.value.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
  return out;
}

namespace {
using json = nlohmann::json;

bool Numbers(const json& j, std::vector<float>& out) {
  out.clear();
  // A bool becomes 0 or 1, so on/off tracks share the float keys of the others.
  if (j.is_boolean()) return out.push_back(j.get<bool>() ? 1.0f : 0.0f), true;
  if (j.is_number()) return out.push_back(j.get<float>()), true;
  if (!j.is_array() || j.empty() || j.size() > 4) return false;
  for (const auto& e : j) {
    if (!e.is_number()) return false;
    out.push_back(e.get<float>());
  }
  // Two numbers match no supported value. A list of one passes and counts as a single number.
  return out.size() != 2;
}

bool IsFiniteTime(const json& j) { return j.is_number() && std::isfinite(j.get<double>()) && j.get<double>() >= 0; }
}  // namespace

std::shared_ptr<AnimationClip> ReadClip(std::string_view text, const std::string& file, std::string& error) {
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  auto fail = [&](const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return nullptr;
  };
  // A misspelt key is reported here; otherwise it would be ignored and its default used without a
  // word.
  for (auto& [k, v] : j.items())
    if (k != "length" && k != "loop" && k != "tracks" && k != "events") return fail(k, "unknown field");
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) return fail("loop", "expected true or false");
    clip->loop = j["loop"].get<bool>();
  }
  // The latest key or event time seen so far, which becomes the shortest length the clip can have.
  float end = 0;
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return fail("tracks", "expected a list");
    for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
      const json& t = j["tracks"][i];
      std::string where = "tracks[" + std::to_string(i) + "]";
      if (!t.is_object()) return fail(where, "expected an object");
      AnimTrack tr;
      if (t.contains("path")) {
        if (!t["path"].is_string()) return fail(where + ".path", "expected a string");
        tr.path = t["path"].get<std::string>();
      }
      if (!t.contains("property") || !t["property"].is_string()) return fail(where + ".property", "missing");
      tr.property = t["property"].get<std::string>();
      // A dotted name is accepted as it is, because whether the component and field exist depends
      // on the object. Apply skips those it cannot find.
      const bool known = tr.property == "position" || tr.property == "rotation" || tr.property == "scale" ||
                         tr.property == "active" || tr.property.find('.') != std::string::npos;
      if (!known) return fail(where + ".property", "'" + tr.property + "' is not position, rotation, scale, active or Component.field");
      if (t.contains("step")) {
        if (!t["step"].is_boolean()) return fail(where + ".step", "expected true or false");
        tr.step = t["step"].get<bool>();
      }
      // Applies even if the file says "step": false. Interpolating from 1 at time 0 to 0 at time 2
      // would switch the object off halfway, at 1, instead of at the second key.
      if (tr.property == "active") tr.step = true;
      if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) return fail(where + ".keys", "expected a non-empty list");
      for (std::size_t k = 0; k < t["keys"].size(); ++k) {
        const json& key = t["keys"][k];
        std::string kw = where + ".keys[" + std::to_string(k) + "]";
        if (!key.is_array() || key.size() != 2 || !IsFiniteTime(key[0])) return fail(kw, "expected [time, value]");
        AnimKey ak;
        ak.time = key[0].get<float>();
        if (!Numbers(key[1], ak.value)) return fail(kw, "value must be a number, a bool, or 3 or 4 numbers");
        if (!tr.keys.empty()) {
          // Equal times are allowed, so a track can jump.
          if (ak.time < tr.keys.back().time) return fail(kw, "keys must be in time order");
          // Sample sizes its result by the earlier key and reads the later one at the same
          // indices.
          if (ak.value.size() != tr.keys.back().value.size()) return fail(kw, "all keys of a track must have the same size");
        }
        tr.keys.push_back(std::move(ak));
      }
      if ((tr.property == "position" || tr.property == "rotation" || tr.property == "scale") && tr.keys[0].value.size() != 3)
        return fail(where, tr.property + " keys take 3 numbers");
      end = std::max(end, tr.keys.back().time);
      clip->tracks.push_back(std::move(tr));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return fail("events", "expected a list");
    for (std::size_t i = 0; i < j["events"].size(); ++i) {
      const json& e = j["events"][i];
      std::string where = "events[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("time") || !IsFiniteTime(e["time"])) return fail(where + ".time", "missing or negative");
      if (!e.contains("operation") || !e["operation"].is_string()) return fail(where + ".operation", "missing");
      AnimEvent ev;
      ev.time = e["time"].get<float>();
      ev.operation = e["operation"].get<std::string>();
      if (e.contains("argument")) {
        const json& a = e["argument"];
        // Integers are tested first because is_number is true for them too: 2 becomes an int, 2.0
        // a float.
        if (a.is_number_integer()) ev.argument = Value(a.get<int>());
        else if (a.is_number()) ev.argument = Value(a.get<float>());
        else if (a.is_string()) ev.argument = Value(a.get<std::string>());
        else if (a.is_boolean()) ev.argument = Value(a.get<bool>());
        else return fail(where + ".argument", "expected a number, bool or string");
      }
      end = std::max(end, ev.time);
      clip->events.push_back(std::move(ev));
    }
    // Stable, so events at the same time fire in the order of the file.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  clip->length = end;
  if (j.contains("length")) {
    if (!IsFiniteTime(j["length"])) return fail("length", "expected seconds");
    // A given length can only extend the clip. If the last key is at 1.5, a length of 2 holds the
    // final pose for half a second, while 1 still gives 1.5.
    clip->length = std::max(end, j["length"].get<float>());
  }
  return clip;
}

std::shared_ptr<AnimationClip> ReadClipFile(const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (!ReadTextFile(file, text, error)) return nullptr;
  return ReadClip(text, file.string(), error);
}

}  // namespace ks

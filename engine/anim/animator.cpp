/*
 * Plays animation clips on an object, either a single clip or the clip of a controller's current
 * state, and builds those controllers from JSON. Update takes the transitions that are due,
 * advances the clock and hands the stretch of time just passed to Evaluate, which poses the object
 * through Apply and then fires the events inside that stretch. Changes of state go through Enter,
 * which resets the clock and evaluates time 0 at once. An event handler may call back into Play,
 * so Evaluate compares the state after firing and stops when it has changed.
 */
#include "engine/anim/animator.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/file.h"
#include "engine/core/log.h"

namespace ks {

const AnimatorState* AnimatorController::Find(const std::string& name) const {
  // The result points into `states`, so it holds only until that vector changes. ReadController
  // uses it just as a yes or no while it is still adding states.
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

std::shared_ptr<AnimatorController> ReadController(std::string_view text, const std::string& file, AssetStore& assets,
                                                   std::string& error) {
  using json = nlohmann::json;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which becomes an
  // ordinary error below.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  auto fail = [&](const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return nullptr;
  };
  if (j.is_discarded() || !j.is_object()) return fail("(top)", "not a JSON object");
  auto c = std::make_shared<AnimatorController>();
  if (j.contains("parameters")) {
    if (!j["parameters"].is_array()) return fail("parameters", "expected a list of names");
    for (auto& p : j["parameters"]) {
      if (!p.is_string()) return fail("parameters", "expected a list of names");
      c->parameters.push_back(p.get<std::string>());
    }
  }
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) return fail("states", "expected a non-empty list");
  for (std::size_t i = 0; i < j["states"].size(); ++i) {
    const json& s = j["states"][i];
    std::string where = "states[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail(where + ".name", "missing");
    AnimatorState st;
    st.name = s["name"].get<std::string>();
    // Transitions and Play look states up by name, so names must be unique. Find sees only the
    // states added so far, so the second use is the one reported.
    if (c->Find(st.name)) return fail(where + ".name", "'" + st.name + "' appears twice");
    if (s.contains("clip")) {
      if (!s["clip"].is_string()) return fail(where + ".clip", "expected a clip name");
      std::string err;
      st.clip = assets.Get<AnimationClip>(s["clip"].get<std::string>(), &err);
      if (!st.clip) return fail(where + ".clip", err);
    }
    if (s.contains("speed")) {
      if (!s["speed"].is_number()) return fail(where + ".speed", "expected a number");
      st.speed = s["speed"].get<float>();
    }
    c->states.push_back(std::move(st));
  }
  // The list was checked to be non-empty, so there is a first state to fall back on.
  c->defaultState = c->states[0].name;
  if (j.contains("default")) {
    if (!j["default"].is_string() || !c->Find(j["default"].get<std::string>())) return fail("default", "not one of the states");
    c->defaultState = j["default"].get<std::string>();
  }
  // Read after all the states, so a transition can name a state from anywhere in the list.
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return fail("transitions", "expected a list");
    for (std::size_t i = 0; i < j["transitions"].size(); ++i) {
      const json& t = j["transitions"][i];
      std::string where = "transitions[" + std::to_string(i) + "]";
      if (!t.is_object()) return fail(where, "expected an object");
      AnimatorTransition tr;
      tr.from = t.value("from", "any");
      if (!t.contains("to") || !t["to"].is_string() || !c->Find(t["to"].get<std::string>()))
        return fail(where + ".to", "not one of the states");
      tr.to = t["to"].get<std::string>();
      if (tr.from != "any" && !c->Find(tr.from)) return fail(where + ".from", "not one of the states");
      if (t.contains("when")) {
        if (!t["when"].is_object()) return fail(where + ".when", "expected {\"Param\": true}");
        for (auto& [p, v] : t["when"].items()) {
          if (!v.is_boolean()) return fail(where + ".when." + p, "expected true or false");
          // Using a parameter in a condition also declares it, so the "parameters" list may be
          // partial or absent.
          if (std::find(c->parameters.begin(), c->parameters.end(), p) == c->parameters.end()) c->parameters.push_back(p);
          tr.conditions.emplace_back(p, v.get<bool>());
        }
      }
      if (t.contains("afterEnd")) {
        if (!t["afterEnd"].is_boolean()) return fail(where + ".afterEnd", "expected true or false");
        tr.afterEnd = t["afterEnd"].get<bool>();
      }
      c->transitions.push_back(std::move(tr));
    }
  }
  return c;
}

void Animator::SetBool(const std::string& name, bool value) { params_[name] = value; }

bool Animator::GetBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

const AnimationClip* Animator::CurrentClip() const {
  // A controller takes over completely: `clip` is ignored even when the current state has no clip
  // of its own.
  if (controller) {
    const AnimatorState* s = controller->Find(state_);
    return s ? s->clip.get() : nullptr;
  }
  return clip.get();
}

bool Animator::finished() const {
  const AnimationClip* c = CurrentClip();
  // Having no clip counts as finished, so an afterEnd transition can leave an empty state at once.
  // A looping clip never finishes, so afterEnd holds its transition back.
  return !c || (!c->loop && time_ >= c->length);
}

void Animator::Play(const std::string& state) {
  // An unknown name leaves the current state playing. Naming the current state restarts it, and
  // without a controller any name is accepted.
  if (controller && !controller->Find(state)) {
    Log::Warning("Animator on ", object().Path(), ": no state '", state, "'");
    return;
  }
  Enter(state);
}

void Animator::Enter(const std::string& state) {
  state_ = state;
  time_ = 0;
  entered_ = true;
  // Evaluate leaves out the start of its range, so starting from 0 would miss events at time 0.
  // The state and clock are set first because a handler may enter another state from inside this
  // call.
  Evaluate(-1, 0);  // the pose and events at time 0
}

void Animator::OnEnable() {
  if (!playOnEnable) return;
  Enter(controller ? controller->defaultState : std::string());
  // Parameters may have been set already, so a transition that is due is taken now instead of
  // showing the default state for a frame.
  Transitions();
}

void Animator::Transitions() {
  if (!controller) return;
  // At most a few hops in one frame, so two states that point at each other cannot spin.
  for (int hop = 0; hop < 4; ++hop) {
    const AnimatorTransition* take = nullptr;
    for (const auto& t : controller->transitions) {
      // Without this, an "any" transition whose conditions stay true would re-enter its own target
      // on every hop and keep resetting the clock.
      if (t.to == state_ && t.from == "any") continue;
      if (t.from != "any" && t.from != state_) continue;
      bool ok = !t.afterEnd || finished();
      for (const auto& [p, v] : t.conditions) ok = ok && GetBool(p) == v;
      if (ok) {
        // The first match wins, so the order in the file is the priority.
        take = &t;
        break;
      }
    }
    if (!take) return;
    Enter(take->to);
  }
}

void Animator::Update() {
  if (!entered_) Enter(controller ? controller->defaultState : std::string());
  Transitions();
  const AnimationClip* c = CurrentClip();
  if (!c) return;
  float stateSpeed = 1;
  if (controller)
    if (const AnimatorState* s = controller->Find(state_)) stateSpeed = s->speed;
  const float dt = engine().time().deltaTime() * speed * stateSpeed;
  // Stopped game time or a speed of zero or less holds the pose and fires nothing; clips do not
  // run backwards.
  if (dt <= 0) return;
  const float from = time_;
  time_ += dt;
  if (!c->loop && time_ > c->length) time_ = c->length;
  // A finished clip ends here each frame. With length 2, a step from 1.9 by 0.3 is clamped to 2
  // and evaluated; the next step stays at 2, so the pose is not written again.
  if (from == time_) return;
  Evaluate(from, time_);
}

void Animator::Evaluate(float from, float to) {
  const AnimationClip* c = CurrentClip();
  if (!c) return;
  // A copy, because a handler that calls Play overwrites state_ during the loops below.
  const std::string stateAtStart = state_;
  float sampleAt = to;
  if (c->loop && c->length > 0 && to > c->length) {
    // Wrap: events to the end of the pass, then from the start of the next.
    std::vector<std::pair<float, float>> spans;
    float f = from;
    float t = to;
    // With length 2, a step from 1.8 to 2.3 gives the spans 1.8 to 2 and 0 to 0.3, and the clock
    // ends at 0.3. A long frame can add several full passes.
    while (t > c->length) {
      spans.push_back({f, c->length});
      // Just below zero, so that an event at time 0 falls inside the new pass.
      f = -1e-6f;
      t -= c->length;
    }
    spans.push_back({f, t});
    // Set before any handler runs; written later, it would undo the reset made by a handler that
    // enters another state.
    time_ = t;
    sampleAt = t;
    for (auto [a, b] : spans) {
      // The pose at the end of the span comes first, so handlers see the object as it stands
      // there.
      Apply(*c, b);
      for (const AnimEvent& e : c->events)
        if (e.time > a && e.time <= b) {
          for (std::size_t i = 0; i < object().componentCount(); ++i) {
            Component* comp = object().componentAt(i);
            if (comp->GetClass().FindOp(e.operation)) comp->CallOperation(e.operation, e.argument);
          }
          if (state_ != stateAtStart || !inWorld()) return;
        }
    }
    return;
  }
  Apply(*c, sampleAt);
  for (const AnimEvent& e : c->events) {
    // The start is excluded and the end included, so an event at 0.5 fires in the step 0.4 to 0.5
    // and not again in 0.5 to 0.6.
    if (!(e.time > from && e.time <= to)) continue;
    bool received = false;
    for (std::size_t i = 0; i < object().componentCount(); ++i) {
      Component* comp = object().componentAt(i);
      if (comp->GetClass().FindOp(e.operation)) {
        received = true;
        comp->CallOperation(e.operation, e.argument);
      }
    }
    if (!received) Log::Warning("animation event '", e.operation, "' on ", object().Path(), " has no receiver");
    // An event may switch the state or remove the object: the rest of this clip is moot.
    if (state_ != stateAtStart || !object().activeInHierarchy()) return;
  }
}

void Animator::Apply(const AnimationClip& c, float t) {
  for (const AnimTrack& tr : c.tracks) {
    Object* target = tr.path.empty() ? &object() : object().Find(tr.path);
    if (!target) continue;
    std::vector<float> v = tr.Sample(t);
    if (v.empty()) continue;
    // ReadClip makes sure that these three properties have 3 numbers in every key, so the indexing
    // needs no check here.
    if (tr.property == "position") target->SetLocalPosition({v[0], v[1], v[2]});
    else if (tr.property == "rotation") target->SetLocalEulerAngles({v[0], v[1], v[2]});
    else if (tr.property == "scale") target->SetLocalScale({v[0], v[1], v[2]});
    else if (tr.property == "active") target->SetActive(v[0] > 0.5f);
    else {
      std::size_t dot = tr.property.rfind('.');
      Component* comp = target->GetComponent(std::string_view(tr.property).substr(0, dot));
      if (!comp) continue;
      const FieldInfo* f = comp->GetClass().FindField(tr.property.substr(dot + 1));
      if (!f) continue;
      // Stays empty when the field's kind is not handled or the number count does not fit, and the
      // field is then left alone.
      Value val;
      switch (f->type.kind) {
        case Kind::Float: val = Value(v[0]); break;
        case Kind::Int: val = Value(int(std::lround(v[0]))); break;
        case Kind::Bool: val = Value(v[0] > 0.5f); break;
        case Kind::Vec3:
          if (v.size() == 3) val = Value(Vec3(v[0], v[1], v[2]));
          break;
        case Kind::Vec4:
          if (v.size() == 4) val = Value(Vec4(v[0], v[1], v[2], v[3]));
          break;
        case Kind::Color: {
          // The current colour fills in what the track does not give: three numbers keep the
          // alpha, one number keeps red, green and blue.
          Color cur;
          const Value now = f->get(static_cast<const void*>(comp));
          if (auto* cc = now.as<Color>()) cur = *cc;
          if (v.size() == 4) val = Value(Color(v[0], v[1], v[2], v[3]));
          else if (v.size() == 3) val = Value(Color(v[0], v[1], v[2], cur.a));
          else if (v.size() == 1) val = Value(Color(cur.r, cur.g, cur.b, v[0]));  // alpha only
          break;
        }
        default: break;
      }
      std::string err;
      if (!val.empty()) f->set(static_cast<void*>(comp), val, err);
    }
  }
}

void Animator::Reflect(ClassBuilder<Animator>& c) {
  c.Field("controller", &Animator::controller)
      .Field("clip", &Animator::clip)
      .Field("playOnEnable", &Animator::playOnEnable)
      .Field("speed", &Animator::speed)
      .Order(100);
}

KS_DEFINE_COMPONENT(Animator)

void InstallAnimationLoaders(Engine& engine, const std::filesystem::path& dataRoot) {
  const std::filesystem::path dir = dataRoot / "assets" / "anim";
  engine.assets().RegisterLoader(AnimationClip::kAssetType, [dir](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    return ReadClipFile(dir / (name + ".clip.json"), error);
  });
  // A controller loads its clips through the same store while it is being read itself, so its
  // loader needs the store as well as the folder.
  AssetStore* store = &engine.assets();
  engine.assets().RegisterLoader(AnimatorController::kAssetType,
                                 [dir, store](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
                                   const auto file = dir / (name + ".controller.json");
                                   std::string text;
                                   if (!ReadTextFile(file, text, error)) return nullptr;
                                   return ReadController(text, file.string(), *store, error);
                                 });
}

}  // namespace ks

// The animator: plays clips on its object and chooses them with bool parameters.
//
// A controller (assets/anim/<name>.controller.json) lists states (a clip each), the default
// state and transitions: from a state (or "any") to another when bool parameters hold given
// values, optionally only after the current clip has ended. While a state plays, its clip is
// sampled every frame in game time (so a paused game holds the pose and slow motion slows
// it), and each event whose time is passed fires once per pass.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/engine.h"

namespace ks {

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1;
};

struct AnimatorTransition {
  std::string from;  // a state name or "any"
  std::string to;
  std::vector<std::pair<std::string, bool>> conditions;
  bool afterEnd = false;  // only once the current clip has played to its end
};

class AnimatorController final : public Asset {
public:
  static constexpr const char* kAssetType = "AnimatorController";
  const char* assetType() const override { return kAssetType; }
  std::vector<AnimatorState> states;
  std::string defaultState;
  std::vector<AnimatorTransition> transitions;
  std::vector<std::string> parameters;  // bool parameters, all false at start
  const AnimatorState* Find(const std::string& name) const;
};

std::shared_ptr<AnimatorController> ReadController(std::string_view json, const std::string& fileName, AssetStore& assets,
                                                   std::string& error);

class Animator : public Component {
  KS_COMPONENT(Animator, Component)

public:
  std::shared_ptr<AnimatorController> controller;
  // A single clip to play when there is no controller.
  std::shared_ptr<AnimationClip> clip;
  bool playOnEnable = true;
  float speed = 1;

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // Starts a state (or, without a controller, the clip) from its beginning.
  void Play(const std::string& state);
  const std::string& currentState() const { return state_; }
  float stateTime() const { return time_; }
  // True once a non-looping clip has reached its end.
  bool finished() const;

  void OnEnable() override;
  void Update() override;

private:
  const AnimationClip* CurrentClip() const;
  void Enter(const std::string& state);
  void Evaluate(float from, float to);
  void Apply(const AnimationClip& c, float t);
  void Transitions();

  std::map<std::string, bool> params_;
  std::string state_;
  float time_ = 0;
  bool entered_ = false;
};

// Registers the clip and controller loaders (assets/anim/) with an engine's asset store.
void InstallAnimationLoaders(Engine& engine, const std::filesystem::path& dataRoot);

}  // namespace ks

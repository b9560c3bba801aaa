// Animation clips: keyframed tracks and events, read from JSON (assets/anim/<name>.clip.json).
//
// A track animates one property of the animator's object or of an object below it:
//   "position", "rotation" (Euler degrees), "scale", "active", or "Component.field" for any
//   reflected float, int, bool, vector or colour field (an image's fillAmount and color, a
//   text's color, a light's intensity ...). Floats, vectors and colours are interpolated
//   linearly between keys; bools, ints and "active" hold the last key.
// An event calls an operation by name on every component of the animator's object that
// declares it, like a scene binding would, with an optional int, float, string or object
// argument.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/value.h"

namespace ks {

struct AnimKey {
  float time = 0;
  std::vector<float> value;  // 1 (number, bool as 0/1), 3 (vector) or 4 (colour) numbers
};

struct AnimTrack {
  std::string path;      // child path below the animator's object; empty for the object itself
  std::string property;  // "position", "rotation", "scale", "active" or "Component.field"
  bool step = false;     // hold each key instead of interpolating
  std::vector<AnimKey> keys;  // sorted by time
  std::vector<float> Sample(float t) const;
};

struct AnimEvent {
  float time = 0;
  std::string operation;
  Value argument;  // empty, int, float or string
};

class AnimationClip final : public Asset {
public:
  static constexpr const char* kAssetType = "AnimationClip";
  const char* assetType() const override { return kAssetType; }

  float length = 0;  // seconds; at least the last key or event
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // sorted by time
};

// Reads a clip from JSON text; null with `error` naming the place on failure.
std::shared_ptr<AnimationClip> ReadClip(std::string_view json, const std::string& fileName, std::string& error);
std::shared_ptr<AnimationClip> ReadClipFile(const std::filesystem::path& file, std::string& error);

}  // namespace ks

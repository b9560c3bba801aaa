// A decoded sound: mono or stereo float samples at the rate they were made at. Clips are
// immutable once built and shared between the asset store, sources and the mixer, so the audio
// thread can read them without locks. The mixer resamples on the fly, so a clip keeps its own
// rate.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace ks {

class AudioClip;

// A clip or the reason there is none; the reason names the file or clip.
struct ClipResult {
  std::shared_ptr<AudioClip> clip;
  std::string error;
  explicit operator bool() const { return clip != nullptr; }
};

class AudioClip final : public Asset {
public:
  static constexpr const char* kAssetType = "AudioClip";
  const char* assetType() const override { return kAssetType; }

  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 384000;

  // `interleaved` holds frames of `channels` (1 or 2) samples, nominally in -1..1. Rejects
  // bad channel counts or rates, a partial last frame, no frames and non-finite samples.
  static ClipResult FromSamples(std::string name, std::vector<float> interleaved, int channels, int sampleRate);

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  std::size_t frameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  double duration() const { return static_cast<double>(frameCount()) / sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }

  // Use FromSamples; public only for make_shared.
  AudioClip(std::vector<float> interleaved, int channels, int sampleRate);

private:
  std::vector<float> samples_;
  int channels_;
  int sampleRate_;
};

}  // namespace ks

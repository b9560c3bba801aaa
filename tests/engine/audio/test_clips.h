// Clips and capture helpers for the mixer tests: constant and ramp signals whose mixed values
// can be predicted exactly.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"

namespace ks::audio_test {

inline std::shared_ptr<const AudioClip> Constant(float value, std::size_t frames, int rate = 48000) {
  ClipResult r = AudioClip::FromSamples("constant", std::vector<float>(frames, value), 1, rate);
  EXPECT_TRUE(r) << r.error;
  return r.clip;
}

// Sample i is i * slope: the step between output frames shows the playback rate.
inline std::shared_ptr<const AudioClip> Ramp(std::size_t frames, float slope, int rate = 48000) {
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) * slope;
  ClipResult r = AudioClip::FromSamples("ramp", std::move(s), 1, rate);
  EXPECT_TRUE(r) << r.error;
  return r.clip;
}

// The left channel of interleaved stereo.
inline std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> out(stereo.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i];
  return out;
}

}  // namespace ks::audio_test

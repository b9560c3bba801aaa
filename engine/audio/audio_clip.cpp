/*
 * Builds audio clips from decoded samples, letting through only data that the mixer can play
 * without checks of its own. The tests run in order and the first failure returns its reason with
 * a null clip.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

#include "engine/core/log.h"

namespace ks {

AudioClip::AudioClip(std::vector<float> interleaved, int channels, int sampleRate)
    : samples_(std::move(interleaved)), channels_(channels), sampleRate_(sampleRate) {}

ClipResult AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels, int sampleRate) {
  ClipResult r;
  if (channels != 1 && channels != 2) {
    r.error = Cat(name, ": ", channels, " channels (only mono and stereo are supported)");
    return r;
  }
  if (sampleRate < kMinRate || sampleRate > kMaxRate) {
    r.error = Cat(name, ": sample rate ", sampleRate, " Hz outside ", kMinRate, "..", kMaxRate);
    return r;
  }
  // Needs its own test, because 0 samples would pass the whole-frame test below.
  if (interleaved.empty()) {
    r.error = Cat(name, ": no sample frames");
    return r;
  }
  // Five samples in stereo leave a remainder of 1, half a frame, and are refused.
  if (interleaved.size() % static_cast<std::size_t>(channels) != 0) {
    r.error = Cat(name, ": ", interleaved.size(), " samples do not make whole ", channels, "-channel frames");
    return r;
  }
  for (std::size_t i = 0; i < interleaved.size(); ++i) {
    // A NaN added to a mix makes the sum NaN, drowning out the other sounds.
    if (!std::isfinite(interleaved[i])) {
      r.error = Cat(name, ": sample ", i, " is not a finite number");
      return r;
    }
  }
  auto clip = std::make_shared<AudioClip>(std::move(interleaved), channels, sampleRate);
  clip->SetName(std::move(name));
  r.clip = std::move(clip);
  return r;
}

}  // namespace ks

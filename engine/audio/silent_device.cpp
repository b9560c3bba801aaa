#include "engine/audio/silent_device.h"

#include <cmath>

#include "engine/core/log.h"

namespace ks {

SilentAudioDevice::SilentAudioDevice(Mixer& mixer, int sampleRate) : mixer_(mixer), rate_(sampleRate) {
  mixer_.SetSampleRate(sampleRate);
  rate_ = mixer_.sampleRate();  // the mixer refuses rates it cannot use
}

void SilentAudioDevice::Advance(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    Log::Warning("audio: silent device asked to advance ", seconds, " s; ignored");
    return;
  }
  // The small allowance stops 1/60 s steps at 44100 Hz (735 frames each) from losing a frame
  // to rounding.
  const double want = carry_ + seconds * rate_;
  const double whole = std::floor(want + 1e-6);
  carry_ = std::max(0.0, want - whole);
  AdvanceFrames(static_cast<std::size_t>(whole));
}

void SilentAudioDevice::AdvanceFrames(std::size_t frames) {
  if (frames == 0) return;
  frames_ += frames;
  if (!capture_) {
    mixer_.Advance(frames);
    return;
  }
  const std::size_t at = captured_.size();
  captured_.resize(at + frames * Mixer::kChannels);
  mixer_.Render(captured_.data() + at, frames);
}

std::vector<float> SilentAudioDevice::TakeCaptured() {
  std::vector<float> out;
  out.swap(captured_);
  return out;
}

}  // namespace ks

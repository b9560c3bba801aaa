// A device without hardware: it pulls exactly as many frames through the mixer as the time it
// is given (carrying fractions of a frame over, so 60 steps of 1/60 s are one second to the
// frame). Without capture it only moves time on, which is cheap; with capture it really mixes
// and keeps the samples for tests to read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_device.h"

namespace ks {

class SilentAudioDevice final : public AudioDevice {
public:
  explicit SilentAudioDevice(Mixer& mixer, int sampleRate = Mixer::kDefaultRate);

  const char* kind() const override { return "silent"; }
  int sampleRate() const override { return rate_; }
  // Negative or non-finite times are refused with a log line.
  void Advance(double seconds) override;
  void AdvanceFrames(std::size_t frames);

  // Mixing into memory: interleaved stereo floats, appended on every Advance.
  void SetCapture(bool on) { capture_ = on; }
  bool capturing() const { return capture_; }
  std::vector<float> TakeCaptured();
  std::uint64_t framesAdvanced() const { return frames_; }

private:
  Mixer& mixer_;
  int rate_;
  double carry_ = 0;  // fraction of a frame not yet pulled
  bool capture_ = false;
  std::vector<float> captured_;
  std::uint64_t frames_ = 0;
};

}  // namespace ks

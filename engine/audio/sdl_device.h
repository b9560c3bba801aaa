// SDL2's audio device: a callback on SDL's audio thread renders the mixer straight into the
// device buffer, in float or 16-bit stereo at the rate the hardware grants. SDL types stay in
// the .cpp so the rest of the engine need not see SDL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace ks {

class SdlAudioDevice final : public AudioDevice {
public:
  // Null with `error` set when SDL cannot give an output device (no driver, no hardware).
  static std::unique_ptr<SdlAudioDevice> Open(Mixer& mixer, const AudioDeviceOptions& options, std::string* error);
  // Closes the device; SDL waits for a running callback, so the mixer is never touched after.
  ~SdlAudioDevice() override;

  const char* kind() const override { return "sdl"; }
  int sampleRate() const override { return rate_; }
  void Advance(double) override {}
  const std::string& driver() const { return driver_; }
  int bufferFrames() const { return bufferFrames_; }
  bool floatOutput() const { return float_; }

private:
  SdlAudioDevice() = default;
  std::uint32_t device_ = 0;
  int rate_ = 0;
  int bufferFrames_ = 0;
  bool float_ = true;
  std::string driver_;
};

}  // namespace ks

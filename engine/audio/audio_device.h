// Where the mixer's output goes. A hardware device pulls the mix on its own thread; the silent
// device pulls it when told how much time has passed, so headless runs keep audio time (a clip
// that ends turns IsPlaying false) without any hardware. OpenAudioDevice picks SDL's device and
// falls back to silence with one log line, so a machine without sound still plays the game.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/mixer.h"

namespace ks {

struct AudioDeviceOptions {
  int sampleRate = 48000;    // asked for; the hardware may grant another rate
  int bufferFrames = 1024;   // per callback: latency against the risk of underruns
  bool floatOutput = true;   // false: 16-bit samples to the device
  bool silent = false;       // skip the hardware (headless runs)
};

class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  virtual const char* kind() const = 0;  // "sdl" or "silent"
  virtual int sampleRate() const = 0;
  // Silent device: mixes `seconds` of audio now. Hardware devices pull by themselves and
  // ignore it, so the frame loop can call it either way.
  virtual void Advance(double seconds) = 0;
};

// The device must be destroyed before the mixer.
std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, const AudioDeviceOptions& options = {});

}  // namespace ks

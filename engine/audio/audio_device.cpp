/*
 * Chooses where the mix goes: the silent device when asked for, otherwise SDL's, with the silent
 * one again as the fallback. The caller gets a device in each case, and the device refers to the
 * mixer passed in.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/sdl_device.h"
#include "engine/audio/silent_device.h"
#include "engine/core/log.h"

namespace ks {

std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, const AudioDeviceOptions& options) {
  if (options.silent) return std::make_unique<SilentAudioDevice>(mixer, options.sampleRate);
  std::string error;
  if (auto device = SdlAudioDevice::Open(mixer, options, &error)) {
    Log::Info("audio: ", device->driver(), " output at ", device->sampleRate(), " Hz, ", device->bufferFrames(),
              " frames per buffer");
    return device;
  }
  Log::Warning("audio: ", error, "; playing silently");
  return std::make_unique<SilentAudioDevice>(mixer, options.sampleRate);
}

}  // namespace ks

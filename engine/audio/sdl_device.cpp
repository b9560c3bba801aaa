#include "engine/audio/sdl_device.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace ks {
namespace {

// SDL's callbacks: the mixer writes the whole buffer, silence included.
void RenderFloat(void* mixer, Uint8* stream, int bytes) {
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * Mixer::kChannels);
  static_cast<Mixer*>(mixer)->Render(reinterpret_cast<float*>(stream), frames);
}

void RenderS16(void* mixer, Uint8* stream, int bytes) {
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * Mixer::kChannels);
  static_cast<Mixer*>(mixer)->Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Mixer& mixer, const AudioDeviceOptions& options, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<SdlAudioDevice> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (options.sampleRate < 8000 || options.sampleRate > 192000) {
    return fail(Cat("sample rate ", options.sampleRate, " Hz outside 8000..192000"));
  }
  if (!PowerOfTwo(options.bufferFrames) || options.bufferFrames < 128 || options.bufferFrames > 16384) {
    return fail(Cat("buffer of ", options.bufferFrames, " frames is not a power of two in 128..16384"));
  }
  // Counted by SDL, so the window's own SDL_Init and this do not fight.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(Cat("SDL audio init failed: ", SDL_GetError()));

  SDL_AudioSpec want{};
  want.freq = options.sampleRate;
  want.format = options.floatOutput ? AUDIO_F32SYS : AUDIO_S16SYS;
  want.channels = Mixer::kChannels;
  want.samples = static_cast<Uint16>(options.bufferFrames);
  want.callback = options.floatOutput ? RenderFloat : RenderS16;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // Only the rate may differ from what we ask: SDL converts format and channels itself, so the
  // callback always gets the layout it was written for.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    std::string why = Cat("no audio output device: ", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }

  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  device->device_ = id;
  device->rate_ = have.freq;
  device->bufferFrames_ = have.samples;
  device->float_ = options.floatOutput;
  const char* driver = SDL_GetCurrentAudioDriver();
  device->driver_ = driver ? driver : "unknown";
  mixer.SetSampleRate(have.freq);  // before the first callback: the device starts paused
  SDL_PauseAudioDevice(id, 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace ks

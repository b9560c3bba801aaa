// The scene side of audio: an AudioSystem module that owns the mixer and the output device
// and follows the engine's listener volume, and the AudioSource component that plays clips
// through it. Without an AudioSystem in the engine (tools, some tests) sources stay silent
// and report nothing playing.
#pragma once
#include <filesystem>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"

namespace ks {

class AudioSystem final : public EngineModule {
public:
  // silent: keep audio time without hardware (headless runs).
  explicit AudioSystem(bool silent);
  ~AudioSystem() override;
  Mixer& mixer() { return mixer_; }
  AudioDevice& device() { return *device_; }
  void OnFrameEnd(Engine& engine) override;

private:
  Mixer mixer_;
  std::unique_ptr<AudioDevice> device_;  // destroyed before the mixer
};

class AudioSource : public Component {
  KS_COMPONENT(AudioSource, Component)

public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;
  float pitch = 1;
  bool mute = false;

  void Play();
  void Stop();
  bool isPlaying() const;
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
  void SetClip(std::shared_ptr<AudioClip> c) { clip = std::move(c); }
  void SetVolume(float v) { volume = v; }
  void SetPitch(float p) { pitch = p; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

private:
  Mixer* mixer() const;
  void Sync();
  SourceId id_{};
  bool hasId_ = false;
  const AudioClip* syncedClip_ = nullptr;
};

// Loads clips by name from assets/sounds/<name>.wav.
void InstallAudioLoaders(Engine& engine, const std::filesystem::path& dataRoot);

}  // namespace ks

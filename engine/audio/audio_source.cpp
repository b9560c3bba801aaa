/*
 * Connects scene objects to the mixer. An AudioSource holds plain fields that game code and
 * reflection may change freely; Sync copies them to a mixer source each update and again before a
 * sound starts. AudioSystem passes on the listener volume and moves audio time at the end of the
 * frame.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/clip_loader.h"

namespace ks {

AudioSystem::AudioSystem(bool silent) {
  AudioDeviceOptions o;
  o.silent = silent;
  device_ = OpenAudioDevice(mixer_, o);
}

AudioSystem::~AudioSystem() { device_.reset(); }

void AudioSystem::OnFrameEnd(Engine& engine) {
  mixer_.SetListenerVolume(engine.settings().listenerVolume);
  // Unscaled time, so slowing or stopping game time does not slow a silent device's audio.
  device_->Advance(engine.time().unscaledDeltaTime());
}

Mixer* AudioSource::mixer() const {
  if (!inWorld()) return nullptr;
  AudioSystem* a = object().engine()->module<AudioSystem>();
  return a ? &a->mixer() : nullptr;
}

void AudioSource::Awake() {
  // Without a mixer hasId_ stays false, and the other methods then do nothing.
  if (Mixer* m = mixer()) {
    id_ = m->CreateSource();
    hasId_ = true;
  }
}

void AudioSource::Sync() {
  Mixer* m = mixer();
  if (!m || !hasId_) return;
  // Comparing raw pointers works because the mixer source shares ownership of the synced clip, so
  // its address cannot be reused meanwhile.
  if (syncedClip_ != clip.get()) {
    m->SetClip(id_, clip);
    syncedClip_ = clip.get();
  }
  m->SetLoop(id_, loop);
  m->SetVolume(id_, mute ? 0.0f : volume);
  // The mixer refuses such a pitch with a warning, which would otherwise be logged on each update.
  if (pitch > 0) m->SetPitch(id_, pitch);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  if (Mixer* m = mixer(); m && hasId_) m->Stop(id_);
}

void AudioSource::OnDestroy() {
  if (Mixer* m = mixer(); m && hasId_) m->DestroySource(id_);
  hasId_ = false;
}

void AudioSource::Update() { Sync(); }

void AudioSource::Play() {
  Sync();
  if (Mixer* m = mixer(); m && hasId_ && clip) m->Play(id_);
}

void AudioSource::Stop() {
  if (Mixer* m = mixer(); m && hasId_) m->Stop(id_);
}

bool AudioSource::isPlaying() const {
  Mixer* m = mixer();
  return m && hasId_ && m->IsPlaying(id_);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  // Sends volume and pitch set earlier in this frame, so the sound starts with them.
  Sync();
  if (Mixer* m = mixer(); m && hasId_ && oneShot) m->PlayOneShot(id_, std::move(oneShot), volumeScale);
}

void AudioSource::Reflect(ClassBuilder<AudioSource>& c) {
  c.Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("mute", &AudioSource::mute)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}
KS_DEFINE_COMPONENT(AudioSource)

void InstallAudioLoaders(Engine& engine, const std::filesystem::path& dataRoot) {
  RegisterAudioClipLoader(engine.assets(), (dataRoot / "assets" / "sounds").string());
}

}  // namespace ks

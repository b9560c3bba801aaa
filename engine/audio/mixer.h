// The software mixer: sources that each play one clip (looping or not) plus any number of
// overlapping one-shots, at a volume and a pitch (playback rate) of their own, summed in float
// under one listener volume and a soft limiter. It knows nothing of scene objects; a component
// owns a SourceId and forwards to it.
//
// Threads: every public call may come from the game thread while a device pulls Render from its
// own audio thread. One short mutex guards the state; Render and Advance never allocate, never
// free (clips are released on the calling thread only) and never block on I/O.
//
// Smoothness: volume and pitch glide to the value last set (time constants below) so an engine
// sound can follow the engine's speed every frame without zipper noise; a source that is not
// sounding takes new values at once. Stop, restart, clip changes and destruction fade the cut
// voice over kStopFadeSeconds instead of clicking.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace ks {

struct SourceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: no source
  explicit operator bool() const { return generation != 0; }
  bool operator==(const SourceId&) const = default;
};

class Mixer {
public:
  static constexpr int kDefaultRate = 48000;
  static constexpr int kChannels = 2;  // output is always interleaved stereo
  // One-shots and fading tails that can sound at once; beyond it the oldest one-shot is cut.
  static constexpr std::size_t kMaxVoices = 64;
  static constexpr double kStopFadeSeconds = 0.005;
  static constexpr double kVolumeGlideSeconds = 0.010;  // time constant of volume changes
  static constexpr double kPitchGlideSeconds = 0.040;   // time constant of pitch changes
  static constexpr float kMinPitch = 1.0f / 64;         // finite pitches above 0 are held to this range
  static constexpr float kMaxPitch = 16.0f;

  explicit Mixer(int sampleRate = kDefaultRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // The output rate; devices set it to what the hardware granted. Clips at any rate are
  // resampled on the fly.
  int sampleRate() const;
  void SetSampleRate(int rate);

  // ---- sources. Changing a destroyed or unknown source logs a warning and does nothing;
  // asking about one returns the defaults.
  SourceId CreateSource();
  void DestroySource(SourceId id);  // fades out everything it was playing
  bool IsValid(SourceId id) const;

  // A new clip stops the source's current clip (its one-shots play on). Null clears it.
  void SetClip(SourceId id, std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> Clip(SourceId id) const;
  void SetLoop(SourceId id, bool loop);
  bool Loop(SourceId id) const;
  // 0..1, clamped; applies to the clip and the one-shots. Non-finite values are refused.
  void SetVolume(SourceId id, float volume);
  float Volume(SourceId id) const;
  // Playback rate: 2 plays an octave up in half the time. Must be above 0; clamped to
  // kMinPitch..kMaxPitch. Applies to the clip and the one-shots.
  void SetPitch(SourceId id, float pitch);
  float Pitch(SourceId id) const;

  // Plays the source's clip from its start (restarting it if it was playing). No clip: nothing.
  void Play(SourceId id);
  // Stops the clip and every one-shot of this source.
  void Stop(SourceId id);
  // True while the source's clip or any of its one-shots is sounding (also while paused).
  bool IsPlaying(SourceId id) const;
  // Seconds into the source's clip; 0 when it is not playing.
  double PlaybackTime(SourceId id) const;
  // Plays `clip` once on top of whatever the source plays, without replacing its clip.
  // `volumeScale` (0..1, clamped) multiplies the source's volume.
  void PlayOneShot(SourceId id, std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  // ---- everything
  // Pausing freezes every voice where it is (after a short fade); resuming carries on.
  void PauseAll();
  void ResumeAll();
  bool IsPaused() const;
  // 0 mutes everything, 0..1 scales. Values above 1 are kept (ListenerVolume returns them) but
  // play as 1: amplifying a mix that already peaks near full scale would only distort it.
  // Negative or non-finite values are refused.
  void SetListenerVolume(float volume);
  float ListenerVolume() const;

  // ---- the device side (audio thread, or the game thread for a headless device)
  // Mixes `frames` interleaved stereo frames into `out` (overwriting it).
  void Render(float* out, std::size_t frames);
  void Render(std::int16_t* out, std::size_t frames);
  // Moves every voice on by `frames` as Render would, without producing samples, so time keeps
  // running cheaply when nobody listens.
  void Advance(std::size_t frames);

  struct Stats {
    std::size_t sources = 0;
    std::size_t voices = 0;          // clips, one-shots and fading tails sounding now
    std::uint64_t framesPulled = 0;  // by Render and Advance since construction
    std::uint64_t voicesStolen = 0;  // one-shots cut because kMaxVoices were sounding
  };
  Stats stats() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ks

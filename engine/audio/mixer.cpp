/*
 * Mixes sources and their one-shots into stereo output, or moves their time on without producing
 * sound. Game calls set targets and start or cut playheads; Render and Advance then work through
 * blocks in which gains and pitches glide towards those targets. A source has one main playhead,
 * while one-shots and the fading remains of cut sounds share a fixed pool of voices. One mutex
 * guards all of it, so a game call takes effect between two render requests and not in the middle
 * of one.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/audio/soft_clip.h"
#include "engine/audio/voice.h"
#include "engine/core/log.h"

namespace ks {
namespace {

// Render works in blocks of this many frames so its scratch buffers are fixed arrays.
constexpr std::size_t kBlock = 256;

struct Source {
  std::uint32_t generation = 1;
  bool alive = false;
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  float volume = 1;  // targets set by the game
  float pitch = 1;
  float gainNow = 1;  // where the glides are
  float pitchNow = 1;
  Playhead main;
  std::size_t oneShots = 0;  // one-shots of this source still sounding
  // This block's gain and pitch, shared by the clip and the one-shots (see Glide).
  bool gainGliding = false, pitchGliding = false;
  double pitchSum = 0;  // sum of the block's pitch, for keeping time without mixing
  std::array<float, kBlock> gainRamp{};
  std::array<float, kBlock> pitchRamp{};

  bool Sounding() const { return main.active || oneShots > 0; }
  // Hands the mixing code either a ramp with a value per frame or a single constant. It holds for
  // the current block only after Glide has run for this source.
  BlockRamp GainBlock() const { return gainGliding ? BlockRamp{gainRamp.data(), 0} : BlockRamp{nullptr, volume}; }
  BlockRamp PitchBlock() const { return pitchGliding ? BlockRamp{pitchRamp.data(), 0} : BlockRamp{nullptr, pitch}; }
};

struct Voice {
  enum class Kind : std::uint8_t { Free, OneShot, Tail };
  Kind kind = Kind::Free;
  // Holds the clip while the voice sounds. A voice that ends on the audio thread keeps it until
  // the game thread reuses or sweeps the slot, so the audio thread never frees memory.
  std::shared_ptr<const AudioClip> clipRef;
  Playhead head;
  // An index rather than a pointer, because the source vector moves its elements when it grows.
  std::uint32_t owner = 0;  // source slot of a one-shot
  float scale = 1;          // one-shot: volume scale; tail: the gain it was cut at
  bool loop = false;        // tail: whether the cut clip was looping
  double step = 1;          // tail: clip frames per output frame when it was cut
  std::size_t fadeLeft = 0, fadeTotal = 0;
  std::uint64_t seq = 0;    // start order, for stealing the oldest
};

// The share of the remaining distance covered per frame, for a glide with this time constant. With
// 0.01 s at 1000 Hz it is 1 - exp(-0.1), about 0.095, and after 10 frames about 37% of the
// distance is left.
float GlideCoefficient(double seconds, int rate) {
  return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

}  // namespace

// These methods do not lock. The public Mixer methods take mu once and then call them; locking
// again in here would deadlock, as std::mutex is not recursive.
struct Mixer::State {
  mutable std::mutex mu;
  int rate = kDefaultRate;
  float volumeGlide = 0, pitchGlide = 0;
  std::size_t fadeFrames = 1;

  std::vector<Source> sources;
  std::vector<std::uint32_t> freeSlots;
  std::array<Voice, kMaxVoices> voices;
  std::uint64_t nextSeq = 1;

  float listenerSet = 1;  // as the game set it
  float listenerTarget = 1, listenerNow = 1;
  bool paused = false;
  float pauseFade = 1;  // 1 playing, 0 frozen

  std::uint64_t framesPulled = 0;
  std::uint64_t voicesStolen = 0;
  bool reportedSteal = false;

  std::array<float, kBlock> mixL{}, mixR{};

  void SetRate(int r) {
    rate = r;
    volumeGlide = GlideCoefficient(kVolumeGlideSeconds, r);
    pitchGlide = GlideCoefficient(kPitchGlideSeconds, r);
    // At least one frame, because the fade length is used as a divisor.
    fadeFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kStopFadeSeconds * r)));
  }

  // The generation tells a reused slot from its former owner: once slot 3 is destroyed and handed
  // out again, an old id for slot 3 finds nothing. Generation 0 never matches.
  Source* Find(SourceId id) {
    if (id.generation == 0 || id.slot >= sources.size()) return nullptr;
    Source& s = sources[id.slot];
    return s.alive && s.generation == id.generation ? &s : nullptr;
  }
  const Source* Find(SourceId id) const { return const_cast<State*>(this)->Find(id); }

  Source* FindForChange(SourceId id, const char* what) {
    Source* s = Find(id);
    if (!s) Log::Warning("audio: ", what, " on a destroyed or unknown source (slot ", id.slot, ")");
    return s;
  }

  bool AnythingSounding() const {
    for (const Source& s : sources) {
      if (s.alive && s.Sounding()) return true;
    }
    for (const Voice& v : voices) {
      if (v.kind != Voice::Kind::Free) return true;
    }
    return false;
  }

  // A free slot, else a fading tail, else the oldest one-shot (cut without a fade).
  Voice& TakeVoice() {
    Voice* best = nullptr;
    for (Voice& v : voices) {
      if (v.kind == Voice::Kind::Free) return v;
      if (v.kind == Voice::Kind::Tail && (!best || best->kind != Voice::Kind::Tail || v.seq < best->seq)) best = &v;
      if (v.kind == Voice::Kind::OneShot && (!best || (best->kind == Voice::Kind::OneShot && v.seq < best->seq))) best = &v;
    }
    // The owner's count has to drop along with the voice, or the source would report playing for
    // ever.
    if (best->kind == Voice::Kind::OneShot) {
      --sources[best->owner].oneShots;
      ++voicesStolen;
      if (!reportedSteal) {
        reportedSteal = true;
        Log::Warning("audio: more than ", kMaxVoices, " sounds at once; the oldest one-shots are cut");
      }
    }
    best->kind = Voice::Kind::Free;
    // The slot may still hold the old clip and values, so the caller overwrites it.
    return *best;
  }

  // Hands a playhead that is being cut over to a short fade, so stopping never clicks.
  void FadeOut(const Playhead& head, std::shared_ptr<const AudioClip> clip, bool loop, float gain, float pitch) {
    // An inactive or inaudible playhead has nothing to fade and takes no voice, so it cannot push
    // out another sound.
    if (!head.active || !clip || gain <= 0) return;
    Voice& v = TakeVoice();
    v.kind = Voice::Kind::Tail;
    v.clipRef = std::move(clip);
    v.head = head;
    v.loop = loop;
    v.scale = gain;
    // Frozen at the moment of the cut, since the source may change or be destroyed during the
    // fade. A 24000 Hz clip at pitch 1.5 into 48000 Hz output gives 1.5 * 24000 / 48000 = 0.75
    // clip frames per output frame.
    v.step = pitch * static_cast<double>(head.clip->sampleRate()) / rate;
    v.fadeLeft = v.fadeTotal = fadeFrames;
    v.seq = nextSeq++;
  }

  void StopMain(Source& s) {
    // Uses the gliding values rather than the targets, so the tail carries on at the loudness and
    // speed heard last. The source keeps its clip and can be played again.
    FadeOut(s.main, s.clip, s.loop, s.gainNow, s.pitchNow);
    s.main = Playhead{};
  }

  void StopOneShots(std::uint32_t slot) {
    Source& s = sources[slot];
    for (Voice& v : voices) {
      if (v.kind != Voice::Kind::OneShot || v.owner != slot) continue;
      // Copied out before the slot is cleared. Clearing it first leaves FadeOut at least one free
      // slot, so turning one-shots into tails never steals a voice.
      const Playhead head = v.head;
      const float gain = s.gainNow * v.scale;
      std::shared_ptr<const AudioClip> clip = std::move(v.clipRef);
      v = Voice{};
      FadeOut(head, std::move(clip), false, gain, s.pitchNow);
    }
    s.oneShots = 0;
  }

  // Clips of voices that ended on the audio thread are let go here, on the game thread.
  void Sweep() {
    for (Voice& v : voices) {
      if (v.kind == Voice::Kind::Free) v.clipRef.reset();
    }
  }

  // A glide exists to avoid jumps in a sound being heard. With nothing sounding the values jump,
  // so that the next sound starts at its set volume and pitch instead of sliding there.
  void SnapIfSilent(Source& s) {
    if (s.Sounding()) return;
    s.gainNow = s.volume;
    s.pitchNow = s.pitch;
  }

  // One block of at most kBlock frames. With `mix` false only time moves on.
  void Block(std::size_t n, bool mix) {
    framesPulled += n;
    if (mix) {
      std::fill_n(mixL.begin(), n, 0.0f);
      std::fill_n(mixR.begin(), n, 0.0f);
    }
    // Voices go on playing while the pause fade runs and freeze once it reaches 0. A sound started
    // during the freeze waits at its beginning.
    if (paused && pauseFade <= 0) return;

    // Sources go before voices, because one-shots read the ramps and pitch sum that Glide prepares
    // here. Sounding counts one-shots too, so Glide also runs for a source whose main clip is
    // idle.
    for (Source& s : sources) {
      if (!s.alive || !s.Sounding()) continue;
      Glide(s, n);
      if (s.main.active) {
        // Clip frames per output frame at pitch 1: a 24000 Hz clip into 48000 Hz output gives 0.5.
        const double base = static_cast<double>(s.main.clip->sampleRate()) / rate;
        if (mix) {
          MixPlayhead(s.main, s.loop, base, s.PitchBlock(), s.GainBlock(), 1.0f, mixL.data(), mixR.data(), n);
        } else {
          // The pitch sum stands for the whole block. At base 0.5 and a steady pitch of 1, a block
          // of 256 frames moves the playhead by 128 clip frames.
          SkipPlayhead(s.main, s.loop, base * s.pitchSum);
        }
      }
    }

    for (Voice& v : voices) {
      if (v.kind == Voice::Kind::OneShot) {
        Source& s = sources[v.owner];
        const double base = static_cast<double>(v.head.clip->sampleRate()) / rate;
        if (mix) {
          MixPlayhead(v.head, false, base, s.PitchBlock(), s.GainBlock(), v.scale, mixL.data(), mixR.data(), n);
        } else {
          SkipPlayhead(v.head, false, base * s.pitchSum);
        }
        if (!v.head.active) {
          v.kind = Voice::Kind::Free;
          // Keeps oneShots equal to the number of voices this source owns, which IsPlaying depends
          // on.
          --s.oneShots;
        }
      } else if (v.kind == Voice::Kind::Tail) {
        if (mix) {
          v.fadeLeft = MixTail(v.head, v.loop, v.step, v.scale, v.fadeLeft, v.fadeTotal, mixL.data(), mixR.data(), n);
        } else {
          // A tail moves on no further than its remaining fade: with 100 frames left in a block of
          // 256, it advances by 100 steps and ends.
          SkipPlayhead(v.head, v.loop, v.step * static_cast<double>(std::min(n, v.fadeLeft)));
          v.fadeLeft -= std::min(n, v.fadeLeft);
          if (v.fadeLeft == 0) v.head.active = false;
        }
        if (!v.head.active) v.kind = Voice::Kind::Free;
      }
    }
    Master(n, mix);
  }

  // This block's gain and pitch of a source: constants when they have arrived, else a ramp
  // per frame that the clip and every one-shot of the source share.
  void Glide(Source& s, std::size_t n) {
    s.gainGliding = s.gainNow != s.volume;
    if (s.gainGliding) {
      float g = s.gainNow;
      // The ramp stores the value after the step, so the first frame already moves towards the
      // target.
      for (std::size_t i = 0; i < n; ++i) s.gainRamp[i] = g += (s.volume - g) * volumeGlide;
      // A glide that has come within a float step stays put exactly on its target.
      s.gainNow = std::fabs(s.volume - g) < 1e-6f ? s.volume : g;
    }
    s.pitchGliding = s.pitchNow != s.pitch;
    if (!s.pitchGliding) {
      s.pitchSum = static_cast<double>(s.pitch) * static_cast<double>(n);
    } else {
      float p = s.pitchNow;
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        s.pitchRamp[i] = p += (s.pitch - p) * pitchGlide;
        sum += p;
      }
      s.pitchNow = std::fabs(s.pitch - p) < 1e-6f ? s.pitch : p;
      s.pitchSum = sum;
    }
  }

  // Listener volume glides; pausing ramps linearly to silence, then freezes every voice.
  void Master(std::size_t n, bool mix) {
    const float pauseGoal = paused ? 0.0f : 1.0f;
    // With both values settled, one gain serves the block, and a gain of 1 needs no work.
    if (listenerNow == listenerTarget && pauseFade == pauseGoal) {
      const float g = listenerNow * pauseFade;
      if (mix && g != 1.0f) {
        for (std::size_t i = 0; i < n; ++i) {
          mixL[i] *= g;
          mixR[i] *= g;
        }
      }
      return;
    }
    const float pauseStep = 1.0f / static_cast<float>(fadeFrames);
    float l = listenerNow, f = pauseFade;
    for (std::size_t i = 0; i < n; ++i) {
      l += (listenerTarget - l) * volumeGlide;
      // Linear, unlike the volume glide: with fadeFrames of 4, pausing gives 0.75, 0.5, 0.25, 0.
      // Resuming midway climbs from the value reached so far.
      f = paused ? std::max(0.0f, f - pauseStep) : std::min(1.0f, f + pauseStep);
      if (mix) {
        mixL[i] *= l * f;
        mixR[i] *= l * f;
      }
    }
    listenerNow = std::fabs(listenerTarget - l) < 1e-6f ? listenerTarget : l;
    pauseFade = f;
  }
};

Mixer::Mixer(int sampleRate) : state_(std::make_unique<State>()) { SetSampleRate(sampleRate); }
Mixer::~Mixer() = default;

int Mixer::sampleRate() const {
  std::lock_guard lock(state_->mu);
  return state_->rate;
}

void Mixer::SetSampleRate(int rate) {
  if (rate < AudioClip::kMinRate || rate > AudioClip::kMaxRate) {
    Log::Warning("audio: output rate ", rate, " Hz outside ", AudioClip::kMinRate, "..", AudioClip::kMaxRate, "; using ",
                 kDefaultRate);
    rate = kDefaultRate;
  }
  std::lock_guard lock(state_->mu);
  state_->SetRate(rate);
}

SourceId Mixer::CreateSource() {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  std::uint32_t slot;
  if (!st.freeSlots.empty()) {
    slot = st.freeSlots.back();
    st.freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(st.sources.size());
    st.sources.emplace_back();
  }
  Source& s = st.sources[slot];
  // The generation must survive the reset to defaults, or old ids for this slot would become valid
  // again.
  const std::uint32_t generation = s.generation;
  s = Source{};
  s.generation = generation;
  s.alive = true;
  return SourceId{slot, generation};
}

void Mixer::DestroySource(SourceId id) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  Source* s = st.FindForChange(id, "DestroySource");
  if (!s) return;
  // The fades take their clip, gain and pitch from the source, so they start before it is cleared.
  // The tails then live on without it.
  st.StopMain(*s);
  st.StopOneShots(id.slot);
  s->clip.reset();
  s->alive = false;
  // Ends the validity of existing ids, and skips 0 on wrap-around because Find rejects it.
  s->generation = s->generation == UINT32_MAX ? 1 : s->generation + 1;
  st.freeSlots.push_back(id.slot);
  st.Sweep();
}

bool Mixer::IsValid(SourceId id) const {
  std::lock_guard lock(state_->mu);
  return state_->Find(id) != nullptr;
}

void Mixer::SetClip(SourceId id, std::shared_ptr<const AudioClip> clip) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  Source* s = st.FindForChange(id, "SetClip");
  // Setting the same clip again leaves playback alone. A different one fades out the main sound
  // but does not start the new clip; one-shots carry on.
  if (!s || s->clip == clip) return;
  st.StopMain(*s);
  s->clip = std::move(clip);
  st.Sweep();
}

std::shared_ptr<const AudioClip> Mixer::Clip(SourceId id) const {
  std::lock_guard lock(state_->mu);
  const Source* s = state_->Find(id);
  return s ? s->clip : nullptr;
}

void Mixer::SetLoop(SourceId id, bool loop) {
  std::lock_guard lock(state_->mu);
  if (Source* s = state_->FindForChange(id, "SetLoop")) s->loop = loop;
}

bool Mixer::Loop(SourceId id) const {
  std::lock_guard lock(state_->mu);
  const Source* s = state_->Find(id);
  return s && s->loop;
}

void Mixer::SetVolume(SourceId id, float volume) {
  std::lock_guard lock(state_->mu);
  Source* s = state_->FindForChange(id, "SetVolume");
  if (!s) return;
  if (!std::isfinite(volume)) {
    Log::Warning("audio: source volume ", volume, " is not a number; kept ", s->volume);
    return;
  }
  s->volume = std::clamp(volume, 0.0f, 1.0f);
  state_->SnapIfSilent(*s);
}

float Mixer::Volume(SourceId id) const {
  std::lock_guard lock(state_->mu);
  const Source* s = state_->Find(id);
  return s ? s->volume : 1.0f;
}

void Mixer::SetPitch(SourceId id, float pitch) {
  std::lock_guard lock(state_->mu);
  Source* s = state_->FindForChange(id, "SetPitch");
  if (!s) return;
  if (!std::isfinite(pitch) || pitch <= 0) {
    Log::Warning("audio: source pitch ", pitch, " must be above 0; kept ", s->pitch);
    return;
  }
  s->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  state_->SnapIfSilent(*s);
}

float Mixer::Pitch(SourceId id) const {
  std::lock_guard lock(state_->mu);
  const Source* s = state_->Find(id);
  return s ? s->pitch : 1.0f;
}

void Mixer::Play(SourceId id) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  Source* s = st.FindForChange(id, "Play");
  if (!s || !s->clip) return;
  // Playing again restarts the clip from its beginning while the previous run fades out as a tail.
  // One-shots are not touched.
  st.StopMain(*s);
  st.SnapIfSilent(*s);
  s->main.Start(s->clip.get());
}

void Mixer::Stop(SourceId id) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  Source* s = st.FindForChange(id, "Stop");
  if (!s) return;
  st.StopMain(*s);
  st.StopOneShots(id.slot);
}

bool Mixer::IsPlaying(SourceId id) const {
  std::lock_guard lock(state_->mu);
  const Source* s = state_->Find(id);
  return s && s->Sounding();
}

double Mixer::PlaybackTime(SourceId id) const {
  std::lock_guard lock(state_->mu);
  const Source* s = state_->Find(id);
  if (!s || !s->main.active) return 0;
  // Seconds within the clip, whatever the pitch: position 12000 in a 24000 Hz clip is 0.5.
  return s->main.pos / s->main.clip->sampleRate();
}

void Mixer::PlayOneShot(SourceId id, std::shared_ptr<const AudioClip> clip, float volumeScale) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  Source* s = st.FindForChange(id, "PlayOneShot");
  if (!s) return;
  if (!clip) {
    Log::Warning("audio: PlayOneShot without a clip");
    return;
  }
  if (!std::isfinite(volumeScale)) {
    Log::Warning("audio: one-shot volume scale ", volumeScale, " is not a number; not played");
    return;
  }
  st.Sweep();
  // Has to come before the count goes up, as the source would then no longer pass for silent.
  st.SnapIfSilent(*s);
  Voice& v = st.TakeVoice();
  v = Voice{};
  v.kind = Voice::Kind::OneShot;
  v.head.Start(clip.get());
  v.clipRef = std::move(clip);
  v.owner = id.slot;
  v.scale = std::clamp(volumeScale, 0.0f, 1.0f);
  v.seq = st.nextSeq++;
  ++s->oneShots;
}

void Mixer::PauseAll() {
  std::lock_guard lock(state_->mu);
  state_->paused = true;
  // With nothing to fade, the pause is complete at once. Otherwise a sound started right after it
  // would be heard during the fade-out.
  if (!state_->AnythingSounding()) state_->pauseFade = 0;
}

void Mixer::ResumeAll() {
  std::lock_guard lock(state_->mu);
  state_->paused = false;
  // Likewise, the first sound after a silent resume starts at full level instead of being faded
  // in.
  if (!state_->AnythingSounding()) state_->pauseFade = 1;
}

bool Mixer::IsPaused() const {
  std::lock_guard lock(state_->mu);
  return state_->paused;
}

void Mixer::SetListenerVolume(float volume) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  if (!std::isfinite(volume) || volume < 0) {
    Log::Warning("audio: listener volume ", volume, " must be 0 or more; kept ", st.listenerSet);
    return;
  }
  st.listenerSet = volume;
  // The value as set is kept for ListenerVolume, while the mix stops at 1: setting 1.5 reads back
  // as 1.5 but plays as 1.
  st.listenerTarget = std::min(volume, 1.0f);
  if (!st.AnythingSounding()) st.listenerNow = st.listenerTarget;
}

float Mixer::ListenerVolume() const {
  std::lock_guard lock(state_->mu);
  return state_->listenerSet;
}

// Writes interleaved left and right samples, so out needs room for frames * kChannels values.
void Mixer::Render(float* out, std::size_t frames) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  while (frames > 0) {
    const std::size_t n = std::min(frames, kBlock);
    st.Block(n, true);
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * i] = SoftClip(st.mixL[i]);
      out[2 * i + 1] = SoftClip(st.mixR[i]);
    }
    out += n * kChannels;
    frames -= n;
  }
}

void Mixer::Render(std::int16_t* out, std::size_t frames) {
  std::lock_guard lock(state_->mu);
  State& st = *state_;
  while (frames > 0) {
    const std::size_t n = std::min(frames, kBlock);
    st.Block(n, true);
    for (std::size_t i = 0; i < n; ++i) {
      // Scaled by 32767 because 32768 does not fit in 16 bits. A sample of 0.5 gives 16383.5,
      // which rounds to 16384.
      out[2 * i] = static_cast<std::int16_t>(std::lrint(SoftClip(st.mixL[i]) * 32767.0f));
      out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(SoftClip(st.mixR[i]) * 32767.0f));
    }
    out += n * kChannels;
    frames -= n;
  }
}

// Takes the same path as Render with mixing off, so clips end, fades run out and glides move on as
// they would with sound.
void Mixer::Advance(std::size_t frames) {
  std::lock_guard lock(state_->mu);
  while (frames > 0) {
    const std::size_t n = std::min(frames, kBlock);
    state_->Block(n, false);
    frames -= n;
  }
}

Mixer::Stats Mixer::stats() const {
  std::lock_guard lock(state_->mu);
  const State& st = *state_;
  Stats out;
  for (const Source& s : st.sources) {
    if (!s.alive) continue;
    ++out.sources;
    if (s.main.active) ++out.voices;
  }
  for (const Voice& v : st.voices) {
    // Fading tails count as voices too, so the number can stay above zero shortly after everything
    // was stopped.
    if (v.kind != Voice::Kind::Free) ++out.voices;
  }
  out.framesPulled = st.framesPulled;
  out.voicesStolen = st.voicesStolen;
  return out;
}

}  // namespace ks

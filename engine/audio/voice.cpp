/*
 * Adds one playing clip into separate left and right float buffers, resampling it by stepping a
 * fractional position through its frames. MixPlayhead handles voices whose pitch and gain may vary
 * within the block, MixTail those fading out, and SkipPlayhead moves the position without reading
 * samples. The first two choose a mono or stereo template, and all three rely on Wrap to decide
 * whether a position past the end loops or finishes the voice. Position and active flag stay in
 * the Playhead between blocks; once active is cleared, later calls add nothing.
 */
#include "engine/audio/voice.h"

#include <cmath>

namespace ks {
namespace {

// Reads frame `pos` of a clip by linear interpolation. Past the last frame a looping clip
// blends into its first frame; a one-time clip holds its last.
template <int C>
inline void Read(const float* s, std::size_t len, double pos, bool loop, float& l, float& r) {
  // pos must be at least 0 and below len; the mixing loops keep the upper bound by calling Wrap
  // after each step. Position 2.25 blends frames 2 and 3, with weight 0.25 on frame 3.
  const std::size_t i0 = static_cast<std::size_t>(pos);
  std::size_t i1 = i0 + 1;
  if (i1 >= len) i1 = loop ? 0 : i0;
  const float fr = static_cast<float>(pos - static_cast<double>(i0));
  if constexpr (C == 1) {
    const float a = s[i0];
    l = r = a + (s[i1] - a) * fr;
  } else {
    const float a = s[2 * i0], b = s[2 * i0 + 1];
    l = a + (s[2 * i1] - a) * fr;
    r = b + (s[2 * i1 + 1] - b) * fr;
  }
}

// Moves past the clip's end: wraps when looping, else reports the end.
inline bool Wrap(double& pos, double len, bool loop) {
  if (pos < len) return true;
  if (!loop) return false;
  // fmod rather than one subtraction, because a step can be longer than a short clip: 10.5 in a
  // clip of 4 frames lands on 2.5.
  pos = std::fmod(pos, len);
  return true;
}

template <int C, bool PitchGlides, bool GainGlides>
void MixVarying(Playhead& h, bool loop, double baseStep, const BlockRamp& pitch, const BlockRamp& gain, float scale,
                float* mixL, float* mixR, std::size_t frames) {
  const float* s = h.clip->samples().data();
  const std::size_t len = h.clip->frameCount();
  const double dlen = static_cast<double>(len);
  const double steadyStep = baseStep * pitch.value;
  double pos = h.pos;
  for (std::size_t i = 0; i < frames; ++i) {
    float l, r;
    Read<C>(s, len, pos, loop, l, r);
    float g;
    if constexpr (GainGlides) {
      g = gain.perFrame[i] * scale;
    } else {
      g = gain.value * scale;
    }
    mixL[i] += l * g;
    mixR[i] += r * g;
    if constexpr (PitchGlides) {
      pos += baseStep * pitch.perFrame[i];
    } else {
      pos += steadyStep;
    }
    if (!Wrap(pos, dlen, loop)) {
      h.active = false;
      break;
    }
  }
  h.pos = pos;
}

template <int C>
void MixChannels(Playhead& h, bool loop, double baseStep, const BlockRamp& pitch, const BlockRamp& gain, float scale,
                 float* mixL, float* mixR, std::size_t frames) {
  // A null perFrame means the value holds for the whole block, so the glide choice is made once
  // here instead of per frame.
  const bool pg = pitch.perFrame != nullptr, gg = gain.perFrame != nullptr;
  if (pg && gg) return MixVarying<C, true, true>(h, loop, baseStep, pitch, gain, scale, mixL, mixR, frames);
  if (pg) return MixVarying<C, true, false>(h, loop, baseStep, pitch, gain, scale, mixL, mixR, frames);
  if (gg) return MixVarying<C, false, true>(h, loop, baseStep, pitch, gain, scale, mixL, mixR, frames);
  MixVarying<C, false, false>(h, loop, baseStep, pitch, gain, scale, mixL, mixR, frames);
}

template <int C>
std::size_t MixFading(Playhead& h, bool loop, double step, float gain, std::size_t fadeLeft, std::size_t fadeTotal,
                      float* mixL, float* mixR, std::size_t frames) {
  const float* s = h.clip->samples().data();
  const std::size_t len = h.clip->frameCount();
  const double dlen = static_cast<double>(len);
  const float perFrame = gain / static_cast<float>(fadeTotal);
  double pos = h.pos;
  std::size_t i = 0;
  for (; i < frames && fadeLeft > 0; ++i, --fadeLeft) {
    float l, r;
    Read<C>(s, len, pos, loop, l, r);
    // Computed from the countdown, so a fade split across blocks continues exactly. With fadeTotal
    // 240, the first frame plays at full gain and the last at 1/240 of it.
    const float g = perFrame * static_cast<float>(fadeLeft);
    mixL[i] += l * g;
    mixR[i] += r * g;
    pos += step;
    if (!Wrap(pos, dlen, loop)) {
      fadeLeft = 0;
      break;
    }
  }
  h.pos = pos;
  if (fadeLeft == 0) h.active = false;
  return fadeLeft;
}

}  // namespace

void MixPlayhead(Playhead& head, bool loop, double baseStep, BlockRamp pitch, BlockRamp gain, float scale, float* mixL,
                 float* mixR, std::size_t frames) {
  if (!head.active) return;
  if (head.clip->channels() == 1) {
    MixChannels<1>(head, loop, baseStep, pitch, gain, scale, mixL, mixR, frames);
  } else {
    MixChannels<2>(head, loop, baseStep, pitch, gain, scale, mixL, mixR, frames);
  }
}

std::size_t MixTail(Playhead& head, bool loop, double step, float gain, std::size_t fadeLeft, std::size_t fadeTotal,
                    float* mixL, float* mixR, std::size_t frames) {
  // Also keeps MixFading from dividing by a zero fadeTotal.
  if (!head.active || fadeTotal == 0) {
    head.active = false;
    return 0;
  }
  if (head.clip->channels() == 1) return MixFading<1>(head, loop, step, gain, fadeLeft, fadeTotal, mixL, mixR, frames);
  return MixFading<2>(head, loop, step, gain, fadeLeft, fadeTotal, mixL, mixR, frames);
}

// clipFrames counts the clip's own frames, so pitch and rate conversion must already be included.
void SkipPlayhead(Playhead& head, bool loop, double clipFrames) {
  if (!head.active) return;
  head.pos += clipFrames;
  if (!Wrap(head.pos, static_cast<double>(head.clip->frameCount()), loop)) head.active = false;
}

}  // namespace ks

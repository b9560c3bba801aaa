// Playheads: where one voice is in its clip, and the inner loops that read a clip at a varying
// rate (linear interpolation) into the mix bus. Internal to the mixer; no locking, no
// allocation.
#pragma once
#include <cstddef>

#include "engine/audio/audio_clip.h"

namespace ks {

struct Playhead {
  const AudioClip* clip = nullptr;  // kept alive by the mixer's references
  double pos = 0;                   // in clip frames
  bool active = false;

  void Start(const AudioClip* c) {
    clip = c;
    pos = 0;
    active = c != nullptr;
  }
};

// A gain or pitch over one block: a value per frame while it glides, else one value.
struct BlockRamp {
  const float* perFrame = nullptr;
  float value = 1;
};

// Adds `frames` frames of `head` to mixL/mixR. Frame i is scaled by gain[i] * scale and read
// at a step of baseStep * pitch[i] clip frames. A non-looping head that passes its clip's end
// goes inactive; a looping one wraps.
void MixPlayhead(Playhead& head, bool loop, double baseStep, BlockRamp pitch, BlockRamp gain, float scale, float* mixL,
                 float* mixR, std::size_t frames);

// The same for a voice fading out at a fixed step and gain: frame i is scaled by
// gain * (fadeLeft - i) / fadeTotal. Returns the frames of fade left afterwards.
std::size_t MixTail(Playhead& head, bool loop, double step, float gain, std::size_t fadeLeft, std::size_t fadeTotal,
                    float* mixL, float* mixR, std::size_t frames);

// Moves `head` on by `clipFrames` without reading samples (headless time keeping).
void SkipPlayhead(Playhead& head, bool loop, double clipFrames);

}  // namespace ks

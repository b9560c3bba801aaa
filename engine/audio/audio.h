// engine/audio: sound effects and music for the game.
//
// What it does: decodes WAV clips (wav_reader), mixes any number of sources, each with one clip
// plus overlapping one-shots, volume and a smoothly gliding pitch, under a global listener volume
// and a soft limiter (mixer), and sends the mix to SDL2's audio device or, headless, to a silent
// device that keeps audio time (audio_device, sdl_device, silent_device). Clips are assets
// (clip_loader).
// Depends on: engine/core (log, assets) and SDL2's audio subsystem.
// Must never: allocate, free, lock for long or do I/O on the audio thread; crash or half-load on
// a bad file; know about scene objects or components (the AudioSource component wraps a
// SourceId).
#pragma once
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/clip_loader.h"
#include "engine/audio/mixer.h"
#include "engine/audio/silent_device.h"
#include "engine/audio/wav_reader.h"

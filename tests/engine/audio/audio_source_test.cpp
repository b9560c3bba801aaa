/*
 * Runs AudioSource components in an Engine whose AudioSystem is silent, so sounds advance with
 * Frame calls and need no hardware. Each test starts a sound, steps a known number of frames and
 * reads isPlaying back.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// 24000 samples at 48000 Hz last 30 frames of 1/60 s.
std::shared_ptr<AudioClip> HalfSecond() {
  ClipResult r = AudioClip::FromSamples("tone", std::vector<float>(24000, 0.25f), 1, 48000);
  EXPECT_TRUE(r) << r.error;
  return std::const_pointer_cast<AudioClip>(r.clip);
}

TEST(AudioSource, PlaysInGameFramesAndEndsOnTimeHeadless) {
  Engine e;
  e.AddModule(std::make_unique<AudioSystem>(/*silent=*/true));
  auto* src = e.CreateObject("SceneHandler")->AddComponent<AudioSource>();
  src->clip = HalfSecond();
  src->Play();
  // 24 frames are 0.4 s, inside the clip; 12 more make 0.6 s, past its end.
  for (int i = 0; i < 24; ++i) e.Frame(1.0 / 60);
  EXPECT_TRUE(src->isPlaying());
  for (int i = 0; i < 12; ++i) e.Frame(1.0 / 60);
  EXPECT_FALSE(src->isPlaying());

  // A one-shot does not replace the source's own clip.
  src->PlayOneShot(HalfSecond());
  e.Frame(1.0 / 60);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->clip->frameCount(), 24000u);
}

TEST(AudioSource, DisablingStopsAndAnEngineWithoutAudioStaysSilent) {
  Engine e;
  e.AddModule(std::make_unique<AudioSystem>(true));
  auto* src = e.CreateObject("Bus")->AddComponent<AudioSource>();
  src->clip = HalfSecond();
  // Looping rules out a natural end, so only the disabling can stop it.
  src->loop = true;
  src->Play();
  e.Frame(1.0 / 60);
  EXPECT_TRUE(src->isPlaying());
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());

  // No AudioSystem is added here, so Play has nothing to sound on.
  Engine bare;
  auto* quiet = bare.CreateObject("Bus")->AddComponent<AudioSource>();
  quiet->clip = HalfSecond();
  quiet->Play();
  bare.Frame(1.0 / 60);
  EXPECT_FALSE(quiet->isPlaying());
}

TEST(AudioSystem, FollowsTheEngineListenerVolume) {
  Engine e;
  auto& audio = e.AddModule(std::make_unique<AudioSystem>(true));
  e.settings().listenerVolume = 0;
  e.Frame(1.0 / 60);
  EXPECT_EQ(audio.mixer().ListenerVolume(), 0.0f);
}

}  // namespace
}  // namespace ks

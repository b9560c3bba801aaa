// Each sound effect plays its own clip on the source of the SoundManager's object: one-shots
// overlap without replacing the source's clip, the horn and StopLargeScream cut the whole
// source, the large scream becomes the source's clip. The shipped clips carry the field names.
#include "game/world/sound_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace ks {
namespace {

constexpr double kFrame = 1.0 / 60;

// Silence of a given length: how long a source stays playing tells which clip it plays.
std::shared_ptr<AudioClip> Lasting(double seconds) {
  ClipResult r = AudioClip::FromSamples("clip", std::vector<float>(std::size_t(seconds * 8000), 0.0f), 1, 8000);
  EXPECT_TRUE(r) << r.error;
  return std::const_pointer_cast<AudioClip>(r.clip);
}

struct Effect {
  const char* op;
  const char* field;
  bool oneShot;
};
const Effect kEffects[] = {
    {"PlayCheckPointSound", "CheckPoint", true}, {"PlayHorn", "horn", true},
    {"PlayCashLoseSound", "Cash", true},         {"PlaySmallScream", "scream1", true},
    {"PlayLargeScream", "scream2", false},       {"PlayFailSound", "FailSound", true},
    {"PlayEngineStart1", "EngineStart1", true},  {"PlayEngineOff", "EngineOff", true},
    {"PlayEngineOnOff", "EngineOnOff", true},    {"PlayGearSound", "gear", true},
    {"PlayReverseSound", "ReverseSound", true},  {"PlayIndicatorSound", "IndicatorSound", true},
    {"PlayFuelSound", "fuelFill", true},         {"PlayClickSound", "Click", true},
};

class SoundManagerTest : public ::testing::Test {
protected:
  SoundManagerTest() {
    engine.AddModule(std::make_unique<AudioSystem>(/*silent=*/true));
    Object* o = engine.CreateObject("SceneHandler");
    source = o->AddComponent<AudioSource>();
    sounds = o->AddComponent<SoundManager>();
  }
  // Gives field k a clip of 0.1 × (k + 1) s.
  void DistinctClips() {
    for (std::size_t k = 0; k < std::size(kEffects); ++k) {
      std::string err;
      const Value clip(AssetValue{Lasting(0.1 * double(k + 1))});
      ASSERT_TRUE(sounds->GetClass().FindField(kEffects[k].field)->set(sounds, clip, err)) << err;
    }
  }
  // Frames until the source falls silent, at most five seconds' worth.
  int FramesPlaying() {
    int n = 0;
    while (source->isPlaying() && n < 300) {
      engine.Frame(kFrame);
      ++n;
    }
    return n;
  }
  void Call(const char* op) {
    std::string err;
    ASSERT_TRUE(sounds->CallOperation(op, Value{}, &err)) << err;
  }

  Engine engine;
  AudioSource* source = nullptr;
  SoundManager* sounds = nullptr;
};

TEST_F(SoundManagerTest, EachEffectPlaysItsOwnClip) {
  DistinctClips();
  engine.Frame(kFrame);
  for (std::size_t k = 0; k < std::size(kEffects); ++k) {
    const Effect& e = kEffects[k];
    source->clip = nullptr;
    Call(e.op);
    EXPECT_TRUE(source->isPlaying()) << e.op;
    // Ended within a frame or two of the clip's length: 6 frames per 0.1 s.
    const int frames = FramesPlaying();
    EXPECT_NEAR(frames, 6 * int(k + 1), 2) << e.op << " plays " << e.field;
    if (e.oneShot) {
      EXPECT_EQ(source->clip, nullptr) << e.op << " must not replace the source's clip";
    }
  }
}

TEST_F(SoundManagerTest, OneShotsOverlapAndTheHornCutsWhateverWasSounding) {
  DistinctClips();
  source->clip = Lasting(3);
  source->loop = true;
  source->Play();
  Call("PlayGearSound");
  Call("PlayClickSound");
  engine.Frame(kFrame);
  EXPECT_EQ(engine.module<AudioSystem>()->mixer().stats().voices, 3u) << "the loop and two one-shots together";

  Call("PlayHorn");  // horn is 0.2 s
  engine.Frame(kFrame);
  EXPECT_EQ(engine.module<AudioSystem>()->mixer().stats().voices, 1u) << "only the horn is left";
  EXPECT_LE(FramesPlaying(), 14);
}

TEST_F(SoundManagerTest, LargeScreamBecomesTheSourcesClipAndStopsWithEveryOneShot) {
  DistinctClips();
  source->loop = true;
  Call("PlayLargeScream");
  EXPECT_EQ(source->clip, sounds->scream2);
  Call("PlaySmallScream");
  for (int i = 0; i < 120; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(source->isPlaying()) << "a looping source repeats the scream";
  Call("StopLargeScream");
  engine.Frame(kFrame);
  EXPECT_FALSE(source->isPlaying());

  source->loop = false;
  Call("PlayLargeScream");
  EXPECT_NEAR(FramesPlaying(), 30, 2) << "without loop it plays once (0.5 s)";
}

TEST_F(SoundManagerTest, MutedListenerStillPlaysAndMissingPiecesDoNotCrash) {
  DistinctClips();
  engine.settings().listenerVolume = 0;
  Call("PlayFuelSound");
  engine.Frame(kFrame);
  EXPECT_TRUE(source->isPlaying());

  sounds->Click = nullptr;  // unassigned in the scene: nothing plays
  FramesPlaying();
  Call("PlayClickSound");
  EXPECT_FALSE(source->isPlaying());

  Log::SetEcho(false);
  Object* bare = engine.CreateObject("Canvas");
  auto* lonely = bare->AddComponent<SoundManager>();
  std::string err;
  EXPECT_FALSE(lonely->CallOperation("PlayGearSound", Value{}, &err));
  Log::SetEcho(true);
  EXPECT_NE(err.find("AudioSource"), std::string::npos) << err;
}

TEST(SoundClips, EveryFieldHasAShippedClipOfTheSameName) {
  Engine engine;
  InstallAudioLoaders(engine, KS_SOURCE_DIR);
  for (const Effect& e : kEffects) {
    std::string err;
    EXPECT_NE(engine.assets().Get<AudioClip>(e.field, &err), nullptr) << e.field << ": " << err;
  }
}

}  // namespace
}  // namespace ks

// The mixer through the silent device's captured output: what sounds, how loud, for how long.
#include "engine/audio/mixer.h"

#include <cmath>
#include <cstddef>

#include <gtest/gtest.h>

#include "engine/audio/silent_device.h"
#include "engine/audio/soft_clip.h"
#include "engine/core/log.h"
#include "tests/engine/audio/test_clips.h"

namespace ks {
namespace {

using audio_test::Constant;
using audio_test::Left;
using audio_test::Ramp;

constexpr int kRate = 48000;
// Length in frames of the fade that follows a stop. Tests mix this many frames before they expect
// a stopped voice to be gone.
const std::size_t kFade = static_cast<std::size_t>(std::lround(Mixer::kStopFadeSeconds * kRate));

::testing::AssertionResult AllNear(const std::vector<float>& s, float value, float tolerance = 1e-6f) {
  // Reports only the first frame that is off. An empty vector passes.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i] - value) > tolerance) {
      return ::testing::AssertionFailure() << "frame " << i << " is " << s[i] << ", expected " << value;
    }
  }
  return ::testing::AssertionSuccess();
}

// The largest change between neighbouring frames: a click shows up as a big one.
float LargestStep(const std::vector<float>& s) {
  float worst = 0;
  for (std::size_t i = 1; i < s.size(); ++i) worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
  return worst;
}

// Gives each test a fresh mixer and a device that pulls from it, with capture on so that the
// rendered samples can be inspected. The log is cleared and its echo turned off, because several
// tests count the lines a call writes.
class MixerTest : public ::testing::Test {
protected:
  MixerTest() {
    device.SetCapture(true);
    Log::SetEcho(false);
    Log::Clear();
  }
  // The echo setting is shared by the whole process, so it has to be put back for later tests.
  ~MixerTest() override { Log::SetEcho(true); }

  // Moves the mixer on by this many frames and returns the left channel only. Time passes with
  // each call, so successive calls see successive stretches of sound.
  std::vector<float> Mix(std::size_t frames) {
    device.AdvanceFrames(frames);
    return Left(device.TakeCaptured());
  }

  // The source is set up but silent until a test calls Play.
  SourceId Source(std::shared_ptr<const AudioClip> clip, bool loop = false) {
    SourceId id = mixer.CreateSource();
    mixer.SetClip(id, std::move(clip));
    mixer.SetLoop(id, loop);
    return id;
  }

  // The device is built on the mixer, so the mixer must be declared first; it is then also
  // destroyed last.
  Mixer mixer{kRate};
  SilentAudioDevice device{mixer, kRate};
};

TEST_F(MixerTest, OneShotsSumWithEachOtherAndTheSourceClipWithoutReplacingIt) {
  auto engine = Constant(0.1f, kRate);
  SourceId bus = Source(engine, true);
  mixer.Play(bus);
  mixer.PlayOneShot(bus, Constant(0.2f, 1000));
  mixer.PlayOneShot(bus, Constant(0.3f, 500));

  // The sum falls as the one-shots run out: 0.1 + 0.2 + 0.3 for 500 frames, then 0.1 + 0.2, then
  // the looping clip alone.
  EXPECT_TRUE(AllNear(Mix(500), 0.6f));
  EXPECT_TRUE(AllNear(Mix(500), 0.3f));
  EXPECT_TRUE(AllNear(Mix(1000), 0.1f));
  EXPECT_EQ(mixer.Clip(bus), engine);
  EXPECT_TRUE(mixer.IsPlaying(bus));
}

TEST_F(MixerTest, AOneShotPlaysOnASourceWhoseClipIsStoppedAndEndsOnItsOwn) {
  auto scream = Constant(0.5f, kRate);
  SourceId bus = Source(scream);
  mixer.PlayOneShot(bus, Constant(0.25f, 300));
  // IsPlaying counts one-shots too; the source's own clip was never started.
  EXPECT_TRUE(mixer.IsPlaying(bus));
  EXPECT_TRUE(AllNear(Mix(300), 0.25f));
  EXPECT_FALSE(mixer.IsPlaying(bus));
  EXPECT_TRUE(AllNear(Mix(100), 0.0f));
  EXPECT_EQ(mixer.Clip(bus), scream);
}

TEST_F(MixerTest, StopCutsTheClipAndOneShotsOfThatSourceOnlyWithoutAClick) {
  SourceId bus = Source(Constant(0.1f, kRate), true);
  SourceId hud = mixer.CreateSource();
  mixer.Play(bus);
  mixer.PlayOneShot(bus, Constant(0.2f, kRate));
  mixer.PlayOneShot(hud, Constant(0.05f, kRate));
  EXPECT_TRUE(AllNear(Mix(100), 0.35f));

  mixer.Stop(bus);
  // The source counts as stopped at once, although its fade is still to be heard in the next
  // frames.
  EXPECT_FALSE(mixer.IsPlaying(bus));
  EXPECT_TRUE(mixer.IsPlaying(hud));
  const std::vector<float> fade = Mix(kFade);
  // The stopped source contributed 0.3. An even fade would drop 0.3 / kFade per frame, and twice
  // that is allowed; a hard cut would show as one step of 0.3.
  EXPECT_LT(LargestStep(fade), 0.3f / static_cast<float>(kFade) * 2);
  EXPECT_TRUE(AllNear(Mix(1000), 0.05f));
}

TEST_F(MixerTest, ListenerVolumeScalesEverythingAndZeroMutes) {
  struct Case {
    float set;
    float gain;
  };
  for (Case c : {Case{0.0f, 0.0f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}, Case{2.0f, 1.0f}}) {
    SCOPED_TRACE(c.set);
    // Set while nothing is playing, so the new gain must hold from the first frame on, with no
    // glide.
    mixer.SetListenerVolume(c.set);
    EXPECT_EQ(mixer.ListenerVolume(), c.set);  // read back as set, even above 1
    SourceId a = Source(Constant(0.3f, 400));
    SourceId b = mixer.CreateSource();
    mixer.Play(a);
    mixer.PlayOneShot(b, Constant(0.2f, 400));
    EXPECT_TRUE(AllNear(Mix(400), 0.5f * c.gain));
    EXPECT_FALSE(mixer.IsPlaying(a));  // muted sources keep time
    mixer.DestroySource(a);
    mixer.DestroySource(b);
  }
}

TEST_F(MixerTest, TurningDownWhilePlayingGlidesInsteadOfJumping) {
  struct Case {
    const char* what;
    void (*turnDown)(Mixer&, SourceId);
  };
  const Case cases[] = {
      {"source volume", [](Mixer& m, SourceId id) { m.SetVolume(id, 0.0f); }},
      {"listener volume", [](Mixer& m, SourceId) { m.SetListenerVolume(0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The listener volume outlives a case, so it is restored here and the cases do not depend on
    // their order.
    mixer.SetListenerVolume(1.0f);
    SourceId id = Source(Constant(0.5f, kRate), true);
    mixer.Play(id);
    Mix(100);
    c.turnDown(mixer, id);
    // 0.2 s of output: it has to start near the old 0.5 and be practically silent by the end, with
    // no step above 0.01 between.
    const std::vector<float> out = Mix(kRate / 5);
    EXPECT_GT(out.front(), 0.45f);
    EXPECT_LT(LargestStep(out), 0.01f);
    EXPECT_LT(out.back(), 1e-3f);
    mixer.DestroySource(id);
    // Lets the destroyed source's fade run out, so it does not mix into the next case.
    Mix(kFade);
  }
}

TEST_F(MixerTest, OneTimeClipEndsAfterItsLengthAndALoopRunsOn) {
  constexpr std::size_t kLength = 1000;
  // Sample i has the value i * 0.0005, so a value tells which sample was played. The peak, 0.4995,
  // stays in the range the limiter leaves unchanged.
  auto ramp = Ramp(kLength, 0.0005f);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "one time");
    SourceId id = Source(ramp, loop);
    mixer.Play(id);
    // Stops one frame short of the end, to pin the end to the exact frame.
    const std::vector<float> first = Mix(kLength - 1);
    EXPECT_TRUE(mixer.IsPlaying(id));
    Mix(1);
    EXPECT_EQ(mixer.IsPlaying(id), loop);
    const std::vector<float> after = Mix(2 * kLength);
    if (loop) {
      // `after` begins where the second pass does, so its frame i is sample i % kLength. A stride
      // of 97 does not divide the length, so the two passes are sampled at different places.
      for (std::size_t i = 0; i < after.size(); i += 97) EXPECT_FLOAT_EQ(after[i], ramp->samples()[i % kLength]) << i;
      EXPECT_TRUE(mixer.IsPlaying(id));
    } else {
      EXPECT_TRUE(AllNear(after, 0.0f));
    }
    EXPECT_FLOAT_EQ(first[123], ramp->samples()[123]);
    mixer.DestroySource(id);
    Mix(kFade);
  }
}

TEST_F(MixerTest, PitchAndClipRateSetHowLongAClipLasts) {
  struct Case {
    float pitch;
    int clipRate;
    std::size_t clipFrames;
    std::size_t outputFrames;
  };
  // The expected output length is clipFrames * kRate / clipRate / pitch, rounded up to a whole
  // frame. For the last case 2204 * 48000 / 22050 is 4797.8, hence 4798.
  const Case cases[] = {
      {1.0f, kRate, 4800, 4800},
      {2.0f, kRate, 4800, 2400},
      {0.5f, kRate, 4800, 9600},
      {1.0f, kRate / 2, 2400, 4800},   // resampled on the fly
      {2.0f, kRate / 2, 2400, 2400},
      {1.0f, 22050, 2204, 4798},
  };
  for (bool capture : {true, false}) {  // mixing and the headless shortcut agree on time
    device.SetCapture(capture);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << ", clip at " << c.clipRate << " Hz, capture " << capture);
      SourceId id = Source(Constant(0.25f, c.clipFrames, c.clipRate));
      mixer.SetPitch(id, c.pitch);
      mixer.Play(id);
      // Still playing one frame before the end and finished on the next, so a length that is off
      // by one fails.
      device.AdvanceFrames(c.outputFrames - 1);
      EXPECT_TRUE(mixer.IsPlaying(id));
      device.AdvanceFrames(1);
      EXPECT_FALSE(mixer.IsPlaying(id));
      mixer.DestroySource(id);
      device.TakeCaptured();
    }
  }
}

TEST_F(MixerTest, HalfRateClipIsInterpolatedBetweenItsSamples) {
  SourceId id = Source(Ramp(100, 0.01f, kRate / 2));
  mixer.Play(id);
  // Each output frame advances half a sample: frame 20 lands on sample 10 (0.10), frame 19 between
  // samples 9 and 10 (0.095).
  const std::vector<float> out = Mix(21);
  EXPECT_NEAR(out[20], 0.10f, 1e-6f);
  EXPECT_NEAR(out[21 - 2], 0.095f, 1e-6f);
}

TEST_F(MixerTest, PitchChangeGlidesSmoothlyToTheNewRate) {
  // A rising ramp played back: its slope in the output is the playback rate.
  constexpr float kSlope = 2.0f / kRate;
  constexpr std::size_t kWindow = 16;  // frames per rate measurement, to average out float steps
  SourceId engine = Source(Ramp(kRate / 2, kSlope), true);
  // The ramp climbs to almost 1. Half volume keeps it below the level where the limiter would bend
  // its slope.
  mixer.SetVolume(engine, 0.5f);
  mixer.Play(engine);
  Mix(100);
  mixer.SetPitch(engine, 2.0f);
  const std::vector<float> out = Mix(kRate / 4);
  // Divides the rise over one window by the rise at normal speed, 0.5 being the source volume. The
  // result is 1 at the old pitch and 2 at the new one. It reads out[i + kWindow], so i must stay
  // below out.size() - kWindow.
  auto rate = [&](std::size_t i) { return (out[i + kWindow] - out[i]) / (kWindow * 0.5f * kSlope); };
  EXPECT_LT(rate(0), 1.02f);
  EXPECT_GT(rate(out.size() - kWindow - 1), 1.98f);
  float largestChange = 0;
  for (std::size_t i = kWindow; i + kWindow < out.size(); i += kWindow) {
    largestChange = std::max(largestChange, std::fabs(rate(i) - rate(i - kWindow)));
  }
  EXPECT_LT(largestChange, 0.02f);  // a jump from 1 to 2 would show as 1
}

TEST_F(MixerTest, PauseFreezesEveryVoiceAndResumeCarriesOn) {
  SourceId id = Source(Constant(0.3f, 4800));
  mixer.Play(id);
  Mix(1000);
  mixer.PauseAll();
  EXPECT_TRUE(mixer.IsPaused());
  Mix(512);  // the fade down
  // Two seconds would outlast the clip many times over, so if it is still playing afterwards its
  // position did not move.
  EXPECT_TRUE(AllNear(Mix(kRate * 2), 0.0f));
  EXPECT_TRUE(mixer.IsPlaying(id));
  mixer.ResumeAll();
  // 3800 frames were left at the pause; the fade down used at most one block of them.
  Mix(3400);
  EXPECT_TRUE(mixer.IsPlaying(id));
  // Together with the 3400 this makes up all 3800 frames, so the clip has ended however many of
  // them the fade used.
  Mix(400);
  EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST_F(MixerTest, PlayRestartsAndANewClipStopsTheOldOneButNotTheOneShots) {
  auto first = Constant(0.1f, kRate);
  auto second = Constant(0.4f, kRate);
  SourceId id = Source(first, true);
  mixer.Play(id);
  Mix(4800);
  // 4800 frames at 48000 Hz are 0.1 s. The second Play puts the position back to zero before
  // anything more is mixed.
  EXPECT_NEAR(mixer.PlaybackTime(id), 0.1, 1e-9);
  mixer.Play(id);
  EXPECT_EQ(mixer.PlaybackTime(id), 0.0);

  mixer.PlayOneShot(id, Constant(0.2f, kRate));
  mixer.SetClip(id, second);
  EXPECT_TRUE(mixer.IsPlaying(id));  // the one-shot
  // The replaced clip fades out like a stopped one. Afterwards only the one-shot is left, as
  // SetClip does not start the new clip.
  Mix(kFade);
  EXPECT_TRUE(AllNear(Mix(100), 0.2f));
  mixer.Play(id);
  // 0.4 from the new clip plus 0.2 from the one-shot.
  EXPECT_TRUE(AllNear(Mix(100), 0.6f));
}

TEST_F(MixerTest, StereoClipsKeepTheirSidesAndMonoFeedsBoth) {
  ClipResult stereo = AudioClip::FromSamples("stereo", {0.1f, 0.3f, 0.1f, 0.3f, 0.1f, 0.3f}, 2, kRate);
  ASSERT_TRUE(stereo) << stereo.error;
  SourceId id = mixer.CreateSource();
  mixer.PlayOneShot(id, stereo.clip);
  mixer.PlayOneShot(id, Constant(0.2f, 3));
  device.AdvanceFrames(3);
  // Read raw instead of through Mix, which would drop the right channel. Samples are interleaved,
  // left first: 0.1 + 0.2 on the left, 0.3 + 0.2 on the right.
  const std::vector<float> out = device.TakeCaptured();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(out[2 * i], 0.3f);
    EXPECT_FLOAT_EQ(out[2 * i + 1], 0.5f);
  }
}

TEST_F(MixerTest, LoudOverlapsAreLimitedBelowFullScale) {
  SourceId id = mixer.CreateSource();
  for (int i = 0; i < 10; ++i) mixer.PlayOneShot(id, Constant(0.5f, 1000));
  const std::vector<float> out = Mix(1000);
  // Ten times 0.5 is 5.0. A single 0.5 passes SoftClip unchanged, so this match shows that the
  // limiter works on the sum and not on each voice.
  EXPECT_TRUE(AllNear(out, SoftClip(5.0f)));
  EXPECT_LE(out[0], kSoftClipCeiling);
  EXPECT_GT(out[0], kSoftClipCeiling - 0.01f);
}

TEST(SoftClip, PassesOrdinaryLevelsAndBendsSmoothlyTowardFullScale) {
  EXPECT_EQ(SoftClip(0.5f), 0.5f);
  EXPECT_EQ(SoftClip(-kSoftClipKnee), -kSoftClipKnee);
  float previous = 0;
  // Walks the curve in steps of 0.001 and checks that it never falls, never outruns its input (the
  // extra 0.0001 is for float rounding), stays under the ceiling and is symmetric about zero.
  for (float x = 0.0f; x < 8.0f; x += 0.001f) {
    const float y = SoftClip(x);
    ASSERT_GE(y, previous) << x;
    ASSERT_LT(y - previous, 0.0011f) << x;  // no kink steeper than the identity
    ASSERT_LE(y, kSoftClipCeiling) << x;
    ASSERT_EQ(SoftClip(-x), -y) << x;
    previous = y;
  }
}

TEST_F(MixerTest, SixteenBitOutputIsTheFloatMixScaled) {
  // Rendering moves the voices on, so comparing the same 64 frames in both formats takes two
  // mixers set up alike.
  Mixer other(kRate);
  for (Mixer* m : {&mixer, &other}) {
    SourceId id = m->CreateSource();
    m->PlayOneShot(id, Ramp(64, 0.01f));
    m->PlayOneShot(id, Constant(0.9f, 64));  // into the limiter
  }
  // 64 frames of two channels.
  std::vector<float> f(128);
  std::vector<std::int16_t> s(128);
  mixer.Render(f.data(), 64);
  other.Render(s.data(), 64);
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(s[i], static_cast<std::int16_t>(std::lrint(f[i] * 32767.0f))) << i;
}

TEST_F(MixerTest, BadValuesAreRefusedWithALogLineAndClampedWhenMerelyOutOfRange) {
  SourceId id = mixer.CreateSource();
  // Values other than the defaults, so a refused call that reset a setting would be noticed.
  mixer.SetVolume(id, 0.4f);
  mixer.SetPitch(id, 1.5f);
  mixer.SetListenerVolume(0.7f);
  struct Case {
    const char* what;
    void (*call)(Mixer&, SourceId);
  };
  const Case refused[] = {
      {"volume NaN", [](Mixer& m, SourceId s) { m.SetVolume(s, std::nanf("")); }},
      {"pitch 0", [](Mixer& m, SourceId s) { m.SetPitch(s, 0.0f); }},
      {"pitch -1", [](Mixer& m, SourceId s) { m.SetPitch(s, -1.0f); }},
      {"pitch infinite", [](Mixer& m, SourceId s) { m.SetPitch(s, INFINITY); }},
      {"listener -1", [](Mixer& m, SourceId) { m.SetListenerVolume(-1.0f); }},
      {"listener NaN", [](Mixer& m, SourceId) { m.SetListenerVolume(std::nanf("")); }},
      {"one-shot without a clip", [](Mixer& m, SourceId s) { m.PlayOneShot(s, nullptr); }},
      {"one-shot scale NaN", [](Mixer& m, SourceId s) { m.PlayOneShot(s, Constant(0.1f, 10), std::nanf("")); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    Log::Clear();
    c.call(mixer, id);
    // Exactly one line per refused call, and the earlier settings stay as they were.
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(mixer.Volume(id), 0.4f);
    EXPECT_EQ(mixer.Pitch(id), 1.5f);
    EXPECT_EQ(mixer.ListenerVolume(), 0.7f);
    EXPECT_FALSE(mixer.IsPlaying(id));
  }

  // Finite values outside the range are clamped without a log line. Pitch is stricter at the low
  // end: 1e-9 is raised to kMinPitch, while zero and negative values were refused above.
  Log::Clear();
  mixer.SetVolume(id, 1.5f);
  EXPECT_EQ(mixer.Volume(id), 1.0f);
  mixer.SetVolume(id, -0.5f);
  EXPECT_EQ(mixer.Volume(id), 0.0f);
  mixer.SetPitch(id, 100.0f);
  EXPECT_EQ(mixer.Pitch(id), Mixer::kMaxPitch);
  mixer.SetPitch(id, 1e-9f);
  EXPECT_EQ(mixer.Pitch(id), Mixer::kMinPitch);
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(MixerTest, ADestroyedSourceFadesOutAndItsIdNoLongerReachesAnything) {
  SourceId old = Source(Constant(0.3f, kRate), true);
  mixer.Play(old);
  Mix(100);
  mixer.DestroySource(old);
  EXPECT_FALSE(mixer.IsValid(old));
  EXPECT_FALSE(mixer.IsPlaying(old));
  EXPECT_LT(LargestStep(Mix(kFade)), 0.01f);
  EXPECT_TRUE(AllNear(Mix(100), 0.0f));

  SourceId reused = mixer.CreateSource();  // takes the same slot
  EXPECT_EQ(reused.slot, old.slot);
  // Same slot but unequal ids: this is what lets the mixer tell a stale id from the slot's new
  // owner.
  EXPECT_NE(reused, old);
  Log::Clear();
  mixer.PlayOneShot(old, Constant(0.3f, 100));
  mixer.SetVolume(old, 0.0f);
  EXPECT_EQ(Log::Lines().size(), 2u);
  EXPECT_FALSE(mixer.IsPlaying(reused));
  // The stale SetVolume asked for 0, so a volume of 1 shows that it did not reach the new source.
  EXPECT_EQ(mixer.Volume(reused), 1.0f);
  EXPECT_TRUE(AllNear(Mix(100), 0.0f));
}

TEST_F(MixerTest, TooManyOneShotsCutTheOldestAndSayItOnce) {
  SourceId id = mixer.CreateSource();
  const std::size_t extra = 36;
  // Each one-shot is a frame longer than the one before. The first 36 are cut, which leaves
  // lengths from 1036 to kMaxVoices + 1035, and every survivor ends on a frame of its own.
  for (std::size_t i = 0; i < Mixer::kMaxVoices + extra; ++i) mixer.PlayOneShot(id, Constant(0.001f, 1000 + i));
  const Mixer::Stats stats = mixer.stats();
  EXPECT_EQ(stats.voices, Mixer::kMaxVoices);
  EXPECT_EQ(stats.voicesStolen, extra);
  EXPECT_EQ(Log::Lines().size(), 1u);
  // The survivors are the newest, so the last one ends last.
  EXPECT_TRUE(AllNear(Mix(1000 + extra), 0.001f * Mixer::kMaxVoices));
  // Brings the total to kMaxVoices + 1034 frames, one short of the longest survivor.
  Mix(Mixer::kMaxVoices - 2);
  EXPECT_TRUE(mixer.IsPlaying(id));
  Mix(1);
  EXPECT_FALSE(mixer.IsPlaying(id));
}

}  // namespace
}  // namespace ks

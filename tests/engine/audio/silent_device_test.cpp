// The silent device keeps audio time in headless runs, to the frame.
#include "engine/audio/silent_device.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/audio/test_clips.h"

namespace ks {
namespace {

// Steps a SilentAudioDevice by hand and checks that the Mixer behind it moves by the same number
// of frames. Opening the device sets the mixer's sample rate; after that Advance turns seconds
// into frames and AdvanceFrames takes frames directly. What happened is read back from the frame
// counters, from whether a source still plays, and from the captured samples.
TEST(SilentAudioDevice, FrameStepsAddUpToWholeSecondsAtEveryRate) {
  for (int rate : {22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    Mixer mixer;
    SilentAudioDevice device(mixer, rate);
    EXPECT_EQ(mixer.sampleRate(), rate);
    // At 22050 Hz a step is 367.5 frames, so the device has to carry the half frame over to the
    // next call. Dropping it each time would give 60 * 367 = 22020.
    for (int i = 0; i < 60; ++i) device.Advance(1.0 / 60);
    EXPECT_EQ(device.framesAdvanced(), static_cast<std::uint64_t>(rate));
    for (int i = 0; i < 540; ++i) device.Advance(1.0 / 60);
    EXPECT_EQ(device.framesAdvanced(), static_cast<std::uint64_t>(10 * rate));
    EXPECT_EQ(mixer.stats().framesPulled, device.framesAdvanced());
  }
}

TEST(SilentAudioDevice, AOneTimeClipStopsPlayingInAHeadlessRun) {
  struct Case {
    int deviceRate;
    int clipRate;
    std::size_t clipFrames;
    int lastPlayingStep;  // of 1/60 s
  };
  // In the first row 59 steps pull 59 * 735 = 43365 of 44100 frames, and step 60 pulls the last.
  // In the second, 10804 / 22050 is about 0.48998 s, between step 29 (0.4833 s) and step 30 (0.5
  // s).
  const Case cases[] = {
      {44100, 44100, 44100, 59},  // exactly one second
      {48000, 22050, 10804, 29},  // 0.49 s, resampled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceRate);
    Mixer mixer;
    SilentAudioDevice device(mixer, c.deviceRate);
    SourceId id = mixer.CreateSource();
    mixer.SetClip(id, audio_test::Constant(0.5f, c.clipFrames, c.clipRate));
    mixer.Play(id);
    for (int i = 0; i < c.lastPlayingStep; ++i) device.Advance(1.0 / 60);
    EXPECT_TRUE(mixer.IsPlaying(id));
    device.Advance(1.0 / 60);
    EXPECT_FALSE(mixer.IsPlaying(id));
  }
}

TEST(SilentAudioDevice, CapturesOnlyWhenAskedAndRefusesBadTimes) {
  Mixer mixer;
  SilentAudioDevice device(mixer);
  device.AdvanceFrames(100);
  EXPECT_TRUE(device.TakeCaptured().empty());
  device.SetCapture(true);
  device.AdvanceFrames(100);
  // 100 stereo frames are 200 floats. The 100 frames advanced before capture was switched on are
  // not among them.
  EXPECT_EQ(device.TakeCaptured().size(), 200u);
  EXPECT_TRUE(device.TakeCaptured().empty());

  Log::SetEcho(false);
  for (double bad : {-0.1, std::nan(""), std::numeric_limits<double>::infinity()}) {
    // Cleared for each value, so the line found below must come from this one.
    Log::Clear();
    device.Advance(bad);
    EXPECT_TRUE(Log::Contains("silent device")) << bad;
  }
  Log::SetEcho(true);
  // The two AdvanceFrames calls account for all 200 frames; the refused times added none.
  EXPECT_EQ(device.framesAdvanced(), 200u);
}

TEST(OpenAudioDevice, SilentWhenAsked) {
  Mixer mixer;
  AudioDeviceOptions options;
  options.silent = true;
  options.sampleRate = 44100;
  auto device = OpenAudioDevice(mixer, options);
  EXPECT_STREQ(device->kind(), "silent");
  EXPECT_EQ(device->sampleRate(), 44100);
  EXPECT_EQ(mixer.sampleRate(), 44100);
}

}  // namespace
}  // namespace ks

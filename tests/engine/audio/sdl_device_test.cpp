// SDL's device on its dummy driver (no hardware needed), and the fall-back to silence when SDL
// has no driver to give.
#include "engine/audio/sdl_device.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/audio/test_clips.h"

namespace ks {
namespace {

// Waits up to five seconds of real time for `done`; the dummy driver runs at real speed.
template <class F> bool Eventually(F done) {
  // Polls every 5 ms and tests the condition before the deadline, so it is evaluated at least
  // once. The steady clock keeps a change of system time from cutting the wait short.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudioDevice, DummyDriverOpensAndPullsTheMixInBothSampleFormats) {
  for (bool floatOutput : {true, false}) {
    SCOPED_TRACE(floatOutput ? "float" : "16-bit");
    // SDL reads this variable when audio is opened, so it must be set first. It stays set for the
    // whole process, which is why each test that opens a device sets its own.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer;
    AudioDeviceOptions options;
    options.floatOutput = floatOutput;
    options.sampleRate = 44100;
    std::unique_ptr<AudioDevice> device = OpenAudioDevice(mixer, options);
    // Must stop the test on failure: the cast below is valid only for SDL's device.
    ASSERT_STREQ(device->kind(), "sdl");
    EXPECT_EQ(static_cast<SdlAudioDevice&>(*device).driver(), "dummy");
    // The mixer was made without a rate and has to take on the one the device runs at.
    EXPECT_EQ(mixer.sampleRate(), device->sampleRate());

    SourceId id = mixer.CreateSource();
    mixer.PlayOneShot(id, audio_test::Constant(0.2f, 2205, 22050));  // 0.1 s
    EXPECT_TRUE(Eventually([&] { return mixer.stats().framesPulled > 0; }));
    EXPECT_TRUE(Eventually([&] { return !mixer.IsPlaying(id); }));
    // Closes the device while the mixer still exists, since the audio thread pulls from it. The
    // count is read after that and must then stand still.
    device.reset();
    const std::uint64_t pulled = mixer.stats().framesPulled;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixer.stats().framesPulled, pulled);  // closed: no more callbacks
  }
}

TEST(SdlAudioDevice, GameThreadChangesWhileTheAudioThreadMixes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer mixer;
  AudioDeviceOptions options;
  options.bufferFrames = 128;  // many callbacks, so the two threads meet often
  std::unique_ptr<AudioDevice> device = OpenAudioDevice(mixer, options);
  ASSERT_STREQ(device->kind(), "sdl");
  auto engine = audio_test::Constant(0.1f, 4410, 22050);
  auto beep = audio_test::Constant(0.05f, 300, 22050);
  SourceId bus = mixer.CreateSource();
  mixer.SetClip(bus, engine);
  mixer.SetLoop(bus, true);
  mixer.Play(bus);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Each pass adds and destroys one source, while the coprime intervals 3, 7, 11 and 13 keep
  // changing how stop, clip change, pause and resume overlap.
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    mixer.SetPitch(bus, 0.8f + 0.001f * static_cast<float>(i % 1000));
    SourceId hud = mixer.CreateSource();
    mixer.PlayOneShot(hud, beep);
    if (i % 3 == 0) {
      mixer.Stop(bus);
      mixer.Play(bus);
    }
    if (i % 7 == 0) mixer.SetClip(bus, i % 2 ? beep : engine);
    if (i % 11 == 0) mixer.PauseAll();
    if (i % 13 == 0) mixer.ResumeAll();
    mixer.DestroySource(hud);
    std::this_thread::yield();
  }
  // The loop may end between a pause and the next resume.
  mixer.ResumeAll();
  const std::uint64_t before = mixer.stats().framesPulled;
  // Pulls that still go on show that the audio thread was not left blocked.
  EXPECT_TRUE(Eventually([&] { return mixer.stats().framesPulled > before; }));
  // Only `bus` remains; every `hud` was destroyed in its own pass.
  EXPECT_EQ(mixer.stats().sources, 1u);
}

TEST(SdlAudioDevice, NoDriverFallsBackToSilenceWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Log::SetEcho(false);
  Log::Clear();
  Mixer mixer;
  std::unique_ptr<AudioDevice> device = OpenAudioDevice(mixer);
  // Turned back on before the checks, because a failing ASSERT would leave the test early.
  Log::SetEcho(true);
  EXPECT_STREQ(device->kind(), "silent");
  ASSERT_EQ(Log::Lines().size(), 1u);
  EXPECT_EQ(Log::Lines()[0].level, LogLevel::Warning);
  EXPECT_NE(Log::Lines()[0].text.find("playing silently"), std::string::npos) << Log::Lines()[0].text;
  // Still keeps time.
  SourceId id = mixer.CreateSource();
  mixer.PlayOneShot(id, audio_test::Constant(0.2f, 480));
  // 480 frames at 48000 Hz are 0.01 s, so this one step ends the one-shot.
  device->Advance(0.01);
  EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(SdlAudioDevice, BadOptionsAreRefusedBeforeSdlIsAsked) {
  Mixer mixer;
  struct Case {
    int rate, frames;
    const char* says;
  };
  // 64 is a power of two but is refused under the same message, so the buffer size has a lower
  // limit as well.
  for (Case c : {Case{1000, 1024, "sample rate"}, Case{48000, 1000, "power of two"}, Case{48000, 64, "power of two"}}) {
    std::string error;
    AudioDeviceOptions options;
    options.sampleRate = c.rate;
    options.bufferFrames = c.frames;
    // Open reports a refusal through a null result and the error text; it does not fall back to a
    // silent device.
    EXPECT_EQ(SdlAudioDevice::Open(mixer, options, &error), nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ks

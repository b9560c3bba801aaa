// The game's shipped sound effects (made by tools/sounds/make_sounds.py): each loads, is mono
// 22050 Hz, is audible, never clips, starts and ends without a click, and the engine loop joins
// seamlessly.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/audio/wav_reader.h"

namespace ks {
namespace {

// Loads the clips named in kClips from the source tree and measures the samples of each in one
// pass, then holds the results against limits shared by all clips and the length bounds of its own
// row. The loop flag picks which check is made on the clip's ends. File sizes are summed along the
// way for one limit on the whole set.
const std::filesystem::path kSounds = std::filesystem::path(KS_SOURCE_DIR) / "assets" / "sounds";

struct Expected {
  const char* name;
  double minSeconds, maxSeconds;
  bool loop;
};

// Only clips listed here are checked, so a new sound needs a row. Both bounds are in seconds and
// inclusive.
const Expected kClips[] = {
    {"EngineLoop", 0.5, 2.0, true},       {"EngineStart1", 0.8, 2.0, false}, {"EngineOff", 0.5, 1.5, false},
    {"EngineOnOff", 0.3, 1.2, false},     {"gear", 0.1, 0.5, false},         {"Click", 0.03, 0.2, false},
    {"TinyClick", 0.02, 0.2, false},      {"MidClick", 0.03, 0.2, false},    {"IndicatorSound", 0.05, 0.3, false},
    {"ReverseSound", 0.3, 0.6, false},    {"horn", 0.4, 1.5, false},         {"scream1", 0.3, 1.0, false},
    {"scream2", 0.8, 2.0, false},         {"Cash", 0.5, 1.5, false},         {"CheckPoint", 0.3, 1.0, false},
    {"FailSound", 0.8, 2.0, false},       {"fuelFill", 0.8, 2.5, false},
};

TEST(SoundAssets, EachClipIsAudibleCleanAndSmall) {
  std::uintmax_t totalBytes = 0;
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const std::filesystem::path path = kSounds / (std::string(e.name) + ".wav");
    ClipResult r = LoadWavFile(path.string());
    // Fatal, because the clip is dereferenced below. One clip that fails to load ends the whole
    // test, including the size check.
    ASSERT_TRUE(r) << r.error;
    totalBytes += std::filesystem::file_size(path);
    const AudioClip& clip = *r.clip;
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.sampleRate(), 22050);
    EXPECT_GE(clip.duration(), e.minSeconds);
    EXPECT_LE(clip.duration(), e.maxSeconds);

    const std::vector<float>& s = clip.samples();
    double sum = 0, squares = 0;
    float peak = 0, largestStep = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      sum += s[i];
      squares += double{s[i]} * s[i];
      peak = std::max(peak, std::fabs(s[i]));
      if (i > 0) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    }
    // Catches what the peak misses: a single 0.5 sample in a second of silence passes the peak
    // check, but its RMS is 0.5 / sqrt(22050), about 0.003.
    const double rms = std::sqrt(squares / static_cast<double>(s.size()));
    EXPECT_LT(peak, 0.95f) << "leaves no headroom";
    EXPECT_GT(peak, 0.2f) << "too quiet";
    EXPECT_GT(rms, 0.01) << "nearly silent";
    EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 0.01) << "DC offset";
    if (e.loop) {
      // The jump from the last frame back to the first is no bigger than any step inside.
      EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    } else {
      EXPECT_LT(std::fabs(s.front()), 0.01f) << "starts with a click";
      EXPECT_LT(std::fabs(s.back()), 0.01f) << "ends with a click";
    }
  }
  // At 16 bits a sample, mono 22050 Hz takes 44100 bytes a second, so 1 MiB holds a little under
  // 24 seconds for all clips together.
  EXPECT_LT(totalBytes, 1024u * 1024u);
}

}  // namespace
}  // namespace ks

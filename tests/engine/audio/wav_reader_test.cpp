// WAV decoding: the encodings we read, and broken files refused with a message naming them.
#include "engine/audio/wav_reader.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/audio/clip_loader.h"
#include "engine/audio/wav_writer.h"

namespace ks {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds WAV files in memory field by field, so a test can get any one of them wrong, and hands
// the bytes to DecodeWav directly or, by way of a temporary folder, to LoadWavFile and the asset
// store. Small little-endian writers feed the chunk builder, and the chunks are then wrapped in a
// RIFF header. Good files are judged by their decoded samples, broken ones by the text of the
// error, which has to start with the file's name.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Low half first, so 0x12345678 is written as 78 56 34 12.
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Reads exactly four characters, so shorter names need their trailing space, as in "fmt " and "cue
// ".
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
void Chunk(Bytes& b, const char* tag, const Bytes& body) {
  PutTag(b, tag);
  // The size field leaves out the pad byte: a 3-byte body declares 3 but takes up 4 bytes.
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// The defaults describe 16-bit mono PCM at 22050 Hz, and each case names only what differs.
// Designated initializers must follow the order of declaration, so moving a field here can break
// the cases.
struct Fmt {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  int blockAlign = -1;  // -1: what channels and bits imply
  bool extensible = false;
};

Bytes FmtBody(const Fmt& f) {
  Bytes b;
  // Stereo 16-bit gives 2 * 16 / 8 = 4. With 4 bits and one channel the integer division gives 0,
  // which is why the compressed case sets blockAlign itself.
  const std::uint16_t align = f.blockAlign >= 0 ? static_cast<std::uint16_t>(f.blockAlign)
                                                : static_cast<std::uint16_t>(f.channels * f.bits / 8);
  // 0xFFFE marks the extensible format; the real tag then moves into the sub-format written below.
  Put16(b, f.extensible ? 0xFFFE : f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  if (f.extensible) {
    // Size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
    // The whole body comes to 16 + 2 + 22 = 40 bytes.
    Put16(b, 22);
    Put16(b, f.bits);
    // Speaker mask: 4 is front centre, 3 is front left plus front right.
    Put32(b, f.channels == 1 ? 4 : 3);
    Put16(b, f.tag);  // sub-format GUID, plain tag first
    const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), rest, rest + 14);
  }
  return b;
}

// RIFF header around the chunks, with the size field right.
Bytes Riff(const Bytes& chunks) {
  Bytes b;
  PutTag(b, "RIFF");
  // The size counts the "WAVE" tag and the chunks, but not the 8 bytes of "RIFF" and the size
  // itself. For kGood that is 4 + 40 = 44 in a file of 52 bytes.
  Put32(b, static_cast<std::uint32_t>(4 + chunks.size()));
  PutTag(b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

// With a plain 16-byte fmt body the data chunk's size field is at offset 12 + 8 + 16 + 4 = 40 and
// the samples start at 44. The patched cases below rely on these offsets.
Bytes Wav(const Fmt& f, const Bytes& data) {
  Bytes chunks;
  Chunk(chunks, "fmt ", FmtBody(f));
  Chunk(chunks, "data", data);
  return Riff(chunks);
}

Bytes Pcm16(std::initializer_list<int> values) {
  Bytes b;
  // Going through int16_t and then uint16_t keeps the two's complement bits: -1000 becomes 0xFC18.
  for (int v : values) Put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  return b;
}

Bytes Floats(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t u;
    // Copies the bit pattern rather than the value, so NaN and infinity reach the file unchanged.
    std::memcpy(&u, &v, 4);
    Put32(b, u);
  }
  return b;
}

// Four mono frames in 52 bytes. Later tests cut it at 8 bytes (before "WAVE"), 20 (after the fmt
// chunk's header) and 30 (inside the fmt body).
const Bytes kGood = Wav(Fmt{}, Pcm16({0, 1000, -1000, 2000}));

TEST(DecodeWav, ReadsEachSupportedEncoding) {
  struct Case {
    const char* what;
    Bytes file;
    int channels;
    int rate;
    std::vector<float> samples;
  };
  Bytes listThenData;
  Chunk(listThenData, "fmt ", FmtBody(Fmt{}));
  Chunk(listThenData, "LIST", Bytes{'a', 'b', 'c'});  // odd size, padded
  Chunk(listThenData, "data", Pcm16({16384}));
  Chunk(listThenData, "cue ", Bytes(4, 0));  // after the data: ignored
  Bytes unpadded = Wav(Fmt{.bits = 8}, Bytes{128});
  unpadded.pop_back();  // a writer that counted the pad byte in the RIFF size but never wrote it

  // The expected samples show the scaling: 8-bit is (b - 128) / 128 and 16-bit is v / 32768. Those
  // results are exact in a float, so they can be compared with ==. Float data passes through as it
  // is, even 1.5.
  const Case cases[] = {
      {"8-bit mono", Wav(Fmt{.bits = 8}, Bytes{0, 128, 255}), 1, 22050, {-1.0f, 0.0f, 127.0f / 128}},
      {"16-bit stereo", Wav(Fmt{.channels = 2, .rate = 44100}, Pcm16({-32768, 32767, 0, 16384})), 2, 44100,
       {-1.0f, 32767.0f / 32768, 0.0f, 0.5f}},
      {"float mono", Wav(Fmt{.tag = 3, .rate = 48000, .bits = 32}, Floats({0.25f, -0.5f, 1.5f})), 1, 48000,
       {0.25f, -0.5f, 1.5f}},
      {"extensible 16-bit", Wav(Fmt{.extensible = true}, Pcm16({-16384, 8192})), 1, 22050, {-0.5f, 0.25f}},
      {"extensible float", Wav(Fmt{.tag = 3, .bits = 32, .extensible = true}, Floats({0.125f})), 1, 22050, {0.125f}},
      {"other chunks around the data", Riff(listThenData), 1, 22050, {0.5f}},
      {"pad byte counted but missing", unpadded, 1, 22050, {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipResult r = DecodeWav(c.file, "good.wav");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->channels(), c.channels);
    EXPECT_EQ(r.clip->sampleRate(), c.rate);
    EXPECT_EQ(r.clip->samples(), c.samples);
    EXPECT_EQ(r.clip->name(), "good.wav");
  }
}

TEST(DecodeWav, RefusesBrokenFilesNamingThemAndTheFault) {
  struct Case {
    const char* what;
    Bytes file;
    const char* says;
  };
  // Takes the bytes by value, so kGood stays intact. It overwrites in place and leaves the length
  // and the other fields alone.
  auto patched = [](Bytes b, std::size_t at, const char* with) {
    std::memcpy(b.data() + at, with, std::strlen(with));
    return b;
  };
  auto patched32 = [](Bytes b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  Bytes noFmt, noData, dataFirst, shortFmt, shortExtensible;
  Chunk(noFmt, "LIST", Bytes(4, 0));
  Chunk(noData, "fmt ", FmtBody(Fmt{}));
  // Both chunks are well formed here; only their order is wrong.
  Chunk(dataFirst, "data", Pcm16({1}));
  Chunk(dataFirst, "fmt ", FmtBody(Fmt{}));
  Bytes fmt14 = FmtBody(Fmt{});
  // Drops the last two bytes of the 16-byte body, which hold the bits per sample.
  fmt14.resize(14);
  Chunk(shortFmt, "fmt ", fmt14);
  Chunk(shortFmt, "data", Pcm16({1}));
  Bytes ext30 = FmtBody(Fmt{.extensible = true});
  // Cut from 40 bytes to 30: the sub-format tag is still there, but only 6 of the GUID's 16 bytes
  // are.
  ext30.resize(30);
  Chunk(shortExtensible, "fmt ", ext30);
  Chunk(shortExtensible, "data", Pcm16({1}));

  // Where it can, a row breaks one thing only, so the message has to be about that. The three
  // 24-bit bytes form a whole frame, which leaves the encoding as the fault, and "huge data chunk"
  // keeps the RIFF size right so that the chunk's own size is what gets refused. 4000 is reported
  // as 4008 because the 8 header bytes are added.
  const Case cases[] = {
      {"empty file", Bytes{}, "truncated header"},
      {"truncated header", Bytes(kGood.begin(), kGood.begin() + 8), "truncated header"},
      {"wrong magic", patched(kGood, 0, "RIFX"), "expected 'RIFF', found 'RIFX'"},
      {"binary junk", Bytes(64, 0x01), "found 0x01010101"},
      {"not a wave", patched(kGood, 8, "AVI "), "expected 'WAVE'"},
      {"RIFF size beyond the file", patched32(kGood, 4, 4000), "truncated: RIFF header declares 4008 bytes"},
      {"huge declared data size", patched32(patched32(kGood, 4, 0xFFFFFFF0), 40, 0x7FFFFFF0), "truncated"},
      {"huge data chunk", patched32(Wav(Fmt{}, Pcm16({1, 2})), 40, 0x7FFFFFF0), "declares 2147483632 bytes"},
      {"zero channels", Wav(Fmt{.channels = 0, .blockAlign = 2}, Pcm16({1})), "0 channels"},
      {"three channels", Wav(Fmt{.channels = 3}, Pcm16({1, 2, 3})), "3 channels"},
      {"sample rate 0", Wav(Fmt{.rate = 0}, Pcm16({1})), "sample rate 0 Hz"},
      {"sample rate 10 MHz", Wav(Fmt{.rate = 10000000}, Pcm16({1})), "sample rate 10000000 Hz"},
      {"24-bit", Wav(Fmt{.bits = 24}, Bytes{1, 2, 3}), "unsupported encoding"},
      {"64-bit float", Wav(Fmt{.tag = 3, .bits = 64}, Bytes(8, 0)), "unsupported encoding"},
      {"compressed", Wav(Fmt{.tag = 2, .bits = 4, .blockAlign = 1}, Bytes{1}), "format tag 2"},
      {"block align lies", Wav(Fmt{.blockAlign = 3}, Pcm16({1})), "block align 3"},
      {"no fmt chunk", Riff(noFmt), "no fmt chunk"},
      {"no data chunk", Riff(noData), "no data chunk"},
      {"data before fmt", Riff(dataFirst), "before the fmt"},
      {"fmt too short", Riff(shortFmt), "fmt chunk of 14 bytes is too short"},
      {"extensible fmt too short", Riff(shortExtensible), "extensible fmt chunk of 30 bytes"},
      {"no samples", Wav(Fmt{}, Bytes{}), "no sample frames"},
      {"partial frame", Wav(Fmt{.channels = 2}, Pcm16({1, 2, 3})), "not a whole number of 4-byte frames"},
      {"NaN sample", Wav(Fmt{.tag = 3, .bits = 32}, Floats({0.0f, std::nanf("")})), "sample 1 is not a finite number"},
      {"infinite sample", Wav(Fmt{.tag = 3, .bits = 32}, Floats({INFINITY})), "not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipResult r = DecodeWav(c.file, "broken.wav");
    EXPECT_FALSE(r);
    // rfind with position 0 can match only at the start, so this is a "starts with" check.
    EXPECT_EQ(r.error.rfind("broken.wav: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST(DecodeWav, EveryTruncationOfAGoodFileIsRefused) {
  // The 12 data bytes are even in number, so the file ends in sample data and not in a pad byte.
  // The allowance for a missing pad byte therefore never applies, and even the cut one byte short
  // must be refused.
  const Bytes good = Wav(Fmt{.channels = 2}, Pcm16({1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(DecodeWav(good, "good.wav"));
  for (std::size_t n = 0; n < good.size(); ++n) {
    ClipResult r = DecodeWav(std::span(good.data(), n), "cut.wav");
    EXPECT_FALSE(r) << n << " bytes";
    EXPECT_EQ(r.error.rfind("cut.wav: ", 0), 0u) << r.error;
  }
}

// Gives each test its own folder, named after the running test, so that tests run side by side
// don't share files. SetUp also clears what an aborted run may have left there.
class WavFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ks_audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps newline translation away from the bytes. The temporary stream closes at
    // the end of the statement, so the file is flushed before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(WavFiles, WrittenClipsReadBackWithinHalfAStep) {
  ClipResult made = AudioClip::FromSamples("tone", {0.0f, 0.5f, -0.5f, 0.999f, -1.0f, 0.25f}, 2, 32000);
  ASSERT_TRUE(made) << made.error;
  std::string error;
  const std::string path = (dir_ / "tone.wav").string();
  ASSERT_TRUE(WriteWav16(*made.clip, path, &error)) << error;
  ClipResult back = LoadWavFile(path);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back.clip->channels(), 2);
  EXPECT_EQ(back.clip->sampleRate(), 32000);
  ASSERT_EQ(back.clip->samples().size(), 6u);
  // The reader divides by 32768, so 0.999 (32735.23 steps) comes back about a quarter step off and
  // the other values can be exact. A writer that scaled by 32767 would fail on -1.0, which would
  // be a full step out.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(back.clip->samples()[i], made.clip->samples()[i], 0.5 / 32768) << i;
}

TEST_F(WavFiles, MissingOrBrokenFilesNameTheirPath) {
  const std::string missing = (dir_ / "missing.wav").string();
  ClipResult r = LoadWavFile(missing);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, missing + ": cannot open file");

  const std::string broken = Write("broken.wav", Bytes(kGood.begin(), kGood.begin() + 30));
  r = LoadWavFile(broken);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error.rfind(broken + ": ", 0), 0u) << r.error;
}

TEST_F(WavFiles, ClipAssetsLoadByNameFromTheirFolderOnly) {
  Write("horn.wav", kGood);
  Write("broken.wav", Bytes(kGood.begin(), kGood.begin() + 20));
  AssetStore store;
  RegisterAudioClipLoader(store, dir_.string());
  // The extension is optional, and the clip keeps the name it was asked for, not the file's path.
  for (const char* name : {"horn", "horn.wav"}) {
    std::string error;
    auto clip = store.Get<AudioClip>(name, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frameCount(), 4u);
    EXPECT_EQ(clip->name(), name);
  }
  struct Case {
    const char* name;
    const char* says;
  };
  // A name that would leave the folder is refused for that reason and not as a missing file.
  // "a/../../horn" goes into a subfolder first and then climbs out, so looking only at the start
  // of the name would not be enough.
  for (Case c : {Case{"../horn", "inside the sounds folder"}, Case{"/etc/passwd", "inside the sounds folder"},
                 Case{"a/../../horn", "inside the sounds folder"}, Case{"", "inside the sounds folder"},
                 Case{"nothing", "nothing.wav: cannot open file"}, Case{"broken", "broken.wav: truncated"}}) {
    std::string error;
    EXPECT_FALSE(store.Get<AudioClip>(c.name, &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace ks

/*
 * Builds a complete WAV image in memory, a fixed 44-byte header followed by the samples, and
 * optionally writes it to disk in one go. The Put helpers append low byte first whatever the
 * host's byte order.
 */
#include "engine/audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"

namespace ks {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav16(const AudioClip& clip) {
  const auto& s = clip.samples();
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  const std::uint32_t channels = static_cast<std::uint32_t>(clip.channels());
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.sampleRate());
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4. DecodeWav refuses
  // a file whose bytes per frame do not fit its format.
  Put32(out, rate * channels * 2);
  Put16(out, channels * 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float v : s) {
    // The reader's scale (1/32768), so a written clip reads back within half a step.
    const long q = std::clamp(std::lround(static_cast<double>(v) * 32768.0), -32768L, 32767L);
    // A sample of -0.5 becomes -16384, or 0xC000, stored as 00 C0. A sample of 1.0 is clamped to
    // 32767 and so reads back just below 1.
    Put16(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))));
  }
  return out;
}

bool WriteWav16(const AudioClip& clip, const std::string& path, std::string* error) {
  const std::vector<std::uint8_t> bytes = EncodeWav16(clip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open skips the write and ends up here too.
  if (!out) {
    if (error) *error = Cat(path, ": cannot write file");
    return false;
  }
  return true;
}

}  // namespace ks

/*
 * Turns the bytes of a RIFF file into float samples and hands them to AudioClip::FromSamples.
 * DecodeWav walks the chunks up to the first data chunk and only then judges the format it
 * collected, so the conversion loops can rely on a known sample width and a whole number of
 * frames. LoadWavFile reads a file into memory and passes it to DecodeWav. Failures found on
 * either path come back through Fail as a ClipResult carrying an error text.
 */
#include "engine/audio/wav_reader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/log.h"

namespace ks {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: a byte of 0x80 or more, promoted to a signed int, would
// run into the sign bit when shifted by 24.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Four-character codes shown as text when printable, as hex otherwise.
std::string FourCC(const std::uint8_t* p) {
  std::string s;
  bool printable = true;
  for (int i = 0; i < 4; ++i) printable = printable && p[i] >= 0x20 && p[i] < 0x7F;
  if (printable) return Cat("'", std::string(reinterpret_cast<const char*>(p), 4), "'");
  // Bytes 00 01 02 ff come out as 0x000102ff, high nibble first.
  static const char* hex = "0123456789abcdef";
  s = "0x";
  for (int i = 0; i < 4; ++i) {
    s += hex[p[i] >> 4];
    s += hex[p[i] & 15];
  }
  return s;
}

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  int blockAlign = 0;
};

ClipResult Fail(std::string_view name, const std::string& why) {
  ClipResult r;
  r.error = Cat(name, ": ", why);
  return r;
}

}  // namespace

ClipResult DecodeWav(std::span<const std::uint8_t> bytes, std::string_view name) {
  const std::size_t size = bytes.size();
  const std::uint8_t* b = bytes.data();
  if (size < 12) return Fail(name, Cat("truncated header: ", size, " bytes, a WAV file needs at least 12"));
  if (std::memcmp(b, "RIFF", 4) != 0) return Fail(name, Cat("not a WAV file: expected 'RIFF', found ", FourCC(b)));
  if (std::memcmp(b + 8, "WAVE", 4) != 0) return Fail(name, Cat("not a WAV file: expected 'WAVE', found ", FourCC(b + 8)));
  // The declared size leaves out the tag and the size field, hence the 8. The sum is made in 64
  // bits because a size near 2^32 would wrap in 32 bits and pass the check below.
  std::uint64_t riffEnd = std::uint64_t{U32(b + 4)} + 8;
  if (riffEnd == std::uint64_t{size} + 1) riffEnd = size;  // writers that count a pad byte they never wrote
  if (riffEnd > size) return Fail(name, Cat("truncated: RIFF header declares ", riffEnd, " bytes, the file has ", size));
  // Chunks are measured against the declared end, so bytes after it are ignored.
  const std::size_t end = static_cast<std::size_t>(riffEnd);

  Format fmt;
  bool haveFmt = false;
  const std::uint8_t* data = nullptr;
  std::size_t dataBytes = 0;
  std::size_t pos = 12;
  // Stops at the first data chunk; chunks after it are not looked at. If several fmt chunks
  // precede it, the last one counts.
  while (pos < end && !data) {
    if (end - pos < 8) return Fail(name, Cat("truncated chunk header at byte ", pos));
    const std::uint8_t* id = b + pos;
    const std::uint64_t chunkSize = U32(b + pos + 4);
    const std::size_t body = pos + 8;
    // Compared by subtraction, which cannot wrap: the header check above guarantees that body is
    // at most end.
    if (chunkSize > end - body) {
      return Fail(name, Cat("chunk ", FourCC(id), " at byte ", pos, " declares ", chunkSize, " bytes but only ", end - body,
                            " remain"));
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (chunkSize < 16) return Fail(name, Cat("fmt chunk of ", chunkSize, " bytes is too short (needs 16)"));
      const std::uint8_t* f = b + body;
      fmt.tag = U16(f);
      fmt.channels = U16(f + 2);
      fmt.rate = U32(f + 4);
      fmt.blockAlign = U16(f + 12);
      fmt.bits = U16(f + 14);
      if (fmt.tag == kFormatExtensible) {
        if (chunkSize < 40) return Fail(name, Cat("extensible fmt chunk of ", chunkSize, " bytes is too short (needs 40)"));
        fmt.tag = U16(f + 24);  // the first two bytes of the sub-format GUID carry the plain tag
      }
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFmt) return Fail(name, "data chunk comes before the fmt chunk");
      data = b + body;
      dataBytes = static_cast<std::size_t>(chunkSize);
    }
    // A 5-byte chunk at byte 12 has its body at 20 and the next header at 26. An odd last chunk
    // without its pad puts pos one past end, which simply finishes the loop.
    pos = body + static_cast<std::size_t>(chunkSize) + (chunkSize & 1);  // chunks are padded to even sizes
  }
  if (!haveFmt) return Fail(name, "no fmt chunk");
  if (!data) return Fail(name, "no data chunk");

  if (fmt.channels != 1 && fmt.channels != 2) {
    return Fail(name, Cat(fmt.channels, " channels (only mono and stereo are supported)"));
  }
  // Compared unsigned, ahead of the conversion to int at the end, so a huge rate is refused here
  // instead of turning negative.
  if (fmt.rate < static_cast<std::uint32_t>(AudioClip::kMinRate) || fmt.rate > static_cast<std::uint32_t>(AudioClip::kMaxRate)) {
    return Fail(name, Cat("sample rate ", fmt.rate, " Hz outside ", AudioClip::kMinRate, "..", AudioClip::kMaxRate));
  }
  const bool pcm8 = fmt.tag == kFormatPcm && fmt.bits == 8;
  const bool pcm16 = fmt.tag == kFormatPcm && fmt.bits == 16;
  const bool float32 = fmt.tag == kFormatFloat && fmt.bits == 32;
  if (!pcm8 && !pcm16 && !float32) {
    return Fail(name, Cat("unsupported encoding (format tag ", fmt.tag, ", ", fmt.bits,
                          " bits); use PCM 8 or 16-bit or float 32-bit"));
  }
  // Only 8, 16 or 32 bits get this far, so the division is exact and the result is never zero.
  // 16-bit stereo gives 4.
  const int frameBytes = fmt.channels * fmt.bits / 8;
  if (fmt.blockAlign != frameBytes) {
    return Fail(name, Cat("block align ", fmt.blockAlign, " does not match ", fmt.channels, " channels of ", fmt.bits, " bits"));
  }
  if (dataBytes == 0) return Fail(name, "no sample frames");
  if (dataBytes % static_cast<std::size_t>(frameBytes) != 0) {
    return Fail(name, Cat("data chunk of ", dataBytes, " bytes is not a whole number of ", frameBytes, "-byte frames"));
  }

  // Counts samples over all channels, not frames: 8 bytes of 16-bit stereo are 4 samples, or 2
  // frames.
  const std::size_t count = dataBytes / static_cast<std::size_t>(fmt.bits / 8);
  std::vector<float> samples(count);
  if (pcm8) {
    // Unsigned bytes are centred on 128: 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
    for (std::size_t i = 0; i < count; ++i) samples[i] = (static_cast<float>(data[i]) - 128.0f) / 128.0f;
  } else if (pcm16) {
    for (std::size_t i = 0; i < count; ++i) {
      // The int16 cast restores the sign: bytes 00 80 read as 0x8000, which is -32768 and becomes
      // -1.
      samples[i] = static_cast<float>(static_cast<std::int16_t>(U16(data + 2 * i))) / 32768.0f;
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t bitsValue = U32(data + 4 * i);
      float v;
      // Copies the bit pattern rather than converting the number. Values beyond -1..1 are kept as
      // they are.
      std::memcpy(&v, &bitsValue, sizeof v);
      if (!std::isfinite(v)) return Fail(name, Cat("sample ", i, " is not a finite number"));
      samples[i] = v;
    }
  }
  return AudioClip::FromSamples(std::string(name), std::move(samples), fmt.channels, static_cast<int>(fmt.rate));
}

ClipResult LoadWavFile(const std::string& path) {
  // Opening at the end makes tellg give the size, so the limit is checked before memory is taken
  // for the file. The read then needs the seek back to 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Fail(path, "cannot open file");
  const std::streamoff size = in.tellg();
  if (size < 0) return Fail(path, "cannot read file size");
  if (static_cast<std::uint64_t>(size) > kMaxWavFileBytes) {
    return Fail(path, Cat("file of ", size, " bytes is larger than the ", kMaxWavFileBytes, "-byte limit"));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  // An empty file skips the read and is reported by DecodeWav as a truncated header.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return Fail(path, "read failed");
  return DecodeWav(bytes, path);
}

}  // namespace ks

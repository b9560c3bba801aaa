/*
 * Compares preference values by type and bits, and hashes a key with its value into the checksum
 * stored beside each row. The byte order and type tags fed to the hash are part of the file
 * format: changing them makes existing rows fail their check on load.
 */
#include "engine/prefs/pref_value.h"

#include <bit>

namespace ks {
namespace {

struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void Byte(std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  }
  void U64(std::uint64_t v) {
    // Low byte first on any host: 258 is fed as 2, 1, then six zeros.
    for (int i = 0; i < 8; ++i) Byte(std::uint8_t(v >> (8 * i)));
  }
  void Bytes(std::string_view s) {
    // The length goes first, so bytes cannot move between key and value unnoticed.
    U64(s.size());
    for (char c : s) Byte(std::uint8_t(c));
  }
};

}  // namespace

bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

std::int64_t RowChecksum(std::string_view key, const PrefValue& value) {
  Fnv f;
  f.Byte(std::uint8_t('k'));
  f.Bytes(key);
  if (const int* i = std::get_if<int>(&value)) {
    f.Byte(std::uint8_t('i'));
    f.U64(std::bit_cast<std::uint32_t>(*i));
  } else if (const float* x = std::get_if<float>(&value)) {
    // The tag separates equal bit patterns: int 1065353216 and float 1.0f are both 0x3F800000.
    f.Byte(std::uint8_t('f'));
    f.U64(std::bit_cast<std::uint32_t>(*x));
  } else {
    f.Byte(std::uint8_t('s'));
    f.Bytes(std::get<std::string>(value));
  }
  return std::bit_cast<std::int64_t>(f.h);
}

}  // namespace ks

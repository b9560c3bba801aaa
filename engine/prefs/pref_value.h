// One stored preference value and the row checksum that guards it on disk.
// Depends on the standard library only; never touches the file system.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace ks {

// The type travels with the value: a key holds exactly one of these.
using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::unordered_map<std::string, PrefValue>;

// Same type and same bits (so 0.0f and -0.0f differ, and rewriting one over the other is
// not skipped as a no-op).
bool SameValue(const PrefValue& a, const PrefValue& b);

// 64-bit FNV-1a over the type, the key and the value in a fixed little-endian layout.
// SQLite checks its pages' structure but not their payload: a flipped bit inside a stored
// number would otherwise read back as a different, plausible value.
std::int64_t RowChecksum(std::string_view key, const PrefValue& value);

}  // namespace ks

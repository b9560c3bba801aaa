/*
 * Maps a device language name to an enum value and uses that value as an array index, for the
 * localization name or the message text alike, so both arrays must keep the enum's order.
 */
#include "game/level/language_rule.h"

#include "engine/text/arabic_shaper.h"

namespace ks {

// The match is exact, case included: "french" or an empty name falls through to English.
MessageLanguage MessageLanguageOf(std::string_view l) {
  if (l == "Arabic") return MessageLanguage::Arabic;
  if (l == "Chinese" || l == "ChineseSimplified" || l == "ChineseTraditional") return MessageLanguage::Chinese;
  if (l == "French") return MessageLanguage::French;
  if (l == "German") return MessageLanguage::German;
  if (l == "Japanese") return MessageLanguage::Japanese;
  if (l == "Portuguese") return MessageLanguage::Portuguese;
  if (l == "Russian") return MessageLanguage::Russian;
  if (l == "Spanish") return MessageLanguage::Spanish;
  if (l == "Turkish") return MessageLanguage::Turkish;
  return MessageLanguage::English;
}

const char* LocalizationLanguageName(MessageLanguage language) {
  // Indexed by enum value, so Chinese, value 4, reads the fifth name; reordering only one side
  // still compiles but returns wrong names.
  static constexpr const char* kNames[kMessageLanguages] = {"English",    "Russian", "Spanish",  "French",   "Chinese",
                                                            "Arabic",     "Portuguese", "Turkish", "Japanese", "German"};
  return kNames[std::size_t(language)];
}

std::string ChooseText(const LocalizedMessage& texts, std::string_view systemLanguage) {
  const MessageLanguage l = MessageLanguageOf(systemLanguage);
  const std::string_view chosen = texts[std::size_t(l)];
  return l == MessageLanguage::Arabic ? ArabicShaper::Shape(chosen) : std::string(chosen);
}

}  // namespace ks

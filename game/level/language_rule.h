// The rule that picks one of a message's ten texts from the device's system language, and
// the language name given to the localization component. Every localized message of the
// game passes its texts in one fixed order (English, Russian, Spanish, French, Chinese,
// Arabic, Portuguese, Turkish, Japanese, German); the Arabic text is shaped for display.
// Pure: no state; depends on the Arabic shaper only.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace ks {

enum class MessageLanguage { English, Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German };
inline constexpr std::size_t kMessageLanguages = 10;

// One message: its ten texts in the fixed order above.
using LocalizedMessage = std::array<std::string_view, kMessageLanguages>;

// The text column for a device language name as the engine reports it ("English",
// "ChineseTraditional", "Korean", ...); anything not listed reads English.
MessageLanguage MessageLanguageOf(std::string_view systemLanguage);
// The name the localization component knows the column by ("Chinese" for all three Chinese).
const char* LocalizationLanguageName(MessageLanguage language);

// The chosen text, Arabic shaped.
std::string ChooseText(const LocalizedMessage& texts, std::string_view systemLanguage);

}  // namespace ks

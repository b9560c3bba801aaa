// Localized labels. A `Localization` component (the game keeps one on a scene object) holds
// the current language by name; `LocalizedText` components look their key up in a table of
// texts per language and write the chosen text into the text field of a sibling label, again
// whenever the language changes. Arabic entries are shaped before they are shown.
// Depends on ks_core and the shaper; knows no widget class: the label is any component on
// the same object with a string field named "text".
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace ks {

// Texts by key, then by language name: assets/text/<name>.loc.json,
//   { "Drive": { "English": "Drive", "Arabic": "قيادة", ... }, ... }
class LocalizationTable final : public Asset {
public:
  static constexpr const char* kAssetType = "LocalizationTable";
  const char* assetType() const override { return kAssetType; }
  std::map<std::string, std::map<std::string, std::string>> entries;
  // The text for `key` in `language`, falling back to English, then to the key itself.
  std::string Lookup(const std::string& key, const std::string& language) const;
};

std::shared_ptr<LocalizationTable> ReadLocalizationTable(std::string_view json, const std::string& fileName, std::string& error);

class Localization : public Component {
  KS_COMPONENT(Localization, Component)

public:
  std::string currentLanguage = "English";
  std::shared_ptr<LocalizationTable> table;

  void SetLanguage(std::string name);
  // Bumped on every change, so labels know when to refresh.
  uint64_t version() const { return version_; }

private:
  uint64_t version_ = 1;
};

class LocalizedText : public Component {
  KS_COMPONENT(LocalizedText, Component)

public:
  std::string key;
  // The localization to follow; the first active one in the scene when unset.
  Ref<Localization> localization;

  void OnEnable() override;
  void Update() override;
  void Refresh();

private:
  Localization* Follow();
  uint64_t seen_ = 0;
  uint64_t lastSearch_ = 0;  // frame of the last scene search + 1; 0: none yet
  std::string seenLanguage_;
  std::string seenKey_;
};

void InstallLocalizationLoader(Engine& engine, const std::filesystem::path& dataRoot);

}  // namespace ks

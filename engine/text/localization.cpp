/*
 * Parses a table of texts per key and language, and keeps labels in step with the current
 * language. Each LocalizedText polls in Update: Follow finds the Localization, and a difference
 * from the remembered version, language or key leads to Refresh. Refresh looks the text up and
 * writes it through reflection into a sibling component. Tables come from a loader that must be
 * installed on the engine before assets of that type can be read.
 */
#include "engine/text/localization.h"

#include <nlohmann/json.hpp>

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/text/arabic_shaper.h"

namespace ks {

std::string LocalizationTable::Lookup(const std::string& key, const std::string& language) const {
  auto it = entries.find(key);
  if (it == entries.end()) return key;
  auto l = it->second.find(language);
  // Shaping happens on each lookup, so the table keeps the text as it was read. The comparison is
  // exact: "arabic" would miss both the entry and the shaping.
  if (l != it->second.end()) return language == "Arabic" ? ArabicShaper::Shape(l->second) : l->second;
  auto en = it->second.find("English");
  return en != it->second.end() ? en->second : key;
}

std::shared_ptr<LocalizationTable> ReadLocalizationTable(std::string_view text, const std::string& file, std::string& error) {
  using json = nlohmann::json;
  // The final false turns parse exceptions off; bad syntax yields a discarded value, tested next.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object of keys";
    return nullptr;
  }
  auto t = std::make_shared<LocalizationTable>();
  for (auto& [key, langs] : j.items()) {
    if (!langs.is_object()) {
      error = file + ": " + key + ": expected an object of language names";
      // One bad entry rejects the whole table, so a caller never receives a partly filled one.
      return nullptr;
    }
    for (auto& [lang, s] : langs.items()) {
      if (!s.is_string()) {
        error = file + ": " + key + "." + lang + ": expected a string";
        return nullptr;
      }
      t->entries[key][lang] = s.get<std::string>();
    }
  }
  return t;
}

void Localization::SetLanguage(std::string name) {
  // Setting the same language again leaves the version alone, which spares the labels a refresh.
  if (name == currentLanguage) return;
  currentLanguage = std::move(name);
  ++version_;
}

void Localization::Reflect(ClassBuilder<Localization>& c) {
  c.Field("currentLanguage", &Localization::currentLanguage).Field("table", &Localization::table).Op("SetLanguage", &Localization::SetLanguage);
}
KS_DEFINE_COMPONENT(Localization)

void LocalizedText::OnEnable() { Refresh(); }

Localization* LocalizedText::Follow() {
  Localization* loc = localization.get();
  // Without one in the scene, look again about once a second rather than walk the scene
  // every frame for every label.
  const uint64_t frame = engine().time().frameCount();
  if (!loc && (lastSearch_ == 0 || frame >= lastSearch_ + 60)) {
    // The +1 keeps a search made on frame 0 distinct from "none yet". A failed search on frame 100
    // stores 101, so the next one runs at frame 161.
    lastSearch_ = frame + 1;
    loc = engine().FindObjectOfType<Localization>();
    localization = loc;
  }
  return loc;
}

void LocalizedText::Update() {
  Localization* loc = Follow();
  // The language is compared as well as the version because currentLanguage is a public field, and
  // writing it directly does not bump the version. seen_ starts at 0 and versions at 1, so the
  // first Update with a localization refreshes.
  if (loc && (loc->version() != seen_ || loc->currentLanguage != seenLanguage_ || key != seenKey_)) Refresh();
}

void LocalizedText::Refresh() {
  Localization* loc = localization.get();
  if (!loc) {
    lastSearch_ = 0;  // an explicit refresh always looks
    loc = Follow();
  }
  // Leaving before the seen values are stored makes Update try again until a table is set.
  if (!loc || !loc->table) return;
  seen_ = loc->version();
  seenLanguage_ = loc->currentLanguage;
  seenKey_ = key;
  const std::string text = loc->table->Lookup(key, loc->currentLanguage);
  // Only the first sibling with a string field "text" is written; any later ones keep their
  // contents.
  for (std::size_t i = 0; i < object().componentCount(); ++i) {
    Component* c = object().componentAt(i);
    if (c == this) continue;
    if (const FieldInfo* f = c->GetClass().FindField("text"); f && f->type.kind == Kind::String) {
      std::string err;
      f->set(static_cast<void*>(c), Value(text), err);
      return;
    }
  }
}

void LocalizedText::Reflect(ClassBuilder<LocalizedText>& c) {
  c.Field("key", &LocalizedText::key).Field("localization", &LocalizedText::localization).Op("Refresh", &LocalizedText::Refresh);
}
KS_DEFINE_COMPONENT(LocalizedText)

void InstallLocalizationLoader(Engine& engine, const std::filesystem::path& dataRoot) {
  const std::filesystem::path dir = dataRoot / "assets" / "text";
  // The folder is captured by value because the loader can run after this function has returned.
  engine.assets().RegisterLoader(LocalizationTable::kAssetType, [dir](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    const auto file = dir / (name + ".loc.json");
    std::string text;
    if (!ReadTextFile(file, text, error)) return nullptr;
    return ReadLocalizationTable(text, file.string(), error);
  });
}

}  // namespace ks

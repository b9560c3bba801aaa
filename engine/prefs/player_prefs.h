// Static access to the running app's preference store, the way game code reads and writes
// it. The app binds its Prefs at start; until then (and after it is destroyed) every call
// acts as an empty store that cannot be written, and the first such call is logged.
// Depends on Prefs; owns nothing.
#pragma once
#include "engine/prefs/prefs.h"

#include <string>

namespace ks {

class PlayerPrefs {
public:
  // The store is not owned; a Prefs unbinds itself when destroyed.
  static void Bind(Prefs* prefs);
  static Prefs* Bound();

  static bool HasKey(const std::string& key);
  static std::optional<PrefValue> Get(const std::string& key);
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static bool SetInt(const std::string& key, int v);
  static bool SetFloat(const std::string& key, float v);
  static bool SetString(const std::string& key, const std::string& v);
  static bool DeleteKey(const std::string& key);
  static bool DeleteAll();
};

}  // namespace ks

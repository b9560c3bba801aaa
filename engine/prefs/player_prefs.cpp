/*
 * Forwards static preference calls to whichever Prefs is currently bound. Each read or write
 * fetches the pointer through Store, which also logs the missing-store error, and then either
 * calls the same method on the store or answers as an empty one would: defaults for reads, false
 * for the rest. The pointer is borrowed, so it must be unbound before its Prefs goes away.
 */
#include "engine/prefs/player_prefs.h"

#include "engine/core/log.h"

namespace ks {
namespace {

// The one static the game's design names; everything else reaches the store through it.
struct Binding {
  Prefs* prefs = nullptr;
  bool warned = false;
};
Binding& binding() {
  static Binding b;
  return b;
}

Prefs* Store(const std::string& key) {
  Binding& b = binding();
  // The flag limits the error to one line per unbound period, however many calls follow.
  if (!b.prefs && !b.warned) {
    b.warned = true;
    Log::Error("prefs: PlayerPrefs used with no store bound (first key '", key,
               "'); reads give defaults and writes are not saved");
  }
  return b.prefs;
}

}  // namespace

void PlayerPrefs::Bind(Prefs* prefs) {
  binding().prefs = prefs;
  // Clearing the flag means that use after a later unbind is logged again, not silently ignored.
  binding().warned = false;
}

Prefs* PlayerPrefs::Bound() { return binding().prefs; }

bool PlayerPrefs::HasKey(const std::string& key) {
  Prefs* p = Store(key);
  return p && p->HasKey(key);
}
std::optional<PrefValue> PlayerPrefs::Get(const std::string& key) {
  Prefs* p = Store(key);
  return p ? p->Get(key) : std::nullopt;
}
int PlayerPrefs::GetInt(const std::string& key, int def) {
  Prefs* p = Store(key);
  return p ? p->GetInt(key, def) : def;
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
  Prefs* p = Store(key);
  return p ? p->GetFloat(key, def) : def;
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
  Prefs* p = Store(key);
  return p ? p->GetString(key, def) : def;
}
bool PlayerPrefs::SetInt(const std::string& key, int v) {
  Prefs* p = Store(key);
  return p && p->SetInt(key, v);
}
bool PlayerPrefs::SetFloat(const std::string& key, float v) {
  Prefs* p = Store(key);
  return p && p->SetFloat(key, v);
}
bool PlayerPrefs::SetString(const std::string& key, const std::string& v) {
  Prefs* p = Store(key);
  return p && p->SetString(key, v);
}
bool PlayerPrefs::DeleteKey(const std::string& key) {
  Prefs* p = Store(key);
  return p && p->DeleteKey(key);
}
bool PlayerPrefs::DeleteAll() {
  Prefs* p = Store("");
  return p && p->DeleteAll();
}

}  // namespace ks

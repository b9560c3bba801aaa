// A preference store on a temporary file of the running test's own, bound to PlayerPrefs for
// as long as it lives; on its end the binding goes and so does the file.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/prefs.h"

namespace ks::test {

class TempPrefs {
public:
  // `prefix` names the folder: "kerbside-<prefix>-<pid>-<test>" in the temporary folder.
  explicit TempPrefs(const std::string& prefix);
  ~TempPrefs();
  TempPrefs(const TempPrefs&) = delete;
  TempPrefs& operator=(const TempPrefs&) = delete;

  Prefs* get() const { return prefs_.get(); }
  Prefs* operator->() const { return prefs_.get(); }

private:
  std::filesystem::path dir_;
  std::unique_ptr<Prefs> prefs_;
};

}  // namespace ks::test

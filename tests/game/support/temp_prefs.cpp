#include "tests/game/support/temp_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

namespace ks::test {

TempPrefs::TempPrefs(const std::string& prefix) {
  // A parameterised test's name holds a '/', which would make a folder below the temp one.
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  dir_ = std::filesystem::temp_directory_path() / Cat("kerbside-", prefix, "-", ::getpid(), "-", test);
  std::filesystem::remove_all(dir_);
  prefs_ = std::make_unique<Prefs>(dir_ / "prefs.sqlite");
  PlayerPrefs::Bind(prefs_.get());
}

TempPrefs::~TempPrefs() {
  PlayerPrefs::Bind(nullptr);
  prefs_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace ks::test

// Device services: which URLs may be opened, and the screen-sleep and frame-rate settings
// reaching the platform when the game changes them.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/device_services.h"

namespace ks {
namespace {

// CheckUrl returns an empty string for a link that may be opened and a reason for one that may
// not. The table holds near misses: the upper-case scheme passes, while "https:example.org" fails
// for its missing slashes although mailto needs none.
TEST(Urls, OnlyWebStoreAndMailLinksAreOpened) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.org/kerbside", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"market://details?id=org.example.kerbside", true},
      {"mailto:support@example.org", true},
      {"", false},
      {"example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"https:example.org", false},
      {"https://", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckUrl(c.url).empty(), c.ok) << c.url << ": " << CheckUrl(c.url);
  // A 20-character prefix plus 3000 letters is well formed, so only its length can get it refused.
  EXPECT_FALSE(CheckUrl("https://example.org/" + std::string(3000, 'a')).empty());
}

class Services : public ::testing::Test {
protected:
  void SetUp() override {
    // The raw pointer is taken before the move because DeviceServices then owns the backend; use
    // it only while the services keep that backend.
    auto b = std::make_unique<RecordingDeviceBackend>();
    backend = b.get();
    services = &engine.AddModule(std::make_unique<DeviceServices>(std::move(b)));
  }
  Engine engine;
  DeviceServices* services = nullptr;
  RecordingDeviceBackend* backend = nullptr;
};

TEST_F(Services, OpenURLPassesCheckedLinksOnly) {
  EXPECT_TRUE(services->OpenURL("https://example.org/rate"));
  // Echo is off just around the refusal expected here; the log still records the message, which
  // Contains looks up afterwards.
  Log::SetEcho(false);
  EXPECT_FALSE(services->OpenURL("file:///etc/passwd"));
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains("OpenURL: the URL 'file:///etc/passwd' has no http, https, mailto or market scheme"));
  EXPECT_EQ(backend->urls, std::vector<std::string>{"https://example.org/rate"});
}

TEST_F(Services, SleepAndFrameRateFollowTheSettingsAtTheFrameEnd) {
  services->SetDisplayRate(75);
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(backend->screenKeptOn);
  EXPECT_EQ(backend->frameCap, 75) << "-1 is the display's rate";

  engine.settings().sleepTimeout = SleepTimeout::Never;
  engine.settings().targetFrameRate = 60;
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(backend->screenKeptOn);
  EXPECT_EQ(backend->frameCap, 60);

  engine.settings().sleepTimeout = SleepTimeout::System;
  Log::SetEcho(false);
  // 5000 is out of range, so the cap goes back to the display's 75 rather than staying at 60 or
  // being clamped to 1000.
  engine.settings().targetFrameRate = 5000;
  engine.Frame(1.0 / 60);
  Log::SetEcho(true);
  EXPECT_FALSE(backend->screenKeptOn);
  EXPECT_EQ(backend->frameCap, 75);
  EXPECT_EQ(services->appliedFrameCap(), 75);
  EXPECT_TRUE(Log::Contains("targetFrameRate 5000 is outside 1..1000"));

  // A new backend hears the current settings too.
  auto fresh = std::make_unique<RecordingDeviceBackend>();
  RecordingDeviceBackend* f = fresh.get();
  services->SetBackend(std::move(fresh));
  // No setting changes before this frame, so sending only changed values would leave the new
  // backend without its cap.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(f->frameCap, 75);
}

}  // namespace
}  // namespace ks

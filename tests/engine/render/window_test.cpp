/*
 * Checks that creating a window either yields a usable GL context or fails with a null result and
 * a message naming the cause. Environment variables are changed through a guard object, so the
 * failing case can be forced on a machine that has a display. The offscreen test is skipped where
 * no such context can be made.
 */
#include "engine/platform/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace ks {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change, because setenv and unsetenv may invalidate the
    // pointer from getenv. An empty optional means the variable was unset, which differs from set
    // but empty.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

private:
  // Not copied, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Window, WithoutADisplayFailsAtOnceWithOneClearReason) {
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  auto w = Window::Create(WindowConfig{}, error);
  EXPECT_EQ(w, nullptr);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_NE(error.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Window, RejectsBadConfigurationNamingTheField) {
  struct Case {
    WindowConfig config;
    const char* field;
  };
  WindowConfig badHeight, badMsaa, badCap;
  badHeight.height = 0;
  badMsaa.msaaSamples = 3;
  badCap.frameCap = -1;
  for (const Case& c : {Case{badHeight, "height"}, Case{badMsaa, "msaaSamples"}, Case{badCap, "frameCap"}}) {
    std::string error;
    EXPECT_EQ(Window::Create(c.config, error), nullptr);
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

TEST(Window, AspectPresetsAreLandscape) {
  EXPECT_EQ(PresetWidth(AspectPreset::Wide16x9, 720), 1280);
  // 720 * 19.5 / 9 = 1560; Custom has no ratio of its own and gives -1.
  EXPECT_EQ(PresetWidth(AspectPreset::Wide19_5x9, 720), 1560);
  EXPECT_EQ(PresetWidth(AspectPreset::Tablet4x3, 720), 960);
  EXPECT_EQ(PresetWidth(AspectPreset::Custom, 720), -1);
}

TEST(Window, OffscreenGivesAGles3ContextOfTheAskedShape) {
  WindowConfig c;
  c.offscreen = true;
  c.aspect = AspectPreset::Wide19_5x9;
  c.height = 180;
  std::string error;
  auto w = Window::Create(c, error);
  if (!w) GTEST_SKIP() << "no offscreen GL here: " << error;
  EXPECT_EQ(w->DrawableWidth(), 390);
  EXPECT_EQ(w->DrawableHeight(), 180);
  EXPECT_NE(w->GlVersion().find("OpenGL ES 3"), std::string::npos);
  // A capped frame rate sleeps out the rest of each frame.
  w->SetFrameCap(50);
  w->Present();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) w->Present();
  // A cap of 50 means 20 ms a frame, so five frames take about 100 ms; 80 leaves some slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

}  // namespace
}  // namespace ks

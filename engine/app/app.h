// Start-up of the game: command line, where the game's data and the player's data live, and
// the headless runner that plays a scenario without a window or audio device at a fixed
// real frame of 1/60 s, deterministically.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace ks {

class Engine;

struct AppOptions {
  bool headless = false;
  bool render = false;           // --render: a headless scenario draws offscreen (screenshots)
  std::string scenario;          // --scenario FILE
  std::filesystem::path dataDir; // --data-dir DIR: the player's data (preferences, screenshots)
  std::filesystem::path dataRoot;// --data-root DIR: the game's data (scenes, assets); found when empty
  int stage = -1;                // --stage N: writes "CurrentStage" before the first scene
  float screenshotEvery = 0;     // --screenshot-every SECONDS
  int width = 1280, height = 720;
  std::string aspect;            // --aspect 16:9 | 19.5:9 | 4:3
  std::string firstScene;        // --scene NAME overrides the game's first scene
  bool help = false;
};

// False with `error` set on a bad command line.
bool ParseArgs(int argc, const char* const* argv, AppOptions& out, std::string& error);
std::string UsageText();

// The game's data: $KS_DATA_ROOT, beside the program once installed (../share/kerbside or
// ./data), or the source tree it was built from. Empty when none holds scenes/build.json.
std::filesystem::path FindDataRoot(const char* argv0);
// The player's data folder: $XDG_DATA_HOME/kerbside or ~/.local/share/kerbside.
std::filesystem::path DefaultUserDataDir();

// What the game adds to a bare engine: its classes, modules, first scene.
struct GameDefinition {
  std::function<void(Engine&)> install;
  std::string firstScene;
};

// Every engine component class, so scene files can name them.
void RegisterEngineClasses();
// The engine's modules and asset loaders, as both runners set them up. `render` adds the
// RenderSystem (windowed runs, and scenarios run with --render or in a window).
void InstallEngine(Engine& engine, const std::filesystem::path& dataRoot, bool headless, bool render = false);

// Plays options.scenario: headless (offscreen rendering with --render), or in a window to be
// watched when --headless is not given.
int RunHeadless(const AppOptions& options, const GameDefinition& game, const char* argv0);
// Plays the game in a window (engine/app/windowed.h).
int RunWindowed(const AppOptions& options, const GameDefinition& game, const char* argv0);

}  // namespace ks

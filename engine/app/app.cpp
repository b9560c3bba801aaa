/*
 * Reads the command line, finds the game's data and the user's folder, puts the engine together
 * and plays a scenario to its end. RunHeadless ties these together: it checks the data, the
 * scenario and, if needed, the render context before it builds an engine, so those failures end
 * early with status 2. After that the harness decides the status. Preferences and the render
 * context are created before the engine and outlive it.
 */
#include "engine/app/app.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/anim/animator.h"
#include "engine/anim/path_tween.h"
#include "engine/app/harness.h"
#include "engine/app/windowed.h"
#include "engine/audio/audio_source.h"
#include "engine/text/localization.h"
#include "engine/vehicle/vehicle.h"
#include "engine/ui/ui_system.h"
#include "engine/app/scenario.h"
#include "engine/core/engine.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/input/input.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/platform/device_services.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components/render_assets.h"
#include "engine/render/components/render_install.h"

#ifndef KS_SOURCE_DATA_DIR
#define KS_SOURCE_DATA_DIR ""
#endif

namespace ks {
namespace fs = std::filesystem;

std::string UsageText() {
  return "usage: kerbside [--headless [--render] --scenario FILE] [--data-dir DIR] [--data-root DIR] [--stage N]\n"
         "                [--scene NAME] [--size WxH] [--aspect 16:9|19.5:9|4:3] [--screenshot-every SECONDS]\n";
}

bool ParseArgs(int argc, const char* const* argv, AppOptions& o, std::string& error) {
  auto need = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return nullptr;
    }
    // Advances the caller's index, so the main loop does not read the value as an option of its
    // own.
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* val = nullptr;
    if (a == "--headless") o.headless = true;
    else if (a == "--render") o.render = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--scenario") {
      if (!(val = need(i, "--scenario"))) return false;
      o.scenario = val;
    } else if (a == "--data-dir") {
      if (!(val = need(i, "--data-dir"))) return false;
      o.dataDir = val;
    } else if (a == "--data-root") {
      if (!(val = need(i, "--data-root"))) return false;
      o.dataRoot = val;
    } else if (a == "--scene") {
      if (!(val = need(i, "--scene"))) return false;
      o.firstScene = val;
    } else if (a == "--stage") {
      if (!(val = need(i, "--stage"))) return false;
      char* end = nullptr;
      long s = std::strtol(val, &end, 10);
      // Text left over after the number, as in "3a", is refused.
      if (*end || s < 0 || s > 7) {
        error = std::string("--stage takes a stage from 0 to 7, not '") + val + "'";
        return false;
      }
      o.stage = int(s);
    } else if (a == "--screenshot-every") {
      if (!(val = need(i, "--screenshot-every"))) return false;
      char* end = nullptr;
      float s = std::strtof(val, &end);
      // Written as !(s > 0) so that "nan", which strtof accepts, is refused too.
      if (*end || !(s > 0) || s > 3600) {
        error = std::string("--screenshot-every takes seconds above 0, not '") + val + "'";
        return false;
      }
      o.screenshotEvery = s;
    } else if (a == "--size") {
      if (!(val = need(i, "--size"))) return false;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      // Exactly 3 means nothing follows the height: "1280x720" gives 3, "1280x720p" gives 4 and
      // "1280x" gives 2.
      if (std::sscanf(val, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = std::string("--size takes WIDTHxHEIGHT, not '") + val + "'";
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--aspect") {
      if (!(val = need(i, "--aspect"))) return false;
      std::string s = val;
      if (s != "16:9" && s != "19.5:9" && s != "4:3") {
        error = "--aspect takes 16:9, 19.5:9 or 4:3, not '" + s + "'";
        return false;
      }
      o.aspect = s;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  // Checked after the loop because the options may come in any order.
  if (o.headless && o.scenario.empty()) {
    error = "--headless needs --scenario FILE";
    return false;
  }
  return true;
}

namespace {
bool HoldsData(const fs::path& p) {
  std::error_code ec;
  // The error code overload makes an unreadable path count as having no data instead of throwing.
  return !p.empty() && fs::exists(p / "scenes" / "build.json", ec);
}
}  // namespace

fs::path FindDataRoot(const char* argv0) {
  // A variable that points to a folder without the data is passed over, and the search goes on.
  if (const char* env = std::getenv("KS_DATA_ROOT"); env && HoldsData(env)) return env;
  std::error_code ec;
  // This link to the running program exists on Linux; where it cannot be read, the path the
  // program was started with is used.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  if (!exe.empty()) {
    fs::path dir = exe.parent_path();
    // For /usr/bin/kerbside the first candidate is /usr/share/kerbside, then come a data folder
    // beside the program and the program's own folder. The first that holds the data wins.
    for (const fs::path& c : {dir / ".." / "share" / "kerbside", dir / "data", dir})
      if (HoldsData(c)) return fs::weakly_canonical(c, ec);
  }
  if (HoldsData(KS_SOURCE_DATA_DIR)) return KS_SOURCE_DATA_DIR;
  // An empty path means not found; HoldsData refuses it, so RunHeadless reports the failure.
  return {};
}

fs::path DefaultUserDataDir() {
  // A variable that is set but empty counts as unset; otherwise the result would be a path
  // relative to the current folder.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "kerbside";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "kerbside";
  return fs::current_path() / "kerbside-data";
}

void RegisterEngineClasses() {
  Animator::StaticClass();
  PathTween::StaticClass();
  AudioSource::StaticClass();
  Localization::StaticClass();
  LocalizedText::StaticClass();
  RegisterPhysicsClasses();
  RegisterRenderClasses();
  RegisterVehicleClasses();
}

// The two flags are independent here: `headless` goes only to the audio system and `render` only
// decides on the render system, so a headless run can still draw offscreen.
void InstallEngine(Engine& engine, const fs::path& dataRoot, bool headless, bool render) {
  RegisterEngineClasses();
  engine.AddModule(std::make_unique<Input>());
  // Before the UI: the world is drawn first and the UI over it.
  if (render) AddRenderSystem(engine);
  InstallUI(engine, dataRoot);  // after Input: it reads this frame's pointers
  engine.AddModule(std::make_unique<AudioSystem>(headless));
  engine.AddModule(std::make_unique<PhysicsWorld>(engine));
  engine.AddModule(std::make_unique<NavigationSystem>(engine));
  engine.AddModule(std::make_unique<DeviceServices>());
  InstallDataReaders(engine, dataRoot);
  InstallAnimationLoaders(engine, dataRoot);
  InstallAudioLoaders(engine, dataRoot);
  InstallLocalizationLoader(engine, dataRoot);
  InstallNavLoaders(engine, dataRoot);
  InstallRenderLoaders(engine, dataRoot);
}

int RunHeadless(const AppOptions& options, const GameDefinition& game, const char* argv0) {
  fs::path root = options.dataRoot.empty() ? FindDataRoot(argv0) : options.dataRoot;
  // Needed even after FindDataRoot, since a folder given with --data-root has not been checked
  // yet.
  if (!HoldsData(root)) {
    std::cerr << "kerbside: cannot find the game's data (scenes/build.json); set --data-root\n";
    return 2;
  }
  std::string text, readError;
  if (!ReadTextFile(options.scenario, text, readError)) {
    std::cerr << "kerbside: scenario " << readError << "\n";
    return 2;
  }
  std::vector<ScenarioCommand> commands;
  ScenarioError perr;
  if (!ParseScenario(text, commands, perr)) {
    // Goes to standard output with a zero tally, where the harness also writes, so a reader of the
    // results finds the parse error there.
    std::cout << "ERROR line " << perr.line << ": " << perr.message << "\n0 passed, 0 failed\n";
    return 2;
  }

  // A scenario renders when asked (--render: offscreen, no display needed) or when it is
  // played in a window to be watched.
  const bool render = options.render || !options.headless;
  // Declared outside the engine's block so that it is destroyed after the engine that draws with
  // it.
  RenderContext context;
  if (render) {
    std::string error;
    if (!OpenRenderContext(WindowConfigFor(options, /*offscreen=*/options.headless), context, error)) {
      std::cerr << "kerbside: " << error << "\n";
      return 2;
    }
  }

  fs::path dataDir = options.dataDir.empty() ? DefaultUserDataDir() : options.dataDir;
  Prefs prefs(dataDir / "prefs.sqlite");
  // PlayerPrefs is reached through static calls, so it must be bound before the game installs
  // itself or the stage is stored.
  PlayerPrefs::Bind(&prefs);
  int status;
  {
    // The inner block destroys the harness and then the engine while the preferences are still
    // bound, so code that runs during shutdown can still use them.
    Engine engine;
    if (render && !options.headless) AddEventPump(engine, context);
    InstallEngine(engine, root, options.headless, render);
    if (render) AttachRenderContext(engine, context);
    if (game.install) game.install(engine);
    // Stored after the game is installed and before the first command runs. A negative stage
    // leaves the saved one as it is.
    if (options.stage >= 0) PlayerPrefs::SetInt("CurrentStage", options.stage);
    Harness harness(engine, std::cout);
    // The hook keeps a plain pointer to the UI module. The harness is declared after the engine
    // and goes first, so the pointer lasts as long as the hook.
    if (UISystem* ui = engine.module<UISystem>())
      harness.hooks().screenPointOf = [ui](Object& o) { return ui->ScreenCenterOf(o); };
    if (render) InstallRenderHooks(engine, context, harness.hooks(), /*present=*/!options.headless);
    harness.SetOutputDir(fs::current_path().string());
    status = harness.Run(commands);
  }
  // `prefs` is a local about to be destroyed, so the shared pointer to it is cleared first.
  PlayerPrefs::Bind(nullptr);
  return status;
}

}  // namespace ks

// The scenario harness: runs a parsed scenario against a headless engine, one command after
// another, and reports every check as "ok LINE" or "FAIL LINE: expected ..., got ...", ending
// with "N passed, M failed". The command language is documented in the README.
//
// Modules that exist only in some builds (the UI's screen geometry, screenshots) plug in
// through HarnessHooks; everything else goes through reflection: toggles and sliders are
// set through their SetIsOn / SetValue operations, texts are read from a "text" field,
// teleported bodies are stopped through a ResetVelocity operation.
#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/scenario.h"
#include "engine/core/engine.h"

namespace ks {

struct HarnessHooks {
  // Screen pixel (origin bottom-left) at the centre of a UI element, if it is one.
  std::function<std::optional<Vec2>(Object&)> screenPointOf;
  // Writes the current picture to a PNG; false with a reason when nothing renders.
  std::function<bool(const std::string& file, std::string& error)> screenshot;
};

class Harness {
public:
  Harness(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}
  HarnessHooks& hooks() { return hooks_; }
  // Folder that screenshot file names are relative to.
  void SetOutputDir(std::string dir) { outputDir_ = std::move(dir); }

  // Runs every command. Returns the exit status: 0 all checks passed, 1 a check failed,
  // 2 a scenario error (named with its line).
  int Run(const std::vector<ScenarioCommand>& commands);
  int passed() const { return passed_; }
  int failed() const { return failed_; }

  static constexpr double kFrame = 1.0 / 60.0;

private:
  struct Failure {
    std::string message;
  };
  void Execute(const ScenarioCommand& c);
  void RunFrames(int n);
  Object* ResolvePath(const std::string& path, bool mustExist = true);
  Object* TryResolvePath(const std::string& path, std::string& why);
  Component* ResolveComponent(Object* o, const std::string& className);
  Value Convert(const ScenarioToken& tok, const TypeDesc& type);
  void Check(const ScenarioCommand& c, const Value& got, const std::string& op, const ScenarioToken& want);
  void Report(const ScenarioCommand& c, bool ok, const std::string& detail);
  Value EngineValue(const std::string& name);
  Vec2 PointOf(Object* o, const std::string& path);

  Engine& engine_;
  std::ostream& out_;
  HarnessHooks hooks_;
  std::string outputDir_ = ".";
  int passed_ = 0;
  int failed_ = 0;
};

// A scenario problem that stops the run (unknown path, field, bad value).
struct ScenarioFault {
  std::string message;
};

}  // namespace ks

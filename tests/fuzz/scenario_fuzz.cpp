// libFuzzer target: the scenario reader, and running what it accepts against an engine with
// a small scene, so path, value and command checks see arbitrary input too.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "engine/app/harness.h"
#include "engine/app/scenario.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ks::Log::SetEcho(false);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ks::ScenarioCommand> commands;
  ks::ScenarioError error;
  if (!ks::ParseScenario(text, commands, error)) return 0;
  // Keep each run short: long waits and frame counts are legal but slow.
  for (const auto& c : commands)
    if (c.verb == "frames" || c.verb == "wait" || c.verb == "wait-real" || c.verb == "load") return 0;
  ks::Engine engine;
  engine.AddModule(std::make_unique<ks::Input>());
  ks::Object* canvas = engine.CreateObject("Canvas");
  canvas->SetTag("Canvas");
  engine.CreateObject("Acclerator", canvas)->SetActive(false);
  std::ostringstream out;
  ks::Harness harness(engine, out);
  harness.Run(commands);
  return 0;
}

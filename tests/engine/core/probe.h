// Test support for the core: a probe component that writes every callback into a shared
// journal ("A.Update"), hooks that let a test act from inside a callback, and a fixture that
// owns one engine and runs frames of a fixed real length.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks::test {

// Every callback of every probe, in the order they ran.
class Journal {
public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Lines ending in ".<callback>" for one of the given callbacks, in order.
  std::vector<std::string> Only(std::initializer_list<std::string> callbacks) const;
  // Lines that start with "<who>.".
  std::vector<std::string> Of(const std::string& who) const;
  int Count(const std::string& line) const;
  // Position of the first `line`, or -1.
  int IndexOf(const std::string& line) const;

private:
  std::vector<std::string> lines_;
};

// A plain record with a reference inside, for list and record fields.
struct Stop {
  static constexpr const char* kRecordName = "Stop";
  std::string Name;
  Ref<Object> Marker;
  float Wait = 0;
  static void Reflect(RecordBuilder<Stop>& r);
};

enum class Mode { Drive, Fly };

}  // namespace ks::test

template <> struct ks::EnumNames<ks::test::Mode> {
  static std::vector<std::string> Get() { return {"Drive", "Fly"}; }
};

namespace ks::test {

class Probe : public Component {
  KS_COMPONENT(Probe, Component)

public:
  // The journal every probe writes to; set by the fixture.
  static Journal* journal;
  // A class-wide value, reflected as a static.
  static int Total;

  // Reflected fields.
  std::string Label;  // journal name; the object's name when empty
  int Count = 0;
  float Speed = 0;
  Mode Gear = Mode::Drive;
  Ref<Object> Target;
  Ref<Probe> Peer;
  std::vector<Ref<Object>> Targets;
  Stop Home;
  std::vector<Stop> Route;

  // Not reflected: what a test does from inside a callback ("Update" → fn).
  std::map<std::string, std::function<void(Probe&)>> hooks;

  std::string Who() const { return Label.empty() ? gameObject()->name() : Label; }
  void Record(const std::string& what);

  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnGUI() override { Record("OnGUI"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }

  // Reflected operations.
  void Ping() { Record("Ping"); }
  void Chain() {
    Record("Chain");
    Invoke("Ping", 0);
  }
  void Again() {
    Record("Again");
    Invoke("Again", 0);
  }
  void Fail() { Target->SetName("unreachable"); }
  void SetCount(int n) { Count = n; }
  void SetLabel(const std::string& s) { Label = s; }
  void Attach(Object* o) { Target.reset(o); }
};

// Runs before ordinary components within each callback.
class EarlyProbe : public Probe {
  KS_COMPONENT(EarlyProbe, Probe)
};

// Runs after ordinary components within each callback.
class LateProbe : public Probe {
  KS_COMPONENT(LateProbe, Probe)
};

// A component that is not a probe, for type checks.
class Other : public Component {
  KS_COMPONENT(Other, Component)
};

// Looks for an object by name in its Awake, as scene components do.
class Finder : public Component {
  KS_COMPONENT(Finder, Component)

public:
  std::string LookFor;
  bool found = false;
  void Awake() override;
};

class CoreTest : public ::testing::Test {
protected:
  CoreTest();
  ~CoreTest() override;

  // A new object in the world with one probe.
  Probe* Make(const std::string& name, Object* parent = nullptr);
  // A template object (not in the world) with one probe.
  static std::unique_ptr<Object> Template(const std::string& name);
  static Probe* ProbeOf(Object* o) { return o ? o->GetComponent<Probe>() : nullptr; }

  void Frames(int n, double realDelta = 1.0 / 60);
  // Log lines containing `needle` since the test began.
  static int LogCount(const std::string& needle);

  Journal journal;
  Engine engine;
};

}  // namespace ks::test

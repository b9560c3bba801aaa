/*
 * Turns engine callbacks into text a test can compare, and gives tests a place to act from inside
 * a callback. A callback on a probe goes through Record, which adds a "<who>.<callback>" line to
 * the shared journal and then runs the test's hook of that name. Journal filters and searches
 * those lines, while the Reflect functions declare the fields, operations and order the engine
 * sees. The fixture must be built before probes are made, since its constructor sets the journal
 * pointer they write through.
 */
#include "probe.h"

#include <algorithm>

namespace ks::test {

std::vector<std::string> Journal::Only(std::initializer_list<std::string> callbacks) const {
  std::vector<std::string> out;
  for (const auto& l : lines_) {
    // Splits at the last dot, so a name that contains dots itself still works.
    std::size_t dot = l.rfind('.');
    if (dot == std::string::npos) continue;
    std::string cb = l.substr(dot + 1);
    if (std::find(callbacks.begin(), callbacks.end(), cb) != callbacks.end()) out.push_back(l);
  }
  return out;
}

// Searching backwards from position 0 is a prefix test, and the added dot keeps "A" from matching
// "AB.Update".
std::vector<std::string> Journal::Of(const std::string& who) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.rfind(who + ".", 0) == 0) out.push_back(l);
  return out;
}

int Journal::Count(const std::string& line) const { return int(std::count(lines_.begin(), lines_.end(), line)); }

int Journal::IndexOf(const std::string& line) const {
  auto it = std::find(lines_.begin(), lines_.end(), line);
  return it == lines_.end() ? -1 : int(it - lines_.begin());
}

void Stop::Reflect(RecordBuilder<Stop>& r) { r.Field("Name", &Stop::Name).Field("Marker", &Stop::Marker).Field("Wait", &Stop::Wait); }

Journal* Probe::journal = nullptr;
int Probe::Total = 0;

// The line goes in before the hook runs, so lines the hook causes follow it, and a hook that is
// cut short still leaves its line. With no journal set, hooks still run.
void Probe::Record(const std::string& what) {
  if (journal) journal->Add(Who() + "." + what);
  auto it = hooks.find(what);
  if (it != hooks.end()) it->second(*this);
}

// Declaration order matters: AllFields returns the fields in it and a test compares the list.
void Probe::Reflect(ClassBuilder<Probe>& c) {
  c.Field("Label", &Probe::Label)
      .Field("Count", &Probe::Count)
      .Field("Speed", &Probe::Speed)
      .Field("Gear", &Probe::Gear)
      .Field("Target", &Probe::Target)
      .Field("Peer", &Probe::Peer)
      .Field("Targets", &Probe::Targets)
      .Field("Home", &Probe::Home)
      .Field("Route", &Probe::Route)
      .Op("Ping", &Probe::Ping)
      .Op("Chain", &Probe::Chain)
      .Op("Again", &Probe::Again)
      .Op("Fail", &Probe::Fail)
      .Op("SetCount", &Probe::SetCount)
      .Op("SetLabel", &Probe::SetLabel)
      .Op("Attach", &Probe::Attach)
      .Static("Total", &Probe::Total);
}
KS_DEFINE_COMPONENT(Probe)

void EarlyProbe::Reflect(ClassBuilder<EarlyProbe>& c) { c.Order(-100); }
KS_DEFINE_COMPONENT(EarlyProbe)

void LateProbe::Reflect(ClassBuilder<LateProbe>& c) { c.Order(100); }
KS_DEFINE_COMPONENT(LateProbe)

void Other::Reflect(ClassBuilder<Other>&) {}
KS_DEFINE_COMPONENT(Other)

void Finder::Reflect(ClassBuilder<Finder>& c) { c.Field("LookFor", &Finder::LookFor); }
KS_DEFINE_COMPONENT(Finder)

void Finder::Awake() { found = engine().Find(LookFor) != nullptr; }

CoreTest::CoreTest() {
  Log::SetEcho(false);
  // The log is static, so lines of an earlier test would otherwise be counted by LogCount.
  Log::Clear();
  Probe::journal = &journal;
}

// The engine (declared last) goes first, so OnDestroy during its end still has the journal.
CoreTest::~CoreTest() = default;

Probe* CoreTest::Make(const std::string& name, Object* parent) {
  return engine.CreateObject(name, parent)->AddComponent<Probe>();
}

std::unique_ptr<Object> CoreTest::Template(const std::string& name) {
  auto o = std::make_unique<Object>(name);
  o->AddComponent<Probe>();
  return o;
}

void CoreTest::Frames(int n, double realDelta) {
  for (int i = 0; i < n; ++i) engine.Frame(realDelta);
}

int CoreTest::LogCount(const std::string& needle) {
  int n = 0;
  for (const auto& l : Log::Lines())
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace ks::test

// Event bindings read from a scene file call operations by name, with a fixed argument, the
// event's own argument or none; a binding that cannot run costs one log line.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/binding.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/data/data_test_util.h"

namespace ks::fixture {
namespace {

// The split matters to the tests below: five of the six onClick bindings call H and the last calls
// H2, so losing H leaves exactly one that can run. The onValue binding names no "arg", which is
// what lets the event's own argument through.
const char* kUi = R"({"scene": "Ui", "objects": [ {"name": "UI", "children": [
  {"name": "H", "components": [{"type": "Fx_Handler"}]},
  {"name": "H2", "components": [{"type": "Fx_Handler"}]},
  {"name": "Btn", "components": [{"type": "Fx_Button",
    "onClick": [
      {"target": {"ref": "/UI/H"}, "component": "Fx_Handler", "operation": "Pause"},
      {"target": {"ref": "/UI/H"}, "component": "Fx_Handler", "operation": "SetVolume", "arg": "Float", "floatArg": 0.5},
      {"target": {"ref": "/UI/H"}, "component": "Fx_Handler", "operation": "SetCount", "arg": "Int", "intArg": 3},
      {"target": {"ref": "/UI/H"}, "component": "Fx_Handler", "operation": "Rename", "arg": "String", "stringArg": "Ann"},
      {"target": {"ref": "/UI/H"}, "component": "Fx_Handler", "operation": "Focus", "arg": "Object", "objectArg": {"ref": "/UI/Btn"}},
      {"target": {"ref": "/UI/H2"}, "component": "Fx_Handler", "operation": "Pause"} ],
    "onValue": [
      {"target": {"ref": "/UI/H"}, "component": "Fx_Handler", "operation": "SetVolume"} ] }]} ]} ]})";

// Holds one live copy of the UI tree. The raw pointers are borrowed from objects in the engine, so
// those to a destroyed object must not be read again. The store is declared before the engine and
// therefore outlives it.
class Bindings : public ::testing::Test {
protected:
  // Classes are registered before the text is read, because the reader finds them by the "type"
  // name. The log is cleared last, so ErrorLines counts only what the test itself causes.
  void SetUp() override {
    RegisterFixtureClasses();
    std::string err;
    auto t = ReadSceneText(kUi, "Ui.scene.json", store, err);
    ASSERT_TRUE(t) << err;
    ui = engine.Instantiate(*t->roots[0]);
    h = ui->Find("H")->GetComponent<Fx_Handler>();
    h2 = ui->Find("H2")->GetComponent<Fx_Handler>();
    button = ui->Find("Btn")->GetComponent<Fx_Button>();
    Log::SetEcho(false);
    Log::Clear();
  }
  void TearDown() override { Log::SetEcho(true); }
  // Counts since the last Log::Clear; each comparison adds 0 or 1.
  std::size_t ErrorLines() const {
    std::size_t n = 0;
    for (const auto& l : Log::Lines()) n += l.level == LogLevel::Error;
    return n;
  }
  AssetStore store;
  Engine engine;
  Object* ui = nullptr;
  Fx_Handler* h = nullptr;
  Fx_Handler* h2 = nullptr;
  Fx_Button* button = nullptr;
};

TEST_F(Bindings, ClickCallsEachOperationWithItsFixedArgument) {
  button->onClick.Invoke(engine);
  EXPECT_EQ(h->pauses, 1);
  EXPECT_FLOAT_EQ(h->volume, 0.5f);
  EXPECT_EQ(h->lastCount, 3);
  EXPECT_EQ(h->lastName, "Ann");
  // The object argument must arrive as the button in the instantiated tree, not as the one in the
  // template it was copied from.
  EXPECT_EQ(h->focused, ui->Find("Btn"));
  EXPECT_EQ(h2->pauses, 1);
  EXPECT_EQ(ErrorLines(), 0u);
}

TEST_F(Bindings, ABindingWithoutFixedArgumentPassesTheEventsOwn) {
  // SetVolume has no fixed argument here, so 0.25 travels from Invoke to the handler and replaces
  // the initial -1.
  button->onValue.Invoke(engine, Value(0.25f));
  EXPECT_FLOAT_EQ(h->volume, 0.25f);
  // A fixed argument wins over the event's.
  button->onClick.Invoke(engine, Value(0.75f));
  EXPECT_FLOAT_EQ(h->volume, 0.5f);
  // An operation that needs an argument and gets none: a log line, no call.
  button->onValue.Invoke(engine);
  EXPECT_FLOAT_EQ(h->volume, 0.5f);
  // Nothing clears the log between the three Invoke calls, so the count also shows that the first
  // two logged no error.
  EXPECT_EQ(ErrorLines(), 1u);
}

TEST_F(Bindings, ADestroyedTargetCostsOneLineAndTheOthersStillRun) {
  engine.Destroy(ui->Find("H"));
  // The frame runs before the log is cleared, so anything logged while H goes away stays out of
  // the count. From here on h is dangling; only h2 is read.
  engine.Frame(1.0 / 60);
  Log::Clear();
  button->onClick.Invoke(engine);
  EXPECT_EQ(h2->pauses, 1);
  EXPECT_EQ(ErrorLines(), 5u) << "one line for each of the five bindings to the destroyed handler";
  EXPECT_TRUE(Log::Contains("Fx_Handler.Pause: the target is missing"));
}

TEST_F(Bindings, BindingsMadeInCodeFailSoftlyInPlay) {
  struct Case {
    const char* what;
    EventBinding b;
    const char* logged;
  };
  EventBinding base;
  base.target = ui->Find("H");
  base.component = "Fx_Handler";
  // Every case starts from a fresh copy of base, so a change made for one case cannot leak into
  // the next.
  auto with = [&](auto change) {
    EventBinding b = base;
    change(b);
    return b;
  };
  // Each row breaks one thing. Fx_Button is a registered class that H does not carry, SetCount
  // takes an int but gets a String, and Explode throws "boom", which Invoke has to catch and log.
  std::vector<Case> cases = {
      {"unknown operation", with([](EventBinding& b) { b.operation = "Jump"; }), "has no operation 'Jump'"},
      {"unknown component", with([](EventBinding& b) { b.component = "Fx_Button"; b.operation = "Pause"; }), "has no Fx_Button"},
      {"argument of the wrong kind", with([](EventBinding& b) { b.operation = "SetCount"; b.arg = BindingArg::String; }), "failed"},
      {"operation throws", with([](EventBinding& b) { b.operation = "Explode"; }), "boom"},
      {"no target", with([](EventBinding& b) { b.target = nullptr; b.operation = "Pause"; }), "the target is missing"},
  };
  Event tail;
  tail.bindings.push_back(with([this](EventBinding& b) { b.target = ui->Find("H2"); b.operation = "Pause"; }));
  for (const Case& c : cases) {
    Log::Clear();
    Event e;
    // The broken binding goes first and a good one to H2 second, so a failure that stopped the
    // list would show as a missing pause.
    e.bindings = {c.b, tail.bindings[0]};
    // h2 gains a pause in every round, hence the comparison with the count before the call rather
    // than with 1.
    const int pausesBefore = h2->pauses;
    e.Invoke(engine);
    EXPECT_TRUE(Log::Contains(c.logged)) << c.what;
    EXPECT_EQ(h2->pauses, pausesBefore + 1) << c.what << ": the next binding must still run";
  }
}

TEST_F(Bindings, ATargetOutsideThisWorldIsNotCalled) {
  // A binding left pointing into a template (never instantiated) must not run game code there.
  std::string err;
  auto t = ReadSceneText(kUi, "Ui.scene.json", store, err);
  ASSERT_TRUE(t) << err;
  auto* templateButton = t->roots[0]->Find("Btn")->GetComponent<Fx_Button>();
  auto* templateHandler = t->roots[0]->Find("H")->GetComponent<Fx_Handler>();
  // The engine passed in is the live one, but the binding's target belongs to the template t, so
  // it counts as missing.
  templateButton->onClick.Invoke(engine);
  EXPECT_EQ(templateHandler->pauses, 0);
  EXPECT_TRUE(Log::Contains("the target is missing"));
}

TEST(EventField, IsDeclaredAsAListOfBindingRecords) {
  RegisterFixtureClasses();
  const FieldInfo* f = Fx_Button::StaticClass().FindField("onClick");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type.kind, Kind::List);
  // The element type is asserted before it is followed in the next checks, since a null one would
  // crash the test program.
  ASSERT_TRUE(f->type.element);
  EXPECT_EQ(f->type.element->kind, Kind::Record);
  EXPECT_EQ(f->type.element->record(), RecordInfoOf<EventBinding>());
}

}  // namespace
}  // namespace ks::fixture

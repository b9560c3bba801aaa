/*
 * Steps a real Engine in fixed frames and checks what animation leaves behind on its objects.
 * Clips and controllers are parsed from inline JSON and handed to an Animator, which has to be
 * started with Play before the frames run. EventProbe sits on the same object, so tracks can write
 * its field and events can call its operations. The path tween tests use no clip and read position
 * and heading straight from the object. Every test that runs frames builds its own Engine, so no
 * clock or time scale carries over.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/path_tween.h"
#include "engine/core/log.h"

namespace ks {

// Receives animation events and exposes a float and a colour for tracks.
class EventProbe : public Component {
  KS_COMPONENT(EventProbe, Component)

public:
  float fill = 0;
  Color color;
  std::vector<float> calls;  // game time of each FuelRefilled
  std::string lastArg;
  void FuelRefilled() { calls.push_back(engine().time().time()); }
  void Named(std::string s) { lastArg = s; }
};
// The strings given here are the names that clip JSON uses, as in "EventProbe.fill" or the
// operation "FuelRefilled". Renaming one without the clips below breaks the lookup.
void EventProbe::Reflect(ClassBuilder<EventProbe>& c) {
  c.Field("fill", &EventProbe::fill).Field("color", &EventProbe::color).Op("FuelRefilled", &EventProbe::FuelRefilled).Op("Named", &EventProbe::Named);
}
KS_DEFINE_COMPONENT(EventProbe)

namespace {

constexpr double kFrame = 1.0 / 60;

// A parse failure is reported with EXPECT because ASSERT cannot be used in a function that returns
// a value. The caller then goes on with a null clip.
std::shared_ptr<AnimationClip> Clip(const char* json) {
  std::string err;
  auto c = ReadClip(json, "test.clip.json", err);
  EXPECT_TRUE(c) << err;
  return c;
}

TEST(AnimationClip, EventFiresAtItsGameTimeUnderNormalAndSlowMotion) {
  // At scale 0.08 the 3 s of game time take about 2250 frames instead of 180.
  for (float scale : {1.0f, 0.08f}) {
    SCOPED_TRACE(scale);
    Engine e;
    e.time().SetTimeScale(scale);
    Object* o = e.CreateObject("FuelCanvas");
    auto* probe = o->AddComponent<EventProbe>();
    auto* anim = o->AddComponent<Animator>();
    anim->clip = Clip(R"({"tracks": [{"property": "EventProbe.fill", "keys": [[0, 0], [2, 1]]}],
                          "events": [{"time": 1.5, "operation": "FuelRefilled"}, {"time": 1.9, "operation": "Named", "argument": "x"}]})");
    anim->Play("");
    const float start = e.time().time();
    // Run until 3 s of game time have passed.
    while (e.time().time() - start < 3.0f) e.Frame(kFrame);
    // ASSERT, because calls[0] is read below.
    ASSERT_EQ(probe->calls.size(), 1u);
    // Fired in the first frame at or past 1.5 s of game time.
    const float frameGameTime = float(kFrame) * scale;
    // The event may be late by at most one frame of game time: about 0.0167 s at normal speed,
    // about 0.0013 s at 0.08. The 1e-4 absorbs float rounding.
    EXPECT_GE(probe->calls[0] - start, 1.5f - 1e-4f);
    EXPECT_LT(probe->calls[0] - start, 1.5f + frameGameTime + 1e-4f);
    EXPECT_EQ(probe->lastArg, "x");
    // The track ends at 2 s and the run at 3 s, so the last key's value must be held.
    EXPECT_FLOAT_EQ(probe->fill, 1.0f);
  }
}

TEST(AnimationClip, PausedGameHoldsThePoseAndTheEvent) {
  Engine e;
  Object* o = e.CreateObject("A");
  auto* probe = o->AddComponent<EventProbe>();
  auto* anim = o->AddComponent<Animator>();
  anim->clip = Clip(R"({"tracks": [{"property": "EventProbe.fill", "keys": [[0, 0], [1, 1]]}], "events": [{"time": 0.5, "operation": "FuelRefilled"}]})");
  anim->Play("");
  // 15 frames are 0.25 s, half way to the event. The 120 paused frames would carry the clip well
  // past it if time still ran.
  for (int i = 0; i < 15; ++i) e.Frame(kFrame);
  const float held = probe->fill;
  e.time().SetTimeScale(0);
  for (int i = 0; i < 120; ++i) e.Frame(kFrame);
  EXPECT_FLOAT_EQ(probe->fill, held);
  EXPECT_TRUE(probe->calls.empty());
}

TEST(AnimationClip, LoopingClipFiresEachPass) {
  Engine e;
  Object* o = e.CreateObject("A");
  auto* probe = o->AddComponent<EventProbe>();
  auto* anim = o->AddComponent<Animator>();
  // With no tracks, the explicit length sets the pass: the event is due at 0.25, 0.75, 1.25 and
  // 1.75 s.
  anim->clip = Clip(R"({"loop": true, "length": 0.5, "events": [{"time": 0.25, "operation": "FuelRefilled"}]})");
  anim->Play("");
  for (int i = 0; i < 120; ++i) e.Frame(kFrame);  // 2 s: four passes
  EXPECT_EQ(probe->calls.size(), 4u);
}

TEST(AnimationClip, BadClipsAreRefusedWithThePlaceNamed) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  const Case cases[] = {
      {"[1,2]", "not a JSON object"},
      {R"({"tracks": [{"property": "position", "keys": [[0, 1]]}]})", "tracks[0]"},
      {R"({"tracks": [{"property": "wobble", "keys": [[0, 1]]}]})", "tracks[0].property"},
      {R"({"tracks": [{"property": "active", "keys": [[1, true], [0, false]]}]})", "time order"},
      {R"({"events": [{"time": -1, "operation": "X"}]})", "events[0].time"},
      {R"({"lenght": 2})", "unknown field"},
  };
  // The message must name both the file and the faulty place, since that is all a clip's author
  // gets to find the mistake.
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(ReadClip(c.json, "bad.clip.json", err)) << c.json;
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    EXPECT_NE(err.find("bad.clip.json"), std::string::npos) << err;
  }
}

TEST(Animator, BoolParametersChooseTheState) {
  Engine e;
  auto open = Clip(R"({"tracks": [{"path": "Wing", "property": "rotation", "keys": [[0, [0,0,0]], [1, [0,0,90]]]}]})");
  auto close = Clip(R"({"tracks": [{"path": "Wing", "property": "rotation", "keys": [[0, [0,0,90]], [1, [0,0,0]]]}]})");
  // The controller refers to clips by name, so both must be named and put in the asset store
  // before ReadController runs.
  open->SetName("Open");
  close->SetName("Close");
  e.assets().Put(open);
  e.assets().Put(close);
  std::string err;
  // Each transition tests both parameters, so the two can never apply together, and with neither
  // set the state stays Closed.
  auto ctrl = ReadController(R"({"parameters": ["Open", "Close"], "default": "Closed",
      "states": [{"name": "Closed"}, {"name": "Opening", "clip": "Open"}, {"name": "Closing", "clip": "Close"}],
      "transitions": [{"from": "any", "to": "Opening", "when": {"Open": true, "Close": false}},
                      {"from": "any", "to": "Closing", "when": {"Open": false, "Close": true}}]})",
                             "wing.controller.json", e.assets(), err);
  ASSERT_TRUE(ctrl) << err;
  Object* o = e.CreateObject("Wing_Right");
  Object* wing = e.CreateObject("Wing", o);
  auto* anim = o->AddComponent<Animator>();
  anim->controller = ctrl;
  anim->Play("Closed");
  e.Frame(kFrame);
  EXPECT_EQ(anim->currentState(), "Closed");
  anim->SetBool("Open", true);
  anim->SetBool("Close", false);
  // 90 frames are 1.5 s, longer than the 1 s clip, so the wing rests on the last key.
  for (int i = 0; i < 90; ++i) e.Frame(kFrame);
  EXPECT_EQ(anim->currentState(), "Opening");
  EXPECT_NEAR(wing->localEulerAngles().z, 90, 1e-3);
  anim->SetBool("Open", false);
  anim->SetBool("Close", true);
  for (int i = 0; i < 90; ++i) e.Frame(kFrame);
  EXPECT_EQ(anim->currentState(), "Closing");
  EXPECT_NEAR(wing->localEulerAngles().z, 0, 1e-3);
}

TEST(PathTween, DisablingHaltsWhereItIsAndEnablingResumes) {
  Engine e;
  Object* car = e.CreateObject("Car");
  auto* tween = car->AddComponent<PathTween>();
  tween->points = {{0, 0, 0}, {0, 0, 100}};
  tween->speed = 10;
  tween->loop = false;
  for (int i = 0; i < 60; ++i) e.Frame(kFrame);
  // One second at speed 10 is 10 units. The tolerance covers one frame of travel, about 0.17.
  EXPECT_NEAR(car->position().z, 10, 0.2f);
  tween->SetEnabled(false);
  const Vec3 halted = car->position();
  for (int i = 0; i < 60; ++i) e.Frame(kFrame);
  EXPECT_EQ(car->position(), halted);
  tween->SetEnabled(true);
  for (int i = 0; i < 60; ++i) e.Frame(kFrame);
  // Only the two enabled seconds count: 20 units, not the 30 that three seconds would give.
  EXPECT_NEAR(car->position().z, 20, 0.3f);
  EXPECT_NEAR(car->eulerAngles().y, 0, 1e-3);
}

TEST(PathTween, LoopsAroundAndFacesAlongThePath) {
  Engine e;
  Object* car = e.CreateObject("Car");
  auto* tween = car->AddComponent<PathTween>();
  // The path is closed, so one lap is 20 units: out along +x and back. After 150 frames, 2.5 s at
  // speed 5, the car has gone 12.5 units, which is 2.5 into the way back, at x = 7.5.
  tween->points = {{0, 0, 0}, {10, 0, 0}};
  tween->speed = 5;
  for (int i = 0; i < 30; ++i) e.Frame(kFrame);  // half way out, heading +x
  EXPECT_NEAR(car->eulerAngles().y, 90, 1e-2);
  for (int i = 0; i < 120; ++i) e.Frame(kFrame);  // 2 s more: at the end, then half way back
  EXPECT_NEAR(car->position().x, 7.5f, 0.2f);
  EXPECT_NEAR(car->eulerAngles().y, 270, 1e-2);
}

}  // namespace
}  // namespace ks

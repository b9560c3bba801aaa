// The HUD prefab against the real HUD controller, steering wheel and bus controller: the
// start-up finds every object it looks up, and every control, driven by pointer input at its
// place on a phone and on a tablet, reaches its handler.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/rect_layout.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/level/scene_handler.h"
#include "tests/game/scene_hud/hud_prefab_fixture.h"

namespace ks::hudprefab {
namespace {

// Each entry starts on its own indented line, so a list of log messages reads as a block under
// gtest's failure text. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

class OnScreen : public HudPrefabTest, public ::testing::WithParamInterface<Device> {
protected:
  // Hides the fixture's Build so that a test names just the control scheme; the screen size comes
  // from the test parameter. Scheme 0, the default, is the one that shows the steering wheel.
  void Build(int scheme = 0) { HudPrefabTest::Build(GetParam().pixels, scheme); }
  // The path must name an object that carries a UIImage, since neither step is checked for null.
  // The result refers to the pointer inside the component, so a later call sees a changed sprite,
  // and the reference must not outlive the object.
  const std::shared_ptr<Sprite>& SpriteOf(const std::string& path) { return Hud(path)->GetComponent<UIImage>()->sprite; }
  // Asks about the whole chain of parents: a control whose own switch is on still counts as hidden
  // while its panel is off.
  bool Active(const std::string& path) { return Hud(path)->activeInHierarchy(); }
};

// Runs each OnScreen test once on the phone and once on the tablet, with the device's name as the
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Devices, OnScreen, ::testing::Values(kPhone, kTablet),
                         [](const auto& info) { return std::string(info.param.name); });

// An angle in degrees brought into -180..180.
float Degrees(float a) { return std::remainder(a, 360.0f); }

// Goes from a component reference to the object that carries it, so that component fields and
// object fields can be compared in one table. A null reference gives null, which the lookup loop
// then reports under the field's name instead of crashing.
template <class T> Object* ObjectOf(const Ref<T>& r) {
  T* p = r.get();
  return p ? &p->object() : nullptr;
}
// For a Ref<Object> overload resolution prefers this plain function to the template, as the
// reference already points at the object.
Object* ObjectOf(const Ref<Object>& r) { return r.get(); }

// Covers the state right after start-up first, then half a second of running. The order matters:
// the views, sprites and gear are read before any time passes, and the log is read last so that it
// covers both parts.
TEST_P(OnScreen, TheStartUpFindsEveryObjectItLooksUpAndComplainsOfNothing) {
  Build();
  ASSERT_TRUE(canvas) << prefabError;
  EXPECT_EQ(canvas->name(), "Canvas");
  EXPECT_EQ(canvas->tag(), "Canvas");

  struct Lookup {
    // Used just as the trace label, so a failure names the field; nothing looks it up.
    const char* field;
    Object* found;
    const char* path;
  };
  // The paths are relative to the HUD and are resolved by Hud() in the loop below. A new object
  // field on the HUD controller needs a row here to be covered.
  const Lookup lookups[] = {
      {"MapImage", ObjectOf(hud->MapImage), "Map Instruction/Picture"},
      {"Dashboard", ObjectOf(hud->Dashboard), "DashBoard"},
      {"UpPos", ObjectOf(hud->UpPos), "UpPos"},
      {"DownPos", ObjectOf(hud->DownPos), "DownPos"},
      {"InfoPanelParent", ObjectOf(hud->InfoPanelParent), "InfoPanelParent"},
      {"Gears", ObjectOf(hud->Gears), "Gears"},
      {"Glass1", ObjectOf(hud->Glass1), "Glass1"},
      {"Glass2", ObjectOf(hud->Glass2), "Glass2"},
      {"Glass3", ObjectOf(hud->Glass3), "Glass3"},
      {"Glass4", ObjectOf(hud->Glass4), "Glass4"},
      {"FuelBar", ObjectOf(hud->FuelBar), "InfoPanelParent/Fuel/FuelBar"},
      {"HealthBar", ObjectOf(hud->HealthBar), "InfoPanelParent/Satisfaction/HealthBar"},
      {"SpeedBar", ObjectOf(hud->SpeedBar), "InfoPanelParent/SpeedDial/SpeedBar"},
      {"SpeedText", ObjectOf(hud->SpeedText), "InfoPanelParent/SpeedDial/Speed"},
      {"SpeedText2", ObjectOf(hud->SpeedText2), "DashBoard/SpeedText2"},
      {"FuelBar2", ObjectOf(hud->FuelBar2), "DashBoard/Fuel2/Fill"},
      {"HealthBar2", ObjectOf(hud->HealthBar2), "DashBoard/Health2/Fill"},
      {"Steering", ObjectOf(hud->Steering), "Steering"},
      {"Controls", ObjectOf(hud->Controls), "BtnControls"},
      // Set in the prefab, not looked up.
      {"EngineSwitch", ObjectOf(hud->EngineSwitch), "Start"},
      {"SmiliesImage", ObjectOf(hud->SmiliesImage), "InfoPanelParent/Smiley"},
      {"Race", ObjectOf(hud->Race), "Acclerator"},
      {"Brake", ObjectOf(hud->Brake), "Break"},
      {"FlyUp", ObjectOf(hud->FlyUp), "FlyUp"},
      {"FlyDown", ObjectOf(hud->FlyDown), "FlyDown"},
      {"LeftIndButton", ObjectOf(hud->LeftIndButton), "Indicators/LeftIndicator"},
      {"RightIndButton", ObjectOf(hud->RightIndButton), "Indicators/RightIndicator"},
      {"DblIndButton", ObjectOf(hud->DblIndButton), "Indicators/DblIndicator"},
      {"LeftIndButton2", ObjectOf(hud->LeftIndButton2), "DashBoard/LeftIndicator2"},
      {"RightIndButton2", ObjectOf(hud->RightIndButton2), "DashBoard/RightIndicator2"},
      {"DblIndButton2", ObjectOf(hud->DblIndButton2), "DashBoard/DblIndicator2"},
      {"rearViewMirror", ObjectOf(hud->rearViewMirror), "RearViewMirror"},
      {"Steering.UI_Element", ObjectOf(wheel->UI_Element), "Steering"},
      // What the bus controller finds on the HUD.
      {"Bus_Control.DashboardImage", ObjectOf(busCtl->DashboardImage), "DashBoard"},
      {"Bus_Control.RightIndImage", ObjectOf(busCtl->RightIndImage), "DashBoard/RightIndicator2"},
      {"Bus_Control.LeftIndImage", ObjectOf(busCtl->LeftIndImage), "DashBoard/LeftIndicator2"},
      {"Bus_Control.DblIndImage", ObjectOf(busCtl->DblIndImage), "DashBoard/DblIndicator2"},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.field);
    // Has to stop the test on null, because the message of the next check calls Path() on the
    // object.
    ASSERT_TRUE(l.found);
    // Compares identity, not names: an object of the same name elsewhere in the tree fails, and
    // the message shows where the wrong one sits.
    EXPECT_EQ(l.found, Hud(l.path)) << l.found->Path();
  }
  EXPECT_EQ(hud->PlayerBus.get(), busCtl);
  EXPECT_EQ(hud->FlyBus.get(), fly);
  EXPECT_EQ(busCtl->MainCanvas.get(), canvas);
  EXPECT_EQ(busCtl->Steering.get(), wheel);
  // The speed must be taken over from the bus's own vehicle controller unchanged, hence the exact
  // comparison.
  EXPECT_EQ(hud->MaxSpeed, bus->GetComponent<VehicleController>()->maxForwardSpeed);

  // The list holds addresses of the fields, so the loop reads the sprites in place. It checks that
  // something is assigned; the tests of the single buttons check which sprite is shown when.
  for (const auto* s : {&hud->EngineOff, &hud->EngineOn, &hud->HeadLightOffSprite, &hud->HeadLightOnSprite,
                        &hud->TransformOffSprite, &hud->TransformOnSprite, &hud->RightIndicatorOn, &hud->RightIndicatorOff,
                        &hud->LeftIndicatorOn, &hud->LeftIndicatorOff, &hud->DblIndicatorOn, &hud->DblIndicatorOff})
    EXPECT_TRUE(*s);
  // The size is asserted before entry 3 is read further down; a shorter list would be read past
  // its end. The same goes for the two lists that follow.
  ASSERT_EQ(hud->MapInstructionImages.size(), 4u);
  for (const auto& s : hud->MapInstructionImages) EXPECT_TRUE(s);
  ASSERT_EQ(hud->GearSprites.size(), 7u);
  // Entries 0 and 2 are left out on purpose of this check. Of the ones listed, 1 is the lever
  // background in reverse, 3 the one in drive and 4 the content face.
  for (std::size_t used : {1, 3, 4, 5, 6}) EXPECT_TRUE(hud->GearSprites[used]) << "GearSprites[" << used << "]";
  ASSERT_EQ(hud->RegularButtonsToHide.size(), 1u);
  EXPECT_EQ(hud->RegularButtonsToHide[0].get(), Hud("Indicators"));

  // The level's first view is the chase view: the gauges panel shows, the dashboard does not,
  // the camera button sits at its lower place. The gear starts in drive.
  EXPECT_TRUE(Active("InfoPanelParent"));
  EXPECT_FALSE(Active("DashBoard"));
  EXPECT_TRUE(Active("Indicators"));
  // The button is moved onto the marker rather than laid out near it, so the two centres must be
  // equal without a tolerance.
  EXPECT_EQ(Centre(Hud("CarSwitch")), Centre(Hud("DownPos")));
  EXPECT_TRUE(busCtl->Drivemode);
  EXPECT_FALSE(Active("RearViewMirror"));
  EXPECT_EQ(SpriteOf("Gears/Background"), hud->GearSprites[3]);
  EXPECT_EQ(SpriteOf("Map Instruction/Picture"), hud->MapInstructionImages[3]) << "stage 1 shows entry 3";
  for (const char* hidden : {"Map Instruction", "Transform", "FlyUp", "FlyDown", "Glass1", "Glass2", "Glass3", "Glass4"})
    EXPECT_FALSE(Active(hidden)) << hidden;

  // The gauges, refreshed every 0.2 s from 0.3 s on.
  Run(0.5);
  // The bar shows a share between 0 and 1: a quarter of a tank, say 25 of 100, would be a fill of
  // 0.25.
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), busCtl->fuel / busCtl->MaxFuel);
  EXPECT_EQ(hud->SpeedText->text, "0");
  EXPECT_EQ(hud->SmiliesImage->sprite, hud->GearSprites[4]) << "no bumps yet: the content face";

  EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
}

// Each pedal and turn button holds its flag on the bus and on the flight engine exactly from
// the finger going down to it lifting.
struct Held {
  // Becomes part of the gtest test name, so it may hold letters, digits and underscores but no
  // spaces.
  const char* name;
  // The saved control scheme to build with. The turn buttons exist on screen just under scheme 1,
  // so their rows need it; the pedals are tested under scheme 0.
  int scheme;
  const char* control;
  // Pointers to members let one test body read a different flag for each row, on the bus here and
  // on the flight engine below.
  bool Bus_Control::*busFlag;
  bool FlightStandIn::*flyFlag;
  bool planeMode = false;  // the climb and dive buttons show instead of the pedals
};

// gtest finds this by argument-dependent lookup. Without it a failing parameter would be printed
// as the raw bytes of the struct.
void PrintTo(const Held& h, std::ostream* os) { *os << h.name; }

// Derives from the fixture directly and not from OnScreen, because its parameter is a pair of
// device and control, and Build needs a value from both.
class HeldControls : public HudPrefabTest, public ::testing::WithParamInterface<std::tuple<Device, Held>> {};

// Two devices times six controls make twelve runs. Climb shares its flag with the brake and dive
// shares its flag with the accelerator, so in plane mode the same two flags carry the other
// meaning.
INSTANTIATE_TEST_SUITE_P(
    Controls, HeldControls,
    ::testing::Combine(
        ::testing::Values(kPhone, kTablet),
        ::testing::Values(Held{"Accelerator", 0, "Acclerator", &Bus_Control::racePressed, &FlightStandIn::racePressed},
                          Held{"Brake", 0, "Break", &Bus_Control::reversePressed, &FlightStandIn::reversePressed},
                          Held{"TurnLeft", 1, "BtnControls/TurnLeft", &Bus_Control::isLeft, &FlightStandIn::isLeft},
                          Held{"TurnRight", 1, "BtnControls/TurnRight", &Bus_Control::isRight, &FlightStandIn::isRight},
                          Held{"Climb", 1, "FlyUp", &Bus_Control::reversePressed, &FlightStandIn::reversePressed, true},
                          Held{"Dive", 1, "FlyDown", &Bus_Control::racePressed, &FlightStandIn::racePressed, true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST_P(HeldControls, HoldTheirFlagFromPressToRelease) {
  const auto& [device, c] = GetParam();
  Build(device.pixels, c.scheme);
  // The plane's layout is set up by hand here: the pedals and the gear lever go off before the
  // climb and dive buttons come on, so the two sets are not shown together.
  if (c.planeMode) {
    for (Object* o : {hud->Race.get(), hud->Brake.get(), hud->Gears.get()}) o->SetActive(false);
    for (Object* o : {hud->FlyUp.get(), hud->FlyDown.get()}) o->SetActive(true);
  }
  Object* control = Hud(c.control);
  // A hidden control receives no pointer input, so without this stop a wrong scheme or path would
  // look like a broken handler.
  ASSERT_TRUE(control && control->activeInHierarchy());
  Press(control);
  EXPECT_TRUE(busCtl->*c.busFlag);
  EXPECT_TRUE(fly->*c.flyFlag);
  // Lets frames pass with the finger still down and no new pointer event. The flag has to stay set
  // by itself and not just for the frame of the press.
  Run(0.3);
  EXPECT_TRUE(busCtl->*c.busFlag) << "held down";
  Release(control);
  EXPECT_FALSE(busCtl->*c.busFlag);
  EXPECT_FALSE(fly->*c.flyFlag);
  EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
}

TEST_P(OnScreen, TheWheelFollowsAFingerWhileAnotherHoldsTheAccelerator) {
  Build(0);
  ASSERT_TRUE(Active("Steering"));
  ASSERT_FALSE(Active("BtnControls"));
  // The wheel measures the finger's angle about its own centerPoint, so that point must agree with
  // the drawn centre in screen pixels on both devices; otherwise the angles below would be off.
  const Vec2 c = Centre(Hud("Steering"));
  EXPECT_NEAR(wheel->centerPoint.x, c.x, 0.5f);
  EXPECT_NEAR(wheel->centerPoint.y, c.y, 0.5f);
  // Corners 0 and 2 are opposite, so their x difference is the wheel's width on screen. 0.35 of it
  // is 70 % of the way from the centre to the edge: a wheel 400 pixels wide gives 140 of its 200
  // pixel radius.
  const float r = 0.35f * (ComputeFrame(*Hud("Steering"), GetParam().pixels)->ScreenCorner(2).x -
                           ComputeFrame(*Hud("Steering"), GetParam().pixels)->ScreenCorner(0).x);

  input->QueuePointerDown(1, c + Vec2(0, r));  // the top of the rim
  // Queued pointer events take effect when a frame is run, so each one is followed by a frame
  // before its result is read.
  Frame();
  EXPECT_TRUE(wheel->wheelBeingHeld);
  // Pointer 2 goes to the pedal while pointer 1 stays on the wheel. The numbers keep the two
  // fingers apart in the moves and releases that follow.
  Press(Hud("Acclerator"), 2);
  input->QueuePointerMove(1, c + Vec2(r, 0));  // a quarter turn clockwise
  Frame();
  // From straight up to straight right is 90 degrees clockwise, which the wheel counts as
  // positive.
  EXPECT_NEAR(wheel->wheelAngle, 90, 0.5f);
  EXPECT_TRUE(busCtl->racePressed);
  // The picture turns about z, where clockwise is negative. Euler angles may come back as 270,
  // which Degrees folds to -90 so that both forms pass.
  EXPECT_NEAR(Degrees(Hud("Steering")->localEulerAngles().z), -90, 0.5f) << "the picture turns with it";

  input->QueuePointerUp(1, c + Vec2(r, 0));
  Frame();
  EXPECT_FALSE(wheel->wheelBeingHeld);
  EXPECT_TRUE(busCtl->racePressed) << "the other finger still holds the pedal";
  // Long enough for the wheel to spring back from 90 degrees. The next check is exact, so the
  // return must end on zero and not merely come close to it.
  Run(0.6);
  EXPECT_EQ(wheel->wheelAngle, 0) << "back at the centre";
  Release(Hud("Acclerator"), 2);
  EXPECT_FALSE(busCtl->racePressed);
}

TEST_P(OnScreen, TheControlSchemeShowsTheWheelTheButtonsOrNeither) {
  struct Scheme {
    int saved;
    bool wheelShown, buttonsShown;
  };
  // Each scheme needs a fresh HUD, as the choice is read while it starts up.
  for (const Scheme s : {Scheme{0, true, false}, Scheme{1, false, true}, Scheme{2, false, false}}) {
    SCOPED_TRACE(s.saved);
    Build(s.saved);
    EXPECT_EQ(Active("Steering"), s.wheelShown);
    EXPECT_EQ(Active("BtnControls"), s.buttonsShown);
    // Clears the scene before the next pass, so that a lookup by name or tag cannot find an object
    // of the previous HUD.
    engine.DestroyAllNow(false);
  }
}

TEST_P(OnScreen, TheGearSliderSelectsReverseAtItsTopAndDriveAtItsFoot) {
  Build();
  Tap(Hud("Gears/Reverse"));
  EXPECT_TRUE(busCtl->Reversemode);
  EXPECT_FALSE(busCtl->Drivemode);
  EXPECT_TRUE(Active("RearViewMirror"));
  EXPECT_EQ(SpriteOf("Gears/Background"), hud->GearSprites[1]);
  // The expected height is the groove's centre plus half its height in pixels. The size is in
  // layout units and PixelScale converts it: 300 units at a scale of 1.5 are 450 pixels, so the
  // handle belongs 225 above the centre. One pixel of rounding is allowed.
  EXPECT_NEAR(Centre(Hud("Gears/HandleArea/Handle")).y, Centre(Hud("Gears/HandleArea")).y +
                  0.5f * (ComputeFrame(*Hud("Gears/HandleArea"), GetParam().pixels)->size.y *
                          ComputeFrame(*Hud("Gears/HandleArea"), GetParam().pixels)->PixelScale().y),
              1.0f)
      << "the handle sits at the top of its travel";

  Tap(Hud("Gears/Drive"));
  EXPECT_TRUE(busCtl->Drivemode);
  EXPECT_FALSE(busCtl->Reversemode);
  EXPECT_FALSE(Active("RearViewMirror"));
  EXPECT_EQ(SpriteOf("Gears/Background"), hud->GearSprites[3]);

  // Dragging the handle up the groove works as well as tapping.
  Object* handle = Hud("Gears/HandleArea/Handle");
  // The tap on drive above has put the handle at the foot, so this drag covers the whole travel.
  // The move uses pointer 0 to continue this press.
  Press(handle);
  input->QueuePointerMove(0, Centre(Hud("Gears/Reverse")));
  Frame();
  // The finger goes up where the drag has ended, not at the place where it went down.
  Release(Hud("Gears/Reverse"));
  EXPECT_TRUE(busCtl->Reversemode);
  EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
}

TEST_P(OnScreen, TheEngineHeadlightSosAndPauseButtonsReachTheBusAndTheHud) {
  Build();
  // The taps below toggle, so the expected results hold just when the engine is running to begin
  // with.
  ASSERT_TRUE(busCtl->EngineControl) << "the bus starts its engine when the level starts with fuel";
  Tap(Hud("Start"));
  EXPECT_FALSE(busCtl->EngineControl);
  EXPECT_EQ(SpriteOf("Start"), hud->EngineOff);
  Tap(Hud("Start"));
  EXPECT_TRUE(busCtl->EngineControl);
  EXPECT_EQ(SpriteOf("Start"), hud->EngineOn);

  Tap(Hud("HeadLight"));
  EXPECT_TRUE(busCtl->headlightStatus);
  EXPECT_TRUE(bus->Find("Light/Head")->activeSelf());
  EXPECT_EQ(SpriteOf("HeadLight"), hud->HeadLightOnSprite);
  // Looks at the lamp's own switch, because the dashboard around it is hidden in the chase view
  // and the lamp would count as inactive in the hierarchy.
  EXPECT_TRUE(Hud("DashBoard/HeadLight2/Lit")->activeSelf());
  Tap(Hud("HeadLight"));
  EXPECT_FALSE(busCtl->headlightStatus);
  EXPECT_EQ(SpriteOf("HeadLight"), hud->HeadLightOffSprite);
  EXPECT_FALSE(Hud("DashBoard/HeadLight2/Lit")->activeSelf());

  // Read before the tap, since the expected height is relative to it. The comparison leaves almost
  // no tolerance, so the bus must not have sunk noticeably by the time it is checked.
  const float y = bus->position().y;
  Tap(Hud("S"));
  EXPECT_FLOAT_EQ(bus->position().y, y + 3) << "the SOS puts the bus back on its wheels from above";

  EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
  // Comes last because pausing switches the canvas off and sets the time scale to 0; the other
  // buttons could not be tapped after it.
  Tap(Hud("Pause"));
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(engine.time().timeScale(), 0);
}

TEST_P(OnScreen, IndicatorTogglesOnTheHudAndOnTheDashboardKeepOneIndicatorOn) {
  Build();
  struct Step {
    const char* tap;
    bool left, right, hazard;  // the flags on the bus afterwards
  };
  // The rows depend on each other and must stay in this order. Left, right and hazard each push
  // out the one before, so the flags go from (true, false, false) to (false, true, false) to
  // (false, false, true). The second tap on hazard leaves all three off.
  const Step steps[] = {
      {"Indicators/LeftIndicator", true, false, false},
      {"Indicators/RightIndicator", false, true, false},
      {"Indicators/DblIndicator", false, false, true},
      {"Indicators/DblIndicator", false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tap);
    Tap(Hud(s.tap));
    EXPECT_EQ(busCtl->LeftIndFlag, s.left);
    EXPECT_EQ(busCtl->RightIndFlag, s.right);
    EXPECT_EQ(busCtl->DblIndFlag, s.hazard);
    EXPECT_EQ(hud->LeftIndButton2->isOn(), s.left) << "the dashboard's twin follows";
    // All three pictures are checked after each tap, since the indicator that was pushed out has
    // to go back to its unlit sprite as well.
    EXPECT_EQ(SpriteOf("Indicators/LeftIndicator"), s.left ? hud->LeftIndicatorOn : hud->LeftIndicatorOff);
    EXPECT_EQ(SpriteOf("Indicators/RightIndicator"), s.right ? hud->RightIndicatorOn : hud->RightIndicatorOff);
    EXPECT_EQ(SpriteOf("Indicators/DblIndicator"), s.hazard ? hud->DblIndicatorOn : hud->DblIndicatorOff);
  }

  // In the cockpit view the dashboard's toggles take over; its icon blinks.
  Tap(Hud("CarSwitch"));
  // The dashboard's toggles can be tapped just while the dashboard shows, so the test stops here
  // if the view did not change.
  ASSERT_TRUE(Active("DashBoard"));
  ASSERT_FALSE(Active("Indicators"));
  Tap(Hud("DashBoard/RightIndicator2"));
  EXPECT_TRUE(busCtl->RightIndFlag);
  // The link between the twins works in this direction too: a tap on the dashboard sets the HUD's
  // toggle and its sprite, although that panel is hidden at the moment.
  EXPECT_TRUE(hud->RightIndButton->isOn());
  EXPECT_EQ(SpriteOf("Indicators/RightIndicator"), hud->RightIndicatorOn);
  Object* lit = Hud("DashBoard/RightIndicator2/Lit");
  EXPECT_TRUE(lit->activeSelf());
  // The icon is lit at the tap, dark 0.65 s later and lit again 0.6 s after that, 1.25 s in all.
  // Each wait has to cross a change of the blink, so a different blink rate needs different waits
  // here.
  Run(0.65);
  EXPECT_FALSE(lit->activeSelf());
  Run(0.6);
  EXPECT_TRUE(lit->activeSelf());
  Tap(Hud("DashBoard/RightIndicator2"));
  EXPECT_FALSE(busCtl->RightIndFlag);
  EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
}

TEST_P(OnScreen, TheCameraButtonCyclesTheViewsAndMovesBetweenItsPlaces) {
  Build();
  struct View {
    int camNum;
    Object* rig;
    bool dashboard;
    const char* place;
  };
  // Built after Build(), which creates the rigs it points to. The level starts in view 0, so three
  // taps give 1, 2 and then 0 again, which also covers the wrap at the end.
  const View views[] = {{1, cockpitRig, true, "UpPos"}, {2, farRig, false, "DownPos"}, {0, chaseRig, false, "DownPos"}};
  for (const View& v : views) {
    SCOPED_TRACE(v.camNum);
    Tap(Hud("CarSwitch"));
    EXPECT_EQ(SceneHandler::CamNum, v.camNum);
    EXPECT_TRUE(v.rig->activeSelf());
    EXPECT_EQ(Active("DashBoard"), v.dashboard);
    EXPECT_EQ(Active("InfoPanelParent"), !v.dashboard);
    EXPECT_EQ(Active("Indicators"), !v.dashboard) << "the HUD's own indicators give way to the dashboard's";
    // Both centres are in screen pixels. The markers are separate objects, so the button is
    // compared with the marker for the view just chosen, with half a pixel allowed for rounding.
    const Vec2 at = Centre(Hud("CarSwitch")), want = Centre(Hud(v.place));
    EXPECT_NEAR(at.x, want.x, 0.5f);
    EXPECT_NEAR(at.y, want.y, 0.5f);
  }
  EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
}

TEST_P(OnScreen, TheMapHintShowsTheLevelsPictureAndPutsItselfAwayAfterAMoment) {
  struct Level {
    int stage, level;
    const char* picture;
  };
  // Stage 0 has a picture of its own for each of these three lessons. The last row lies outside
  // stage 0 and expects the same bus stop picture as lesson 2.
  for (const Level l : {Level{0, 1, "map_hint_destination"}, Level{0, 2, "map_hint_busstop"},
                        Level{0, 3, "map_hint_fuel"}, Level{5, 0, "map_hint_busstop"}}) {
    SCOPED_TRACE(Cat("stage ", l.stage, " level ", l.level));
    // Both statics must be set before Build(), because the start-up picks the picture from them
    // and it is checked straight afterwards.
    SceneHandler::CurrentStage = l.stage;
    SceneHandler::CurrentLevel = l.level;
    Build();
    // Compares the pointer with the one from the asset store, so the HUD must share the stored
    // sprite; an equal copy would not pass.
    EXPECT_EQ(SpriteOf("Map Instruction/Picture"), engine.assets().Get<Sprite>(l.picture));
    // What the level director does 2 s into the level.
    Hud("Map Instruction")->SetActive(true);
    // The hint is still there after 2.9 s and gone after 3.1 s, which pins its showing time to
    // about 3 s counted from being switched on, not from the start of the level.
    Run(2.9);
    EXPECT_TRUE(Active("Map Instruction"));
    Run(0.2);
    EXPECT_FALSE(Active("Map Instruction"));
    EXPECT_TRUE(Complaints().empty()) << Joined(Complaints());
    engine.DestroyAllNow(false);
  }
}

TEST_P(OnScreen, InTheCockpitTheCracksAndGaugesShowAndTouchesStillReachTheControls) {
  Build();
  Tap(Hud("CarSwitch"));
  // Set directly on the bus, as if damage had been done. Out of 100 it is a fill of 0.3, and it
  // falls in the range of the third crack picture.
  busCtl->Health = 30;
  // Longer than the 0.2 s between two refreshes of the gauges, so at least one refresh has seen
  // the new health.
  Run(0.3);
  EXPECT_TRUE(Active("Glass3"));
  EXPECT_FALSE(Active("Glass1"));
  EXPECT_FLOAT_EQ(hud->HealthBar2->fillAmount(), 0.3f);
  EXPECT_EQ(hud->SpeedText2->text, "0");
  // A crack picture lying over the pedal and taking pointer input would swallow this press, so it
  // is made while the third crack is showing.
  Press(Hud("Acclerator"));
  EXPECT_TRUE(busCtl->racePressed) << "the cracks lie under the controls";
  Release(Hud("Acclerator"));
  Tap(Hud("HeadLight"));
  EXPECT_TRUE(busCtl->headlightStatus);
}

}  // namespace
}  // namespace ks::hudprefab

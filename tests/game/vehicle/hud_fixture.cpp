#include "tests/game/vehicle/hud_fixture.h"

#include <tuple>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/vehicle/vehicle_controller.h"
#include "tests/game/support/call_log.h"
#include "tests/game/support/scene_parts.h"

namespace ks::hudtest {

// The list is rebuilt from the log on each call, so a result kept by a test doesn't grow with
// later calls. An engine toggle on the bus built below reads "PlayerBus.ToggleEngine".
std::vector<std::string> Heard() {
  std::vector<std::string> out;
  for (const fake::Call& c : fake::Calls().calls) out.push_back(Cat(c.where, ".", c.op));
  return out;
}

// Counts exact matches, each comparison adding 0 or 1. The object's name must be part of `call`:
// plain "ToggleEngine" matches nothing.
int HeardCount(const std::string& call) {
  int n = 0;
  for (const std::string& h : Heard()) n += h == call;
  return n;
}

// ---- stand-ins -----------------------------------------------------------------------------

void FakeBus::Reflect(ClassBuilder<FakeBus>& c) {
  // The HUD reaches the bus by these strings, so they must stay spelled as its real controller
  // spells them. `canStart` is left out because it is a switch for tests and not something the HUD
  // can look up.
  c.Field("isLeft", &FakeBus::isLeft)
      .Field("isRight", &FakeBus::isRight)
      .Field("Reversemode", &FakeBus::Reversemode)
      .Field("Drivemode", &FakeBus::Drivemode)
      .Field("NeutralMode", &FakeBus::NeutralMode)
      .Field("racePressed", &FakeBus::racePressed)
      .Field("reversePressed", &FakeBus::reversePressed)
      .Field("headlightStatus", &FakeBus::headlightStatus)
      .Field("SolidBrake", &FakeBus::SolidBrake)
      .Field("Speed", &FakeBus::Speed)
      .Field("fuel", &FakeBus::fuel)
      .Field("MaxFuel", &FakeBus::MaxFuel)
      .Field("AccelerometerControl", &FakeBus::AccelerometerControl)
      .Field("mobilecontrol", &FakeBus::mobilecontrol)
      .Field("SteeringControl", &FakeBus::SteeringControl)
      .Field("Health", &FakeBus::Health)
      .Field("EngineControl", &FakeBus::EngineControl)
      .Field("RightIndFlag", &FakeBus::RightIndFlag)
      .Field("LeftIndFlag", &FakeBus::LeftIndFlag)
      .Field("DblIndFlag", &FakeBus::DblIndFlag)
      .Op("ToggleEngine", &FakeBus::ToggleEngine)
      .Op("HeadLight", &FakeBus::HeadLight)
      .Op("RightIndOn", &FakeBus::RightIndOn)
      .Op("LeftIndOn", &FakeBus::LeftIndOn)
      .Op("DblIndOn", &FakeBus::DblIndOn)
      .Op("SOS_Function", &FakeBus::SOS_Function);
}
KS_DEFINE_COMPONENT(FakeBus)

void FakeBus::Hear(const char* op) { fake::Calls().Note(*this, op); }

void FakeBus::ToggleEngine() {
  // Logged before the state is examined, so a refused start is still heard. `canStart` guards only
  // starting: with it false, a running engine still stops, and the next call leaves it off.
  Hear("ToggleEngine");
  if (EngineControl)
    EngineControl = false;
  else if (canStart)
    EngineControl = true;
}

void FakeBus::HeadLight() {
  Hear("HeadLight");
  headlightStatus = !headlightStatus;
}

// ---- the level -----------------------------------------------------------------------------

namespace {

// Component and operation are given as text, so a misspelt name still compiles; it has to match
// the target's component class and one of its operations exactly.
EventBinding Bind(Object* target, const char* component, const char* op) {
  EventBinding b;
  b.target.reset(target);
  b.component = component;
  b.operation = op;
  return b;
}

// Both anchors get the same point, so `size` is the full size and doesn't stretch with the parent.
// `position` is measured from that point to the element's middle, with y upwards: FuelBar, at
// {-300, -40} from {0.5, 1}, is centred at (340, 680) on a 1280 by 720 screen.
Object* Rect(Engine& e, Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
             bool image = true) {
  Object* o = e.CreateObject(name, parent);
  o->AddComponent<UIRect>()->Anchor(anchor, anchor).At(position).Size(size);
  if (image) o->AddComponent<UIImage>();
  return o;
}

UIImage* ImageOn(Object* o) { return o->GetComponent<UIImage>(); }

}  // namespace

HudFixture::HudFixture() {
  FakeBus::StaticClass();
  fake::RegisterFlightEngineFake();
  fake::RegisterDirectorFake();
  fake::RegisterSoundManagerFake();
  fake::RegisterAdManagerFake();
  // The log and the director's statics outlive a fixture, so they are emptied here or an earlier
  // test's calls would be counted again. The stage is chosen after the reset so that the reset
  // can't undo it.
  fake::Calls().Clear();
  FakeDirector::ResetStatics();
  FakeDirector::CurrentStage = 1;
  CanvasControlls::CustomerStatisfactionlevel = 7;  // left over from an earlier level
  ui = &InstallUI(engine, KS_SOURCE_DIR);
  input = engine.module<Input>();
  input->SetScreenSize({1280, 720});
}

HudFixture::~HudFixture() {
  // Objects are destroyed in the body, while the sprites, preferences and other members still
  // exist; members go only after it ends. The static ad instance is then cleared so that the next
  // test doesn't inherit it.
  engine.DestroyAllNow(false);
  FakeAds::instance.reset();
}

// Each call makes a separate sprite. The pictures are alike, but tests compare pointers and can
// tell which one was shown.
std::shared_ptr<Sprite> HudFixture::NewSprite() { return std::make_shared<Sprite>(Image(1, 1)); }

Object* HudFixture::HudChild(const std::string& path) const { return canvas->Find(path); }

void HudFixture::Run(double seconds) {
  // The small allowance absorbs rounding in the summed frame times. A quarter second is 15 frames
  // of 1/60 s; without it, a sum a hair below 0.25 would run a 16th.
  const double end = engine.time().timeExact() + seconds - 1e-9;
  while (engine.time().timeExact() < end) Frame();
}

void HudFixture::Build(int scheme) {
  // Written before the first frame, so start-up code already finds the chosen scheme.
  if (scheme >= 0) PlayerPrefs::SetInt("BusControls", scheme);
  Engine& e = engine;

  // The level director's object with its sound player, and the ad coordinator.
  director = e.CreateObject("SceneHandler");
  director->AddComponent<FakeDirector>();
  director->AddComponent<FakeSound>();
  Object* ads = e.CreateObject("AdManager");
  FakeAds::instance.reset(ads->AddComponent<FakeAds>());

  // The bus with the kit's controller (only its top speed is read), the cockpit camera and
  // the flight engine.
  bus = e.CreateObject("PlayerBus");
  bus->SetTag("Player");
  // Exactly one controller is added, and the pointer to the other kind stays null. The real one
  // gets 50 of 100 fuel, the same half tank FakeBus starts with.
  if (realBus) {
    realCtl = bus->AddComponent<Bus_Control>();
    realCtl->fuel = 50;
    realCtl->MaxFuel = 100;
    kitInput = bus->AddComponent<VehicleInput>();
  } else {
    busCtl = bus->AddComponent<FakeBus>();
  }
  fly = bus->AddComponent<FakeFly>();
  auto* kit = bus->AddComponent<VehicleController>();
  // The speed bar is measured against this value: at the default 20, a bus speed of 12 fills 0.6
  // of it.
  kit->maxForwardSpeed = kitTopSpeed;
  kit->SetEnabled(false);  // no physics here: it would only complain
  cockpitRig = e.CreateObject("SecondCamera", bus);
  cockpitRig->SetActive(false);

  // The chase and far rigs.
  std::tie(chaseRig, farRig) = test::AddViewRigs(e);
  pause = test::AddPauseScreen(e);

  // The HUD.
  canvas = e.CreateObject("Canvas");
  canvas->SetTag("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<FakeSound>();
  hud = canvas->AddComponent<CanvasControlls>();
  wheel = canvas->AddComponent<Steering>();
  // Must be set before the first frame, since the HUD finds its bus controller by this class name.
  if (!realBus) hud->peers.bus = "FakeBus";

  for (int i = 0; i < 4; ++i) mapPictures.push_back(NewSprite());
  // Seven are needed because the satisfaction face uses entries 4, 5 and 6 of this list.
  for (int i = 0; i < 7; ++i) gearSprites.push_back(NewSprite());
  for (auto* s : {&engineOn, &engineOff, &headOn, &headOff, &rightOn, &rightOff, &leftOn, &leftOff, &dblOn, &dblOff})
    *s = NewSprite();
  hud->MapInstructionImages = mapPictures;
  hud->GearSprites = gearSprites;
  hud->EngineOn = engineOn;
  hud->EngineOff = engineOff;
  hud->HeadLightOnSprite = headOn;
  hud->HeadLightOffSprite = headOff;
  hud->RightIndicatorOn = rightOn;
  hud->RightIndicatorOff = rightOff;
  hud->LeftIndicatorOn = leftOn;
  hud->LeftIndicatorOff = leftOff;
  hud->DblIndicatorOn = dblOn;
  hud->DblIndicatorOff = dblOff;
  hud->pauseCanvas.reset(pause);

  // The inner call runs first and its result becomes the parent, so the picture sits inside an
  // imageless container.
  Rect(e, Rect(e, canvas, "Map Instruction", {0, 1}, {150, -100}, {200, 100}, false), "Picture", {0.5f, 0.5f}, {0, 0},
       {200, 100});
  // Elements that aren't assigned to a HUD field here are found by name, so renaming one breaks
  // the lookup.
  Rect(e, canvas, "FuelBar", {0.5f, 1}, {-300, -40}, {200, 20});
  Rect(e, canvas, "HealthBar", {0.5f, 1}, {0, -40}, {200, 20});
  Rect(e, canvas, "SpeedBar", {0.5f, 1}, {300, -40}, {200, 20});
  Rect(e, canvas, "Speed", {0.5f, 1}, {300, -80}, {100, 30}, false)->AddComponent<UIText>();
  hud->SmiliesImage.reset(ImageOn(Rect(e, canvas, "Smiley", {0.5f, 1}, {-120, -40}, {30, 30})));
  hud->EngineSwitch.reset(ImageOn(Rect(e, canvas, "EngineButton", {1, 1}, {-200, -60}, {80, 80})));
  Rect(e, canvas, "HeadLight", {1, 1}, {-300, -60}, {80, 80});
  Rect(e, canvas, "Slider", {0.5f, 1}, {0, -150}, {300, 30})->AddComponent<ks::Slider>()->SetMaxValue(100);
  regularButton = Rect(e, canvas, "Horn", {1, 1}, {-400, -60}, {80, 80});
  hud->RegularButtonsToHide.push_back(regularButton);
  Rect(e, canvas, "InfoPanelParent", {0, 1}, {150, -250}, {200, 100});
  Rect(e, canvas, "CarSwitch", {1, 1}, {-60, -160}, {80, 80});
  Rect(e, canvas, "UpPos", {0.5f, 1}, {0, -60}, {120, 90}, false);
  Rect(e, canvas, "DownPos", {1, 1}, {-60, -160}, {80, 80}, false);
  for (const char* g : {"Glass1", "Glass2", "Glass3", "Glass4"}) {
    Object* crack = Rect(e, canvas, g, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    // A crack covers the whole screen, so it must not catch the pointer or it could swallow
    // presses meant for the controls.
    ImageOn(crack)->raycastTarget = false;
    crack->SetActive(false);
  }
  Object* mirror = Rect(e, canvas, "RearMirror", {0.5f, 1}, {0, -200}, {300, 80});
  mirror->SetActive(false);
  hud->rearViewMirror.reset(mirror);

  // The cockpit dashboard, hidden outside the cockpit view.
  Object* dash = Rect(e, canvas, "DashBoard", {0.5f, 0}, {0, 100}, {600, 200}, false);
  Rect(e, Rect(e, dash, "Fuel2", {0, 0.5f}, {60, 0}, {100, 20}, false), "Bar", {0.5f, 0.5f}, {0, 0}, {100, 20});
  Rect(e, Rect(e, dash, "Health2", {0, 0.5f}, {180, 0}, {100, 20}, false), "Bar", {0.5f, 0.5f}, {0, 0}, {100, 20});
  Rect(e, dash, "SpeedText2", {0.5f, 0.5f}, {0, 0}, {100, 30}, false)->AddComponent<UIText>();
  Rect(e, Rect(e, dash, "HeadLight2", {1, 0.5f}, {-60, 0}, {40, 40}, false), "Lit", {0.5f, 0.5f}, {0, 0}, {40, 40})
      ->SetActive(false);

  // The indicator toggles, on the HUD and on the dashboard, each passing its own object.
  auto toggle = [&](Object* parent, const char* name, float x) {
    Object* o = Rect(e, parent, name, {0, 1}, {x, -40}, {60, 60});
    auto* t = o->AddComponent<Toggle>();
    // The state is set silently and the binding added afterwards, so building a toggle never calls
    // the HUD.
    t->SetIsOnWithoutNotify(false);
    t->onValueChanged.bindings.push_back(Bind(canvas, "CanvasControlls", "SwapToggleSprite"));
    return t;
  };
  // Toggles are 60 wide and 70 apart, leaving gaps of 10: the first spans 10 to 70, the next 80 to
  // 140.
  left = toggle(canvas, "LeftIndicator", 40);
  hazard = toggle(canvas, "DblIndicator", 110);
  right = toggle(canvas, "RightIndicator", 180);
  left2 = toggle(dash, "LeftIndicator2", 300);
  hazard2 = toggle(dash, "DblIndicator2", 370);
  right2 = toggle(dash, "RightIndicator2", 440);
  hud->LeftIndButton.reset(left);
  hud->RightIndButton.reset(right);
  hud->DblIndButton.reset(hazard);
  hud->LeftIndButton2.reset(left2);
  hud->RightIndButton2.reset(right2);
  hud->DblIndButton2.reset(hazard2);
  dash->SetActive(false);

  // The gear slider: 0 drive, 1 reverse, 2 neither.
  Object* gearObject = Rect(e, canvas, "Gears", {1, 0.5f}, {-60, 0}, {80, 300});
  Rect(e, gearObject, "Background", {0.5f, 0.5f}, {0, 0}, {80, 300});
  gears = gearObject->AddComponent<ks::Slider>();
  gears->direction = SliderDirection::BottomToTop;
  gears->SetMaxValue(2);
  gears->SetWholeNumbers(true);
  // Bound last, so the range and whole-number settings above can't reach the HUD as gear changes.
  gears->onValueChanged.bindings.push_back(Bind(canvas, "CanvasControlls", "SliderValChange"));

  // The turn buttons and the wheel share the lower left; only one of them shows at a time.
  Object* buttons = Rect(e, canvas, "BtnControls", {0, 0}, {200, 150}, {400, 300}, false);
  auto pressRelease = [&](Object* o, const char* press, const char* release) {
    auto* t = o->AddComponent<EventTrigger>();
    t->onPointerDown.bindings.push_back(Bind(canvas, "CanvasControlls", press));
    t->onPointerUp.bindings.push_back(Bind(canvas, "CanvasControlls", release));
  };
  // The panel is 400 wide: this button spans 10 to 150 and its partner 250 to 390, so a press at
  // either centre can't hit the other.
  turnLeft = Rect(e, buttons, "TurnLeft", {0, 0.5f}, {80, 0}, {140, 140});
  pressRelease(turnLeft, "TurnLeft_Pressed", "TurnLeft_Released");
  turnRight = Rect(e, buttons, "TurnRight", {1, 0.5f}, {-80, 0}, {140, 140});
  pressRelease(turnRight, "TurnRight_Pressed", "TurnRight_Released");

  wheelImage = Rect(e, canvas, "Steering", {0, 0}, {200, 200}, {300, 300});
  auto* grip = wheelImage->AddComponent<EventTrigger>();
  // The wheel also needs the drag event, and its handlers belong to Steering, so `pressRelease`
  // doesn't fit here.
  grip->onPointerDown.bindings.push_back(Bind(canvas, "Steering", "PressEvent"));
  grip->onDrag.bindings.push_back(Bind(canvas, "Steering", "DragEvent"));
  grip->onPointerUp.bindings.push_back(Bind(canvas, "Steering", "ReleaseEvent"));
  wheel->UI_Element.reset(ImageOn(wheelImage));

  accelerator = Rect(e, canvas, "Acclerator", {1, 0}, {-100, 120}, {120, 180});
  pressRelease(accelerator, "race_pressed", "race_released");
  brakePedal = Rect(e, canvas, "Break", {1, 0}, {-250, 120}, {120, 180});
  pressRelease(brakePedal, "reverse_pressed", "reverse_released");

  // The check matters because calling an empty std::function throws. Everything is wired by now
  // but no frame has run, so a test can still alter what start-up will see.
  if (beforeStart) beforeStart();
  Frame();
}

}  // namespace ks::hudtest

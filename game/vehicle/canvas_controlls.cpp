// CanvasControlls: reflection, start-up, the back key, pause and scene loads, the pedals and
// turn buttons, the engine and headlight buttons, the gear slider and the control schemes.
// The gauges and the indicator toggles are in canvas_controlls_gauges.cpp, the camera views
// in canvas_controlls_cameras.cpp.
#include "game/vehicle/canvas_controlls.h"

#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/vehicle/canvas_controlls_detail.h"

namespace ks {

// Turns HUD input into flag writes and calls on the bus and the flight engine, and reads their
// state back to choose what the HUD shows. Start resolves the references first, because the gear,
// map and scheme steps after it dereference them. The gear, scheme, pedal and turn handlers write
// through SetFlags or SetOnBoth, and both stop at the first write that fails. The bus's own flags
// are the shared state: UpdateControlGUI and ShowEngineState read them again instead of keeping a
// copy here.
int CanvasControlls::CustomerStatisfactionlevel = 0;

// These strings are the names that scene data and button bindings use, and Start schedules
// UpdateInfo and UpdateGraphics by name as well. Renaming a member in C++ is harmless while its
// string stays; changing a string means changing its users too.
void CanvasControlls::Reflect(ClassBuilder<CanvasControlls>& c) {
  c.Field("MapInstructionImages", &CanvasControlls::MapInstructionImages)
      .Field("MapImage", &CanvasControlls::MapImage)
      .Field("GearSprites", &CanvasControlls::GearSprites)
      .Field("RegularButtonsToHide", &CanvasControlls::RegularButtonsToHide)
      .Field("PlayerBus", &CanvasControlls::PlayerBus)
      .Field("FuelBar", &CanvasControlls::FuelBar)
      .Field("HealthBar", &CanvasControlls::HealthBar)
      .Field("FuelBar2", &CanvasControlls::FuelBar2)
      .Field("HealthBar2", &CanvasControlls::HealthBar2)
      .Field("SpeedBar", &CanvasControlls::SpeedBar)
      .Field("EngineSwitch", &CanvasControlls::EngineSwitch)
      .Field("SpeedText", &CanvasControlls::SpeedText)
      .Field("SpeedText2", &CanvasControlls::SpeedText2)
      .Field("FlyBus", &CanvasControlls::FlyBus)
      .Field("Steering", &CanvasControlls::Steering)
      .Field("Gears", &CanvasControlls::Gears)
      .Field("pauseCanvas", &CanvasControlls::pauseCanvas)
      .Field("Dashboard", &CanvasControlls::Dashboard)
      .Field("Controls", &CanvasControlls::Controls)
      .Static("CustomerStatisfactionlevel", &CanvasControlls::CustomerStatisfactionlevel)
      .Field("SmiliesImage", &CanvasControlls::SmiliesImage)
      .Field("EngineOff", &CanvasControlls::EngineOff)
      .Field("EngineOn", &CanvasControlls::EngineOn)
      .Field("HeadLightOffSprite", &CanvasControlls::HeadLightOffSprite)
      .Field("HeadLightOnSprite", &CanvasControlls::HeadLightOnSprite)
      .Field("TransformOffSprite", &CanvasControlls::TransformOffSprite)
      .Field("TransformOnSprite", &CanvasControlls::TransformOnSprite)
      .Field("RightIndicatorOn", &CanvasControlls::RightIndicatorOn)
      .Field("RightIndicatorOff", &CanvasControlls::RightIndicatorOff)
      .Field("LeftIndicatorOn", &CanvasControlls::LeftIndicatorOn)
      .Field("LeftIndicatorOff", &CanvasControlls::LeftIndicatorOff)
      .Field("DblIndicatorOn", &CanvasControlls::DblIndicatorOn)
      .Field("DblIndicatorOff", &CanvasControlls::DblIndicatorOff)
      .Field("Race", &CanvasControlls::Race)
      .Field("Brake", &CanvasControlls::Brake)
      .Field("FlyUp", &CanvasControlls::FlyUp)
      .Field("FlyDown", &CanvasControlls::FlyDown)
      .Field("LeftIndButton", &CanvasControlls::LeftIndButton)
      .Field("RightIndButton", &CanvasControlls::RightIndButton)
      .Field("DblIndButton", &CanvasControlls::DblIndButton)
      .Field("LeftIndButton2", &CanvasControlls::LeftIndButton2)
      .Field("RightIndButton2", &CanvasControlls::RightIndButton2)
      .Field("DblIndButton2", &CanvasControlls::DblIndButton2)
      .Field("MaxSpeed", &CanvasControlls::MaxSpeed)
      .Field("UpPos", &CanvasControlls::UpPos)
      .Field("DownPos", &CanvasControlls::DownPos)
      .Field("InfoPanelParent", &CanvasControlls::InfoPanelParent)
      .Field("Glass1", &CanvasControlls::Glass1)
      .Field("Glass2", &CanvasControlls::Glass2)
      .Field("Glass3", &CanvasControlls::Glass3)
      .Field("Glass4", &CanvasControlls::Glass4)
      .Field("rearViewMirror", &CanvasControlls::rearViewMirror)
      .Op("race_pressed", &CanvasControlls::race_pressed)
      .Op("race_released", &CanvasControlls::race_released)
      .Op("reverse_pressed", &CanvasControlls::reverse_pressed)
      .Op("reverse_released", &CanvasControlls::reverse_released)
      .Op("TurnLeft_Pressed", &CanvasControlls::TurnLeft_Pressed)
      .Op("TurnLeft_Released", &CanvasControlls::TurnLeft_Released)
      .Op("TurnRight_Pressed", &CanvasControlls::TurnRight_Pressed)
      .Op("TurnRight_Released", &CanvasControlls::TurnRight_Released)
      .Op("StartStopEngine", &CanvasControlls::StartStopEngine)
      .Op("UpdateGraphics", &CanvasControlls::UpdateGraphics)
      .Op("HeadLight", &CanvasControlls::HeadLight)
      .Op("SwapToggleSprite", &CanvasControlls::SwapToggleSprite)
      .Op("SliderValChange", &CanvasControlls::SliderValChange)
      // One name cannot carry two reflected operations; the form with a value is for code.
      .Op("ResetDriveGears", static_cast<void (CanvasControlls::*)()>(&CanvasControlls::ResetDriveGears))
      .Op("DriveMode", &CanvasControlls::DriveMode)
      .Op("ReverseMode", &CanvasControlls::ReverseMode)
      .Op("UpdateControls", &CanvasControlls::UpdateControls)
      .Op("UpdateDefaultControls", &CanvasControlls::UpdateDefaultControls)
      .Op("UpdateControlGUI", &CanvasControlls::UpdateControlGUI)
      .Op("UpdateInfo", &CanvasControlls::UpdateInfo)
      .Op("Slider", &CanvasControlls::Slider)
      .Op("S", &CanvasControlls::S)
      .Op("FuleRefile", &CanvasControlls::FuleRefile)
      .Op("Pause", &CanvasControlls::Pause)
      .Op("GoToMain", &CanvasControlls::GoToMain)
      .Op("LoadSameScene", &CanvasControlls::LoadSameScene)
      .Op("ToggleCamera", &CanvasControlls::ToggleCamera)
      .Op("EnableCamera", &CanvasControlls::EnableCamera);
}
KS_DEFINE_COMPONENT(CanvasControlls)

using hud_detail::NeedComponent;

// ---- start-up ---------------------------------------------------------------------------

void CanvasControlls::Start() {
  // Tilt steering can go a long time without a touch, so an idle timer could turn the screen off
  // during a drive.
  engine().settings().sleepTimeout = SleepTimeout::Never;
  // The count is static and outlives this component, so without the reset a newly loaded level
  // would start with the bumps of the one before.
  CustomerStatisfactionlevel = 0;
  // Has to come before the rest: the lines below dereference Steering, Controls, PlayerBus and
  // Gears.
  LookUpFields();
  // Both widgets stay hidden until the saved scheme is known, so the wrong one is not left showing
  // if a step in between ends the start-up.
  ShowSteeringControls(false, false);
  // Without a VehicleController the value assigned in the scene stays.
  if (auto* kit = Bus().GetComponent<VehicleController>()) MaxSpeed = kit->maxForwardSpeed;
  // Runs the whole slider handler for gear 0, so it also plays the gear sound, hides the mirror
  // and clears the brake and neutral flags.
  ResetDriveGears();
  ShowMapInstruction();
  // Nothing saved reads as 0, the wheel.
  const int saved = PlayerPrefs::GetInt("BusControls", 0);
  ApplySavedScheme(saved);
  // Matches the choice in ApplySavedScheme: 1 shows the buttons, 2 shows neither, and 0 or a stray
  // 7 shows the wheel.
  ShowSteeringControls(saved != 1 && saved != 2, saved == 1);
  InvokeRepeating("UpdateInfo", 0.3f, 0.2f);
  // The bus starts its engine in its own start-up, which may come after this one: show the
  // engine switch as it is once every start-up of the frame has run.
  Invoke("UpdateGraphics", 0);
}

// Fills the references from object names and tags. The order matters in one place: Dashboard is
// resolved before SpeedText2, FuelBar2 and HealthBar2, which are searched for beneath it.
void CanvasControlls::LookUpFields() {
  Engine& e = engine();
  Object& self = object();
  // A lookup that finds nothing keeps what the scene assigned.
  auto take = [](auto& field, auto* found) {
    // The null test is what keeps a scene-assigned reference when the search comes back empty.
    if (found) field.reset(found);
  };
  // This helper and the next pass null through, so a missing object anywhere in a nested lookup
  // ends as null in take and not as a dereference.
  auto imageOf = [](Object* o) { return o ? o->GetComponent<UIImage>() : nullptr; };
  auto firstChild = [](Object* o) { return o && o->childCount() > 0 ? o->GetChild(0) : nullptr; };
  // The HUD is looked up by tag here and by name on the next line. The dashboard and info panel
  // are sought under the tagged object, the glass cracks under the named one.
  Object* hud = e.FindWithTag("Canvas");
  Object* namedHud = e.Find("Canvas");
  Object* player = e.FindWithTag("Player");

  auto below = &NameLink::FindBelow;
  take(MapImage, imageOf(firstChild(self.Find("Map Instruction"))));
  take(Dashboard, below(hud, "DashBoard"));
  take(UpPos, e.Find("UpPos"));
  take(DownPos, e.Find("DownPos"));
  take(InfoPanelParent, below(hud, "InfoPanelParent"));
  take(Gears, e.Find("Gears"));
  take(Glass1, below(namedHud, "Glass1"));
  take(Glass2, below(namedHud, "Glass2"));
  take(Glass3, below(namedHud, "Glass3"));
  take(Glass4, below(namedHud, "Glass4"));
  take(HealthBar, imageOf(e.Find("HealthBar")));
  take(SpeedBar, imageOf(e.Find("SpeedBar")));
  // The guard is needed because GetComponent is called on the result before take can test it.
  if (Object* o = e.Find("Speed")) take(SpeedText, o->GetComponent<UIText>());
  if (Object* o = below(Dashboard.get(), "SpeedText2")) take(SpeedText2, o->GetComponent<UIText>());
  take(PlayerBus, link_.Find(player, peers.bus, /*quiet=*/true));
  // Quiet, because a level with no plane mode has no flight engine; FlyBus then stays as assigned,
  // and SetOnBoth checks it before use.
  take(FlyBus, link_.Find(player, peers.flight, /*quiet=*/true));
  take(Steering, self.Find("Steering"));
  take(Controls, self.Find("BtnControls"));
  take(FuelBar, imageOf(e.Find("FuelBar")));
  take(FuelBar2, imageOf(firstChild(below(Dashboard.get(), "Fuel2"))));
  take(HealthBar2, imageOf(firstChild(below(Dashboard.get(), "Health2"))));
}

void CanvasControlls::ShowMapInstruction() {
  // Entry 3 serves each stage other than 0; only stage 0 goes on to look at the level.
  std::size_t entry = 3;
  const std::optional<int> stage = link_.GetStaticInt(peers.director, "CurrentStage");
  if (!stage) return;
  if (*stage == 0) {
    const std::optional<int> level = link_.GetStaticInt(peers.director, "CurrentLevel");
    if (!level) return;
    // In stage 0, level 2 gives entry 3, level 3 gives entry 1, and any other level, such as 1 or
    // 4, gives entry 0.
    entry = *level == 2 ? 3 : *level == 3 ? 1 : 0;
  }
  // A picture list shorter than the levels need leaves the panel's picture as it is.
  if (entry < MapInstructionImages.size()) MapImage->sprite = MapInstructionImages[entry];
}

void CanvasControlls::Update() {
  const Input* input = engine().module<Input>();
  // The back key arrives as "Escape". Testing the pause screen keeps a second press from running
  // Pause again, which would request another ad.
  if (input && input->GetKeyDown("Escape") && !pauseCanvas->activeSelf()) Pause();
}

// ---- pedals and turn buttons --------------------------------------------------------------

bool CanvasControlls::SetFlags(Component& c, std::initializer_list<std::pair<const char*, bool>> flags) {
  // There is no rollback: flags written before a failure keep their new values, so callers should
  // treat false as partly done.
  for (const auto& [field, on] : flags)
    if (!link_.Set(&c, field, Value(on))) return false;
  return true;
}

void CanvasControlls::SetOnBoth(const char* flag, bool on) {
  // A bus without its flight engine (a level with no plane mode) still drives.
  if (link_.Set(&Bus(), flag, Value(on)) && FlyBus) link_.Set(&Fly(), flag, Value(on));
}

// Pressing the accelerator with the engine off also starts it. If the engine state cannot be read,
// the pedal flag is not set either.
void CanvasControlls::race_pressed() {
  const std::optional<bool> running = link_.GetBool(&Bus(), "EngineControl");
  if (!running) return;
  // ToggleEngine serves for both starting and stopping, so it may be called only while the engine
  // is off; otherwise the pedal would stop a running one.
  if (!*running) {
    // The pedal goes down whether or not the bus takes the start.
    link_.Call(&Bus(), "ToggleEngine");
    // Reads the state again, so a start that the bus refused still shows the switch as off.
    UpdateGraphics();
  }
  SetOnBoth("racePressed", true);
}
void CanvasControlls::race_released() { SetOnBoth("racePressed", false); }
// Unlike race_pressed, this does not call ToggleEngine when the engine is off.
void CanvasControlls::reverse_pressed() { SetOnBoth("reversePressed", true); }
void CanvasControlls::reverse_released() { SetOnBoth("reversePressed", false); }
// Left and right are separate flags and neither press clears the other, so holding both buttons
// leaves both set for the bus to resolve.
void CanvasControlls::TurnLeft_Pressed() { SetOnBoth("isLeft", true); }
void CanvasControlls::TurnLeft_Released() { SetOnBoth("isLeft", false); }
void CanvasControlls::TurnRight_Pressed() { SetOnBoth("isRight", true); }
void CanvasControlls::TurnRight_Released() { SetOnBoth("isRight", false); }

// ---- engine and headlights ----------------------------------------------------------------

Component* CanvasControlls::PlayerBusNow() { return link_.Find(engine().FindWithTag("Player"), peers.bus); }

// Looks the bus up afresh instead of using PlayerBus, and uses that one pointer for both the
// toggle and the read-back, so the picture matches the bus that was toggled.
void CanvasControlls::StartStopEngine() {
  Component* bus = PlayerBusNow();
  if (!bus) return;
  link_.Call(bus, "ToggleEngine");
  ShowEngineState(bus);
}

void CanvasControlls::UpdateGraphics() { ShowEngineState(PlayerBusNow()); }

void CanvasControlls::ShowEngineState(const Component* bus) {
  // An unreadable state leaves the switch's picture unchanged.
  if (const std::optional<bool> running = link_.GetBool(bus, "EngineControl"))
    ShowSprite(EngineSwitch, *running ? EngineOn : EngineOff);
}

void CanvasControlls::HeadLight() {
  link_.Call(&Bus(), "HeadLight");
  // Read after the call, so the pictures follow what the bus really did and not an assumed flip.
  const std::optional<bool> on = link_.GetBool(&Bus(), "headlightStatus");
  if (!on) return;
  Object& button = peer::NeedBelow(engine().Find("Canvas"), "HeadLight");
  NeedComponent<UIImage>(button).sprite = *on ? HeadLightOnSprite : HeadLightOffSprite;
  // The dashboard's lamp is the first child of HeadLight2 and is active only while the lights are
  // on. The main button is already updated here, so a missing lamp costs only this last step.
  peer::NeedChild(&peer::NeedBelow(&*Dashboard, "HeadLight2"), 0).SetActive(*on);
}

void CanvasControlls::PlayEffect(Object* o, const char* effect) {
  if (Component* player = link_.Find(o, peers.sound, /*quiet=*/true)) link_.Call(player, effect);
}

void CanvasControlls::ShowSprite(const Ref<UIImage>& image, const std::shared_ptr<Sprite>& sprite) const {
  image->sprite = sprite;
}

void CanvasControlls::ShowGearSprite(const Ref<UIImage>& image, std::size_t index) const {
  // A sprite list shorter than the indices used here leaves the picture as it is.
  if (index < GearSprites.size()) image->sprite = GearSprites[index];
}

// ---- gears -------------------------------------------------------------------------------

void CanvasControlls::SliderValChange(Ref<ks::Slider> sl) {
  // Comes before any flag is written, so the sound plays even when the gear change then fails.
  PlayEffect(&object(), "PlayGearSound");
  const int gear = int(sl->value());  // toward zero: 0.9 is still drive
  Component& bus = Bus();
  if (gear == 0) {
    // The mirror switches before the flags are written, while the background changes only after
    // all four have been set. A failed write therefore leaves the old background with the new
    // mirror state.
    rearViewMirror->SetActive(false);
    if (!SetGear(false) || !SetFlags(bus, {{"SolidBrake", false}, {"NeutralMode", false}})) return;
    // Searched for under the slider passed in, not under Gears, so any slider bound to this
    // handler needs a "Background" object below it.
    ShowGearSprite(&NeedComponent<UIImage>(peer::NeedBelow(&sl->object(), "Background")), 3);
  } else if (gear == 1) {
    rearViewMirror->SetActive(true);
    if (!SetGear(true) || !SetFlags(bus, {{"NeutralMode", false}, {"SolidBrake", false}})) return;
    ShowGearSprite(&NeedComponent<UIImage>(peer::NeedBelow(&sl->object(), "Background")), 1);
  } else {
    // Reached when the truncated value is neither 0 nor 1, for example 2. It clears both gear
    // flags and leaves the mirror and background as they were.
    SetFlags(bus, {{"Reversemode", false}, {"Drivemode", false}});
  }
}

void CanvasControlls::ResetDriveGears() { ResetDriveGears(0); }

void CanvasControlls::ResetDriveGears(int val) {
  ks::Slider& slider = NeedComponent<ks::Slider>(*Gears);
  // Quietly, then one explicit handler run: the slider's own binding to SliderValChange
  // would otherwise run it a second time (and play the gear sound twice).
  slider.SetValueWithoutNotify(float(val));
  // The handler takes the gear from the slider and not from val, so the value must be set before
  // this call.
  SliderValChange(&slider);
}

// Changes only the two gear flags; the slider position, mirror, background and brake flag belong
// to SliderValChange.
void CanvasControlls::DriveMode() { SetGear(false); }

void CanvasControlls::ReverseMode() { SetGear(true); }

// The two flags are written as opposites, Reversemode first. Going into reverse, both are true for
// a moment; going into drive, both are false.
bool CanvasControlls::SetGear(bool reverse) {
  return SetFlags(Bus(), {{"Reversemode", reverse}, {"Drivemode", !reverse}});
}

// ---- control schemes ---------------------------------------------------------------------

void CanvasControlls::SetSchemeFlags(bool tilt, bool buttons, bool wheel) {
  // The callers each pass exactly one true, which is what keeps the schemes exclusive. All three
  // flags are written each time so that the previous scheme is cleared.
  SetFlags(Bus(), {{"AccelerometerControl", tilt}, {"mobilecontrol", buttons}, {"SteeringControl", wheel}});
}

// Sets flags only; the caller has to bring the on-screen widgets into line afterwards.
void CanvasControlls::ApplySavedScheme(int saved) {
  if (saved == 2)
    SetSchemeFlags(true, false, false);
  else if (saved == 1)
    SetSchemeFlags(false, true, false);
  else  // anything else, including values no version ever saved, is the wheel
    SetSchemeFlags(false, false, true);
}

void CanvasControlls::ShowSteeringControls(bool wheel, bool buttons) {
  Steering->SetActive(wheel);
  Controls->SetActive(buttons);
}

// Does not save the choice: "BusControls" keeps its value, so UpdateDefaultControls or the next
// start-up returns to the saved scheme.
void CanvasControlls::UpdateControls(HandleState x) {
  switch (x) {
    case HandleState::Steering: SetSchemeFlags(false, false, true); break;
    case HandleState::Buttons: SetSchemeFlags(false, true, false); break;
    case HandleState::Accelerometer: SetSchemeFlags(true, false, false); break;
    default: break;  // not a scheme: the flags stay
  }
  UpdateControlGUI();
}

// Reads the preference again, so a value saved since Start takes effect without reloading the
// scene.
void CanvasControlls::UpdateDefaultControls() {
  ApplySavedScheme(PlayerPrefs::GetInt("BusControls", 0));
  UpdateControlGUI();
}

void CanvasControlls::UpdateControlGUI() {
  // Of the rules tilt -> neither, buttons -> buttons, wheel -> wheel, neither -> neither, the
  // later wins: the wheel flag decides first, then the buttons flag; tilt alone shows nothing.
  const std::optional<bool> buttons = link_.GetBool(&Bus(), "mobilecontrol");
  const std::optional<bool> wheel = link_.GetBool(&Bus(), "SteeringControl");
  // Both flags are needed to decide; if either cannot be read, the widgets stay as they are.
  if (!buttons || !wheel) return;
  // With both flags true the call is (true, false), so the wheel and the buttons are not shown
  // together.
  ShowSteeringControls(*wheel, *buttons && !*wheel);
}

// ---- flight throttle and recovery -------------------------------------------------------

void CanvasControlls::Slider() {
  // The ks:: prefix is required: inside this class plain Slider means this method, not the widget
  // type.
  ks::Slider& throttle = NeedComponent<ks::Slider>(peer::NeedBelow(&object(), "Slider"));
  // Needs FlyBus to be set, unlike SetOnBoth, which skips a missing flight engine. This maxSpeed
  // is the flight engine's field, separate from MaxSpeed here.
  link_.Set(&Fly(), "maxSpeed", Value(throttle.value()));
}

void CanvasControlls::S() { link_.Call(&Bus(), "SOS_Function"); }

// Sets the level instead of adding to it: 30 becomes 100, not 130.
void CanvasControlls::FuleRefile() { link_.Set(&Bus(), "fuel", Value(100.0f)); }

// ---- pause and scene loads ---------------------------------------------------------------

void CanvasControlls::Pause() {
  // The ad is a request, not a condition: without a coordinator (a level started on its own)
  // the game still pauses.
  if (Component* ads = link_.StaticComponent(peers.ads, "instance", /*quiet=*/true))
    link_.Call(ads, "show_interstitial");
  // Brings time to normal speed before the click sound and the screen switch, whatever scale was
  // in force; the freeze comes last.
  engine().time().SetTimeScale(1);
  PlayEffect(engine().Find("SceneHandler"), "PlayClickSound");
  pauseCanvas->SetActive(true);
  // Deactivates the HUD this component sits on. Resuming therefore has to activate this object
  // again as well as raise the time scale from 0.
  object().SetActive(false);
  engine().time().SetTimeScale(0);
}

void CanvasControlls::GoToMain() { engine().scenes().LoadScene("MainMenu"); }

// Loads "Level0" by its fixed name and does not ask which scene is active.
void CanvasControlls::LoadSameScene() { engine().scenes().LoadScene("Level0"); }

}  // namespace ks

#include "game/vehicle/bus_control.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/vehicle/vehicle_engine_audio.h"
#include "engine/vehicle/vehicle_input.h"

namespace ks {

bool Bus_Control::DamagePanelShown = false;
bool Bus_Control::BusInBound = true;

namespace {

// Brake forces (N) the kit gets: engine running, engine off, and the breakdown's hard hold.
constexpr float kBrakeForceRunning = 80000;
constexpr float kBrakeForceEngineOff = 30000;
constexpr float kBrakeForceHardHold = 200000;
// The pedals and steering buttons close this share of the gap per second (so at the game's
// 20 ms step they reach their target in one step).
constexpr float kPedalRate = 100;
constexpr float kLowFuelShare = 0.25f;
// Burn per second per whole m/s of speed.
constexpr float kBurnPerSpeed = 2.0f / 30.0f;

bool Active(const Ref<Object>& o) { return o && o->activeSelf(); }
void Show(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->SetActive(on);
}

}  // namespace

void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
  c.Field("FuelAnim", &Bus_Control::FuelAnim)
      .Field("HealthAnim", &Bus_Control::HealthAnim)
      .Static("DamagePanelShown", &Bus_Control::DamagePanelShown)
      .Field("vehicle", &Bus_Control::vehicle)
      .Field("isLeft", &Bus_Control::isLeft)
      .Field("isRight", &Bus_Control::isRight)
      .Field("Reversemode", &Bus_Control::Reversemode)
      .Field("Drivemode", &Bus_Control::Drivemode)
      .Field("NeutralMode", &Bus_Control::NeutralMode)
      .Field("racePressed", &Bus_Control::racePressed)
      .Field("reversePressed", &Bus_Control::reversePressed)
      .Field("headlightStatus", &Bus_Control::headlightStatus)
      .Field("controls", &Bus_Control::controls)
      .Field("SolidBrake", &Bus_Control::SolidBrake)
      .Field("jet1", &Bus_Control::jet1)
      .Field("jet2", &Bus_Control::jet2)
      .Field("Smoke1", &Bus_Control::Smoke1)
      .Field("Smoke2", &Bus_Control::Smoke2)
      .Field("Smoke3", &Bus_Control::Smoke3)
      .Field("Parked", &Bus_Control::Parked)
      .Field("reverse1", &Bus_Control::reverse1)
      .Field("Brake1", &Bus_Control::Brake1)
      .Field("Head1", &Bus_Control::Head1)
      .Field("RightInd", &Bus_Control::RightInd)
      .Field("LeftInd", &Bus_Control::LeftInd)
      .Field("Speed", &Bus_Control::Speed)
      .Field("fuel", &Bus_Control::fuel)
      .Field("MaxFuel", &Bus_Control::MaxFuel)
      .Field("DamagePanel", &Bus_Control::DamagePanel)
      .Field("AccelerometerControl", &Bus_Control::AccelerometerControl)
      .Field("mobilecontrol", &Bus_Control::mobilecontrol)
      .Field("SteeringControl", &Bus_Control::SteeringControl)
      .Field("SystemPause", &Bus_Control::SystemPause)
      .Field("anim1", &Bus_Control::anim1)
      .Field("anim2", &Bus_Control::anim2)
      .Field("Steering", &Bus_Control::Steering)
      .Field("bus", &Bus_Control::bus)
      .Field("Health", &Bus_Control::Health)
      .Field("EngineControl", &Bus_Control::EngineControl)
      .Field("MainCanvas", &Bus_Control::MainCanvas)
      .Field("RightIndFlag", &Bus_Control::RightIndFlag)
      .Field("LeftIndFlag", &Bus_Control::LeftIndFlag)
      .Field("DblIndFlag", &Bus_Control::DblIndFlag)
      .Field("reverseLightCheck", &Bus_Control::reverseLightCheck)
      .Field("BusPositionBeforeTakeOff", &Bus_Control::BusPositionBeforeTakeOff)
      .Static("BusInBound", &Bus_Control::BusInBound)
      .Field("DashboardImage", &Bus_Control::DashboardImage)
      .Field("LeftIndImage", &Bus_Control::LeftIndImage)
      .Field("RightIndImage", &Bus_Control::RightIndImage)
      .Field("DblIndImage", &Bus_Control::DblIndImage)
      .Field("inputX", &Bus_Control::inputX)
      .Field("inputY", &Bus_Control::inputY)
      .Op("Enginekey", &Bus_Control::Enginekey)
      .Op("ToggleEngine", &Bus_Control::ToggleEngine)
      .Op("FuelCalculate", &Bus_Control::FuelCalculate)
      .Op("HeadLight", &Bus_Control::HeadLight)
      .Op("RightIndOn", &Bus_Control::RightIndOn)
      .Op("RightIndOff", &Bus_Control::RightIndOff)
      .Op("LeftIndOn", &Bus_Control::LeftIndOn)
      .Op("LeftIndOff", &Bus_Control::LeftIndOff)
      .Op("DblIndOn", &Bus_Control::DblIndOn)
      .Op("DblIndOff", &Bus_Control::DblIndOff)
      .Op("ReverseIndOn", &Bus_Control::ReverseIndOn)
      .Op("ReverseIndOff", &Bus_Control::ReverseIndOff)
      .Op("HealthRegain", &Bus_Control::HealthRegain)
      .Op("Fuel_Reset", &Bus_Control::Fuel_Reset)
      .Op("SOS_AnimationRun", &Bus_Control::SOS_AnimationRun)
      .Op("SOS_Function", &Bus_Control::SOS_Function)
      .Op("StopInvinisble", &Bus_Control::StopInvinisble)
      .Op("GetValue", &Bus_Control::GetValue);
}
KS_DEFINE_COMPONENT(Bus_Control)

// ---- lifecycle ---------------------------------------------------------------------------

void Bus_Control::OnEnable() {
  BusInBound = true;
  // One marker at a time: each landing enables the component again.
  if (Object* old = marker_.get()) engine().Destroy(old);
  marker_ = engine().CreateObject("BusPositionBeforeTakeOff");
  BusPositionBeforeTakeOff = marker_;
  if (!vehicle) vehicle = GetComponent<VehicleInput>();
  StopReverseBeeper();
}

void Bus_Control::OnDisable() {
  // Reverse gear exists only on the road: a plane does not beep.
  StopReverseBeeper();
}

void Bus_Control::StopReverseBeeper() {
  // Clearing the flag with a cycle still pending would let a second cycle start beside it.
  CancelInvoke("ReverseIndOn");
  CancelInvoke("ReverseIndOff");
  reverseLightCheck = false;
}

void Bus_Control::Start() {
  Object* canvas = engine().FindWithTag("Canvas");
  DashboardImage = canvas ? canvas->Find("DashBoard") : nullptr;
  if (Object* dash = DashboardImage.get()) {
    RightIndImage = dash->Find("RightIndicator2");
    LeftIndImage = dash->Find("LeftIndicator2");
    DblIndImage = dash->Find("DblIndicator2");
  } else {
    Log::Warning("Bus_Control: no \"DashBoard\" under the object tagged \"Canvas\"; the dashboard icons stay dark");
  }

  DamagePanelShown = false;
  Show(jet1, false);
  Show(jet2, false);

  if (Object* audio = object().Find("Audio")) audio->SetActive(false);
  if (auto* engineAudio = GetComponent<VehicleEngineAudio>()) engineAudio->SetEnabled(false);
  if (VehicleController* vc = Controller()) vc->engineRunning = false;
  controls = false;
  EngineControl = false;

  auto wing = [&](const char* name) -> Animator* {
    Object* o = object().Find(Cat("BUS_Updated2/BUS/", name));
    return o ? o->GetComponent<Animator>() : nullptr;
  };
  anim1 = wing("Wing_Right");
  anim2 = wing("Wing_Left");

  bus = true;
  vehicle = GetComponent<VehicleInput>();
  MainCanvas = canvas;
  Steering = canvas ? canvas->GetComponent("Steering") : nullptr;

  Object* light = object().Find("Light");
  auto lamp = [&](const char* name) -> Object* {
    Object* o = light ? light->Find(name) : nullptr;
    if (!o) Log::Warning("Bus_Control: no lamp \"Light/", name, "\" on ", object().Path());
    return o;
  };
  reverse1 = lamp("ReverseLight");
  Brake1 = lamp("Brake");
  Head1 = lamp("Head");
  RightInd = lamp("RightInd");
  LeftInd = lamp("LeftInd");
  for (Ref<Object>* l : {&reverse1, &Brake1, &Head1, &RightInd, &LeftInd}) Show(*l, false);

  if (VehicleInput* in = vehicle.get()) {
    in->forward = 0;
    in->reverse = 0;
  }
  Enginekey(true);
  InvokeRepeating("FuelCalculate", 1, 1);
}

// ---- the driving step --------------------------------------------------------------------

void Bus_Control::FixedUpdate() {
  HealthBands();
  FuelStep();
  if (VehicleInput* in = vehicle.get()) {
    SteeringStep(*in);
    PedalStep(*in);
    GearStep(*in);
  } else {
    Parked = false;  // recomputed every step, with or without the kit's input
  }
  SpeedStep();
}

bool Bus_Control::StageZeroLevelSeven() {
  return calls_.GetStaticInt("SceneHandler", "CurrentStage") == 0 &&
         calls_.GetStaticInt("SceneHandler", "CurrentLevel") == 7;
}

void Bus_Control::StopScream() {
  // Stopping the bus's sound player cuts whatever it plays (the breakdown's fail sound too),
  // so it is stopped only when the scream was started.
  if (!screaming_) return;
  screaming_ = false;
  PlayerSound("StopLargeScream");
}

void Bus_Control::HealthBands() {
  const int h = Health;
  if (h > 60) {
    StopScream();
    if (Active(Smoke1) || Active(Smoke2) || Active(Smoke3)) {
      Show(Smoke2, false);
      Show(Smoke3, false);
      Show(Smoke1, false);
    }
  } else if (h >= 1 && StageZeroLevelSeven()) {
    // The damage lesson's level keeps the bus clean; its scream is left as it is.
    if (Active(Smoke1) || Active(Smoke2) || Active(Smoke3)) {
      Show(Smoke1, false);
      Show(Smoke2, false);
      Show(Smoke3, false);
    }
  } else if (h >= 41) {
    StopScream();
    if (Active(Smoke2) || Active(Smoke3)) {
      Show(Smoke2, false);
      Show(Smoke3, false);
    }
    if (!Active(Smoke1)) Show(Smoke1, true);
  } else if (h >= 1) {
    StopScream();
    if (Active(Smoke3)) Show(Smoke3, false);
    if (!Active(Smoke2) || !Active(Smoke1)) {
      Show(Smoke2, true);
      Show(Smoke1, true);
    }
  } else {
    Wreck();
  }
}

void Bus_Control::Wreck() {
  if (Active(Smoke1) || Active(Smoke2)) {
    Show(Smoke1, false);
    Show(Smoke2, false);
  }
  // Without a wreck-smoke object the scream itself says whether the wreck was shown.
  const bool shown = Smoke3 ? Smoke3->activeSelf() : screaming_;
  if (!shown) {
    Show(Smoke3, true);
    PlayerSound("PlayLargeScream");
    screaming_ = true;
  }
  if (!DamagePanelShown && !engine().FindWithTag("Repairing")) {
    OwnSound("PlayFailSound");
    RaiseDamagePanel(1);
  }
  if (EngineControl) Enginekey(false);
  CallCanvas("UpdateGraphics");
}

void Bus_Control::RaiseDamagePanel(int message) {
  inputY = 0;
  SolidBrake = true;
  DamagePanelShown = true;
  if (!DamagePanel) {
    Log::Error("Bus_Control: DamagePanel is not set; the breakdown shows no panel");
    return;
  }
  Object* panel = engine().Instantiate(*DamagePanel);
  // The two messages are the children of the first child of the panel's second child.
  Object* box = panel->GetChild(1) ? panel->GetChild(1)->GetChild(0) : nullptr;
  Object* empty = box ? box->GetChild(0) : nullptr;
  Object* wrecked = box ? box->GetChild(1) : nullptr;
  if (!empty || !wrecked) {
    Log::Error("Bus_Control: the damage panel has no message pair under its second child");
    return;
  }
  empty->SetActive(message == 0);
  wrecked->SetActive(message == 1);
}

Object* Bus_Control::LowFuelWarning() {
  if (!lowFuelWarning_) {
    Object* notices = engine().Find("PopUpNotification");
    lowFuelWarning_ = notices ? notices->GetChild(6) : nullptr;
  }
  return lowFuelWarning_.get();
}

void Bus_Control::FuelStep() {
  Object* warning = LowFuelWarning();
  if (fuel <= 0) {
    if (!DamagePanelShown && !engine().FindWithTag("Repairing")) {
      RaiseDamagePanel(0);
      OwnSound("PlayFailSound");
    }
    if (EngineControl) Enginekey(false);
    CallCanvas("UpdateGraphics");
    if (warning && warning->activeSelf()) warning->SetActive(false);
    return;
  }
  // fuel / MaxFuel <= 0.25, without dividing by a tank the level has not sized yet.
  const bool low = fuel <= kLowFuelShare * MaxFuel;
  if (warning && warning->activeSelf() != low) warning->SetActive(low);
}

float Bus_Control::WheelValue() {
  Component* wheel = Steering.get();
  if (!wheel) return 0;
  const std::optional<double> angle = calls_.GetNumber(wheel, "wheelAngle");
  const std::optional<double> most = calls_.GetNumber(wheel, "maximumSteeringAngle");
  if (!angle || !most || !(*most > 0)) return 0;
  return std::clamp(float(*angle) / float(*most), -1.0f, 1.0f);
}

void Bus_Control::SteeringStep(VehicleInput& in) {
  const float rate = kPedalRate * engine().time().deltaTime();
  const Input* device = engine().module<Input>();
  if (mobilecontrol) {
    const float target = isLeft ? -1.0f : isRight ? 1.0f : 0.0f;
    inputX = Lerp(inputX, target, rate);
    in.steering = inputX;
  } else if (AccelerometerControl) {
    // Whole units of a sixth of a g: small tilts give nothing, and the kit takes ±2, ±3 as full lock.
    inputX = std::trunc((device ? device->acceleration().x : 0.0f) * 6);
    in.steering = inputX;
  } else if (SteeringControl) {
    inputX = WheelValue();
    in.steering = inputX;
  } else {
    inputX = device ? device->GetAxis("Horizontal") : 0.0f;
    inputY = device ? device->GetAxis("Vertical") : 0.0f;
    in.forward = inputY;
    in.steering = inputX;
  }
}

void Bus_Control::PedalStep(VehicleInput& in) {
  const float rate = kPedalRate * engine().time().deltaTime();
  VehicleController* vc = Controller();
  auto brakeForce = [&](float newtons) {
    if (vc) vc->maxBrakeForce = newtons;
  };
  auto hardHold = [&] {
    Parked = true;
    brakeForce(kBrakeForceHardHold);
    in.handbrake = 1;
    Show(Brake1, false);
  };
  Parked = false;
  if (controls) {
    brakeForce(kBrakeForceRunning);
    if (SolidBrake) {
      hardHold();
    } else if (racePressed) {
      inputY = Lerp(inputY, 1, rate);
      // A brake still held beside the accelerator keeps its hold; once it is let go, the
      // handbrake must not stay on from it (or from the hard hold), or the bus would not move
      // until the accelerator is lifted and pressed again.
      if (!(reversePressed && (Drivemode || Reversemode))) in.handbrake = 0;
    } else if (reversePressed && (Drivemode || Reversemode)) {
      Show(Brake1, true);
      in.handbrake = 1;
    } else {
      inputY = Lerp(inputY, 0, rate);
      in.handbrake = 0;
      Show(Brake1, false);
    }
  } else {
    brakeForce(kBrakeForceEngineOff);
    if (SolidBrake)
      hardHold();
    else
      in.handbrake = reversePressed ? 1.0f : 0.0f;
  }
}

void Bus_Control::GearStep(VehicleInput& in) {
  // The gear picks which kit input the throttle drives; the other one is zeroed, since the
  // kit lets forward win over reverse and a throttle left in the other input would drive the
  // bus the wrong way (or on in neutral).
  if (Drivemode) {
    in.forward = inputY;
    in.reverse = 0;
    Show(reverse1, false);
  }
  if (Reversemode) {
    in.reverse = inputY;
    in.forward = 0;
    Show(reverse1, true);
    if (!reverseLightCheck) {
      ReverseIndOn();
      reverseLightCheck = true;
    }
  }
  if (NeutralMode) Show(reverse1, false);
  if (!Drivemode && !Reversemode) {
    in.forward = 0;
    in.reverse = 0;
  }
}

void Bus_Control::SpeedStep() {
  const Rigidbody* rb = GetComponent<Rigidbody>();
  if (!rb) return;
  Speed = std::trunc(glm::length(rb->velocity()));
  if (Speed == 0) Parked = true;
}

VehicleController* Bus_Control::Controller() const { return GetComponent<VehicleController>(); }

// ---- engine key and fuel -----------------------------------------------------------------

void Bus_Control::Enginekey(bool Flag) {
  auto* engineAudio = GetComponent<VehicleEngineAudio>();
  Object* audio = object().Find("Audio");
  VehicleController* vc = Controller();
  if (Flag) {
    if (Health < 1 || !(fuel > 0) || SystemPause) {
      CanvasSound("PlayEngineOnOff");
      return;
    }
    controls = true;
    EngineControl = true;
    if (engineAudio) engineAudio->SetEnabled(true);
    if (audio) audio->SetActive(true);
    if (vc) vc->engineRunning = true;
    CanvasSound("PlayEngineStart1");
  } else {
    controls = false;
    EngineControl = false;
    // A stopped engine drives nothing, whatever throttle is left in the kit's input.
    if (vc) vc->engineRunning = false;
    CanvasSound("PlayEngineOff");
    Log::Info("EngineTruningOff");
    if (engineAudio) engineAudio->SetEnabled(false);
    if (audio) audio->SetActive(false);
  }
}

void Bus_Control::ToggleEngine() { Enginekey(!EngineControl); }

void Bus_Control::FuelCalculate() { fuel = fuel - Speed * kBurnPerSpeed; }

// ---- calls to other subsystems -----------------------------------------------------------

void Bus_Control::CanvasSound(const char* op) { calls_.CallOn(engine().FindWithTag("Canvas"), "SoundManager", op); }
void Bus_Control::OwnSound(const char* op) { calls_.CallOn(gameObject(), "SoundManager", op); }
void Bus_Control::PlayerSound(const char* op) { calls_.CallOn(engine().FindWithTag("Player"), "SoundManager", op); }
void Bus_Control::SceneHandlerSound(const char* op) {
  calls_.CallOn(engine().Find("SceneHandler"), "SoundManager", op);
}
void Bus_Control::CallCanvas(const char* op) { calls_.CallOn(MainCanvas.get(), "CanvasControlls", op); }

float Bus_Control::GetValue(float v) {
  const Input* device = engine().module<Input>();
  const float width = device ? device->screenSize().x : 480.0f;
  return v * width / 480.0f;
}

}  // namespace ks

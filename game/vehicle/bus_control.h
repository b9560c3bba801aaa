// Bus_Control: the game side of the player's bus ("PlayerBus", tag "Player"), on top of the
// engine's wheeled-vehicle kit. Every physics step it turns the HUD's flags (pedals, gear,
// steering buttons, wheel or tilt) into the kit's four inputs and its maximum brake force,
// shows the health bands as smoke, raises the breakdown panel when the tank is empty or the
// bus is wrecked, drives the brake and reversing lamps and keeps the speed and `Parked`. It
// runs the engine key, burns fuel once a second, and offers the recovery operations of the
// cash/SOS flow. Headlights, indicators, hazard lights and the reverse beeper are its
// operations too (bus_lamps.cpp).
//
// Depends on engine/core, engine/physics, engine/input, engine/anim and engine/vehicle. The
// components of other subsystems (sound players, the HUD, the level director, the steering
// wheel) are reached by class and member name only (NameLink), so this builds and runs
// without them. It never edits the kit's tuning beyond the brake force and the engine switch,
// and never runs while disabled (plane mode), except for its scheduled calls.
#pragma once
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class VehicleController;
class VehicleInput;

class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)

public:
  // ---- fields, in the order of the scene's declaration
  std::shared_ptr<Prefab> FuelAnim;    // recovery animation when the SOS is for an empty tank
  std::shared_ptr<Prefab> HealthAnim;  // recovery animation when the SOS is for a wrecked bus
  // The breakdown panel is up and not yet dismissed (the SOS/payment flow clears it).
  static bool DamagePanelShown;
  Ref<VehicleInput> vehicle;  // where the four inputs go; found at start
  bool isLeft = false, isRight = false;  // steering buttons held
  bool Reversemode = false, Drivemode = false, NeutralMode = false;
  bool racePressed = false, reversePressed = false;  // accelerator / brake pedal held
  bool headlightStatus = false;
  bool controls = false;    // driver controls are live (set and cleared with the engine)
  bool SolidBrake = false;  // hard brake latched by a breakdown; cleared by selecting a gear
  Ref<Object> jet1, jet2;
  Ref<Object> Smoke1, Smoke2, Smoke3;  // light, heavy, wreck
  bool Parked = false;
  Ref<Object> reverse1, Brake1, Head1, RightInd, LeftInd;  // lamps, found at start
  float Speed = 0;  // whole metres per second
  float fuel = 0;   // may fall below 0
  float MaxFuel = 0;
  std::shared_ptr<Prefab> DamagePanel;  // the breakdown panel (tag "DamagedCanvas")
  bool AccelerometerControl = false, mobilecontrol = false, SteeringControl = false;
  bool SystemPause = false;  // while set the engine cannot be started
  Ref<Animator> anim1, anim2;  // right and left wing
  Ref<Component> Steering;     // the HUD's steering wheel
  bool bus = false;            // bus mode (true) or plane mode
  int Health = 200;
  bool EngineControl = false;  // the engine runs
  Ref<Object> MainCanvas;
  bool RightIndFlag = false, LeftIndFlag = false, DblIndFlag = false;
  bool reverseLightCheck = false;  // the reverse-beep cycle is running
  Ref<Object> BusPositionBeforeTakeOff;
  // The bus is inside a flight zone.
  static bool BusInBound;
  Ref<Object> DashboardImage;
  Ref<Object> LeftIndImage, RightIndImage, DblIndImage;  // first child of each: its lit state
  float inputX = 0;  // steering, -1 left .. +1 right
  float inputY = 0;  // throttle, 0 .. 1

  // ---- operations
  void Enginekey(bool Flag);
  void ToggleEngine();
  void FuelCalculate();
  void HeadLight();
  void RightIndOn();
  void RightIndOff();
  void LeftIndOn();
  void LeftIndOff();
  void DblIndOn();
  void DblIndOff();
  void ReverseIndOn();
  void ReverseIndOff();
  void HealthRegain();
  void Fuel_Reset();
  void SOS_AnimationRun();
  void SOS_Function();
  void StopInvinisble();
  float GetValue(float v);

  // The blink and beep half-period, seconds.
  static constexpr float kBlinkHalfPeriod = 0.6f;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void FixedUpdate() override;

private:
  // The driving step, in its order.
  void HealthBands();
  void Wreck();
  void FuelStep();
  void SteeringStep(VehicleInput& in);
  void PedalStep(VehicleInput& in);
  void GearStep(VehicleInput& in);
  void SpeedStep();

  void RaiseDamagePanel(int message);
  bool StageZeroLevelSeven();
  float WheelValue();
  Object* LowFuelWarning();
  VehicleController* Controller() const;
  void StopScream();
  void StopReverseBeeper();

  // Sound players: the HUD's, the bus's own and the level director's.
  void CanvasSound(const char* op);
  void OwnSound(const char* op);
  void PlayerSound(const char* op);
  void SceneHandlerSound(const char* op);
  void CallCanvas(const char* op);

  NameLink calls_{"Bus_Control"};
  Ref<Object> marker_;          // the take-off marker this component created
  Ref<Object> lowFuelWarning_;  // child 6 of "PopUpNotification"
  bool screaming_ = false;      // the wreck scream was started and not stopped since
};

}  // namespace ks

// CanvasControlls: the controller of the in-level driving HUD, on the HUD root (named and
// tagged "Canvas"). It
//   - picks the driving control scheme from the saved "BusControls" (0 wheel, 1 buttons,
//     2 tilt) and shows the matching on-screen controls;
//   - forwards the pedals, turn buttons, gear slider, engine, headlight, indicator and SOS
//     buttons to the bus controller (and the pedals and turn buttons to the flight engine);
//   - refreshes the gauges every 0.2 s: fuel, bus health, speed, the passenger-satisfaction
//     meter with its face, and the windscreen cracks of the cockpit dashboard;
//   - opens the pause screen (also on the back key) after asking for an interstitial ad;
//   - switches the three camera views (chase, cockpit, far) for the camera button.
// Buttons, toggles and the slider are bound to these operations in the scene; the pedals and
// turn buttons need both press and release bindings.
//
// The bus controller, the flight engine, the level director, the sound players and the ad
// coordinator are reached by name through reflection (NameLink; `peers` holds their class
// names): a member missing there is logged once and that handler returns. A missing object
// of the HUD's own scene ends the handler as a null Ref does (peer_calls.h). Camera rigs are
// plain scene objects: the view shown is the rig that is active.
// Depends on ks_core, ks_ui, ks_input, ks_prefs and ks_vehicle (the kit's top speed).
#pragma once
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/vehicle/peer_calls.h"

namespace ks {

class CanvasControlls : public Component {
  KS_COMPONENT(CanvasControlls, Component)

public:
  // The driving control schemes, numbered as saved under "BusControls".
  enum class HandleState { Steering = 0, Buttons = 1, Accelerometer = 2 };

  // ---- fields (scene-assigned; the start-up looks the named ones up)
  std::vector<std::shared_ptr<Sprite>> MapInstructionImages;
  Ref<UIImage> MapImage;
  // 1: gear background in reverse; 3: in drive; 4, 5, 6: satisfaction faces content, half, unhappy.
  std::vector<std::shared_ptr<Sprite>> GearSprites;
  std::vector<Ref<Object>> RegularButtonsToHide;  // hidden in the cockpit view
  Ref<Component> PlayerBus;                       // the Bus_Control on the "Player"
  Ref<UIImage> FuelBar, HealthBar, FuelBar2, HealthBar2, SpeedBar, EngineSwitch;
  Ref<UIText> SpeedText, SpeedText2;
  Ref<Component> FlyBus;  // the EngineScript on the "Player"
  Ref<Object> Steering;   // the steering wheel widget
  Ref<Object> Gears;      // the gear slider
  Ref<Object> pauseCanvas;
  Ref<Object> Dashboard;  // the cockpit dashboard, shown only in the cockpit view
  Ref<Object> Controls;   // the left/right turn buttons
  static int CustomerStatisfactionlevel;  // bumps counted against passenger satisfaction
  Ref<UIImage> SmiliesImage;
  std::shared_ptr<Sprite> EngineOff, EngineOn;
  std::shared_ptr<Sprite> HeadLightOffSprite, HeadLightOnSprite;
  std::shared_ptr<Sprite> TransformOffSprite, TransformOnSprite;
  std::shared_ptr<Sprite> RightIndicatorOn, RightIndicatorOff, LeftIndicatorOn, LeftIndicatorOff, DblIndicatorOn,
      DblIndicatorOff;
  Ref<Object> Race, Brake;    // the pedals, hidden in plane mode
  Ref<Object> FlyUp, FlyDown; // climb and dive, plane mode
  Ref<Toggle> LeftIndButton, RightIndButton, DblIndButton;
  Ref<Toggle> LeftIndButton2, RightIndButton2, DblIndButton2;  // the same on the dashboard
  float MaxSpeed = 0;  // the kit's top forward speed of the bus, m/s
  Ref<Object> UpPos, DownPos;  // placements of the camera button
  Ref<Object> InfoPanelParent;
  Ref<Object> Glass1, Glass2, Glass3, Glass4;  // windscreen cracks, light to heavy
  Ref<Object> rearViewMirror;

  // Not reflected: the class names of the components reached by name.
  PeerClasses peers;

  // The face meter runs from full at no bump to empty at this many.
  static constexpr int kBumpsToUnhappy = 30;

  void Start() override;
  void Update() override;

  // ---- pedals and turn buttons (press and release bindings)
  void race_pressed();
  void race_released();
  void reverse_pressed();
  void reverse_released();
  void TurnLeft_Pressed();
  void TurnLeft_Released();
  void TurnRight_Pressed();
  void TurnRight_Released();

  // ---- engine, lights, indicators
  void StartStopEngine();
  void UpdateGraphics();
  void HeadLight();
  void SwapToggleSprite(Object* Self);

  // ---- gears
  void SliderValChange(Ref<ks::Slider> sl);
  void ResetDriveGears();
  void ResetDriveGears(int val);
  void DriveMode();
  void ReverseMode();

  // ---- control schemes
  void UpdateControls(HandleState x);
  void UpdateDefaultControls();
  void UpdateControlGUI();

  // ---- gauges, flight throttle, recovery
  void UpdateInfo();
  void Slider();
  void S();
  void FuleRefile();

  // ---- pause and scenes
  void Pause();
  void GoToMain();
  void LoadSameScene();

  // ---- cameras (canvas_controlls_cameras.cpp)
  void ToggleCamera();
  void EnableCamera(int num);

private:
  Component& Bus() const { return *PlayerBus; }
  Component& Fly() const { return *FlyBus; }
  // The Bus_Control on the object tagged "Player", looked up now; null (logged) when missing.
  Component* PlayerBusNow();
  void LookUpFields();
  void ShowMapInstruction();
  // Sets the three scheme flags on the bus from a saved "BusControls" value.
  void ApplySavedScheme(int saved);
  void SetSchemeFlags(bool tilt, bool buttons, bool wheel);
  void ShowSteeringControls(bool wheel, bool buttons);
  // Sets boolean fields of `c` in order; false at the first one that cannot be set.
  bool SetFlags(Component& c, std::initializer_list<std::pair<const char*, bool>> flags);
  // Sets `flag` on the bus and on the flight engine.
  void SetOnBoth(const char* flag, bool on);
  // Drive (reverse false) or reverse on the bus; false when a flag cannot be set.
  bool SetGear(bool reverse);
  void ShowEngineState(const Component* bus);
  // Plays `effect` on the sound player on `o`. Sound is never worth ending a behaviour for:
  // without an object or a player nothing happens (a player without the effect is logged).
  void PlayEffect(Object* o, const char* effect);
  void ShowSprite(const Ref<UIImage>& image, const std::shared_ptr<Sprite>& sprite) const;
  void ShowGearSprite(const Ref<UIImage>& image, std::size_t index) const;
  void ShowCracks();
  // The indicator toggles of one side: the name pair, its flag and blink operation, and which
  // toggles switch off when it goes on.
  struct IndicatorSide;
  void SwitchIndicator(const IndicatorSide& side, Toggle& self);
  // Moves the camera button onto `place`, taking its size.
  void PlaceCameraButton(Object& place);
  void ShowOutsideView();

  NameLink link_{"CanvasControlls"};
};

}  // namespace ks

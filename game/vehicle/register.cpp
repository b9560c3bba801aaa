#include "game/vehicle/register.h"

#include "engine/vehicle/vehicle.h"
#include "game/vehicle/bus_control.h"
#include "game/vehicle/camera_rig_follow.h"
#include "game/vehicle/camera_shake.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/vehicle/shake_manager.h"
#include "game/vehicle/steering.h"

namespace ks {

void RegisterGameVehicleClasses() {
  // The bus sits on the kit's components; scenes name both.
  RegisterVehicleClasses();
  Bus_Control::StaticClass();
  // driving HUD, steering wheel and cameras
  CanvasControlls::StaticClass();
  Steering::StaticClass();
  CameraShake::StaticClass();
  CameraRigFollow::StaticClass();
  ShakeManager::StaticClass();
}

}  // namespace ks

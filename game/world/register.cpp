/*
 * Calls StaticClass on the world component classes one after another and drops what each call
 * returns. The calls matter only for their effect on the class registry, so they share no state
 * and none uses another's result. It has to run before something looks one of these classes up by
 * name, such as a scene being loaded.
 */
#include "game/world/register.h"

#include "game/world/animate_uv.h"
#include "game/world/auto_type.h"
#include "game/world/border_change.h"
#include "game/world/cash_labels.h"
#include "game/world/damage_script.h"
#include "game/world/garage_script.h"
#include "game/world/minimap.h"
#include "game/world/navigation_debuger.h"
#include "game/world/npc_move.h"
#include "game/world/parking_zones.h"
#include "game/world/pick_up_pessangers.h"
#include "game/world/pickup_animation.h"
#include "game/world/self_destruct.h"
#include "game/world/service_stations.h"
#include "game/world/sound_manager.h"
#include "game/world/stage_promotion.h"
#include "game/world/station_animations.h"
#include "game/world/time_bomb.h"
#include "game/world/update_notification_sprite.h"
#include "game/world/vehicles_ai.h"

namespace ks {

// A new component needs both its include above and a line here. Some headers supply several
// classes, as service_stations.h does with FuelScript and HealScript, so the two lists do not
// match one to one.
void RegisterWorldClasses() {
  FuelScript::StaticClass();
  HealScript::StaticClass();
  FuelAnimScript::StaticClass();
  HealthAnimScript::StaticClass();
  BorderChange::StaticClass();
  MapCameraMovement::StaticClass();
  MapDistanceManger::StaticClass();
  MapViewport::StaticClass();
  TriggerCheck::StaticClass();
  PracticeTrigger::StaticClass();
  GarageScript::StaticClass();
  VehiclesAI::StaticClass();
  NPCmove::StaticClass();
  SelfDestruct::StaticClass();
  TimeBomb::StaticClass();
  SoundManager::StaticClass();
  NavigationDebuger::StaticClass();
  AutoType::StaticClass();
  StagePromotion::StaticClass();
  AnimateUV::StaticClass();
  UpdateNotificationSprite::StaticClass();
  PickUpPessangers::StaticClass();
  PickUpAnimationScript::StaticClass();
  OnPickupComplete::StaticClass();
  CashView::StaticClass();
  UpdateCash::StaticClass();
  DamageScript::StaticClass();
}

}  // namespace ks

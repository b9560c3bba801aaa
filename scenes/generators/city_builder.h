// Turns a city plan into scene objects under the generator entry's object:
//
//   Terrain            tag "Terrain": the ground box, its top at y = 0, under the whole city
//   EnvironmentBase    the ground level the flight engine measures heights from
//   DirectionalLight   the sun (a "Light" when the renderer is in the program)
//   Boundary           walls tagged "EnvBoundary" around the open ground
//   Roads              road segments and crossings (walkable navigation sources)
//   Markings           dashed centre lines and zebra crossings
//   Blocks             kerbed pavement slabs tagged "Terrain" (walkable) holding buildings
//                      tagged "Building" (box colliders, obstacles), parks and trees
//   StreetLamps        lamp posts on the pavements
//   Lights             the lamps' lights, inactive: the level director switches them on at night
//   PumpsAndWorkshops  "FuelStation<n>" and "Workshop<n>" beside the outer ring road; each
//                      holds its visible service object ("Pumps", "Service") whose child
//                      "Trigger" is the bus-sized zone their components go on (FuelScript or
//                      HealScript with its animation template, and BorderChange), and
//                      "MapMarker", whose "Icon" is for the corner map (render layer 8);
//                      the MapDistanceManger on PumpsAndWorkshops lists the markers
//   Garages            "Garage<n>": a drive-through shed whose "Trigger" has the child "Door"
//   Traffic            "Car<n>" on a loop of waypoints around a block: kinematic body, a
//                      trigger "Front" and a rear "Back" tagged "CarBack"; PathTween moves it
//   Pedestrians        "Path<n>" (waypoints on a pavement) and "Walker<n>" walking it
//   Positions          the level catalogue's start and destination markers (city_plan.h names
//                      them); each destination holds a parking "Zone" trigger and its outlines
//                      "Arrow", "OrangeBorder", "BlueBorder"
//   Stops              the passenger trips' bus stops ("S1L0Pick", "S1L0Drop", a second pair
//                      "S3L3Pick2", "S3L3Drop2"; city_plan.h names them), each an inactive
//                      stop object holding a copy of the "BusStop" or "BusStopDrop" prefab: a
//                      pick-up's NextDestination is its drop, a drop's NextPickupLocation the
//                      pick-up it hands on to
//   toRoad             stage 0 level 2's guide arrow, inactive
//
// The renderer's components (MeshRenderer, Light) and the game's (TriggerCheck, BorderChange,
// PracticeTrigger, VehiclesAI, NPCmove, GarageScript, FuelScript, HealScript,
// MapDistanceManger) are added when their classes are registered; materials, the stations'
// animation templates and the stop prefabs come from the engine's asset store when it can load
// them. Colliders, bodies, navigation sources and tweens are required.
// Part of scenes/generators; depends on engine/core and the plan.
#pragma once
#include <string>

#include "scenes/generators/city_plan.h"

namespace ks {
class Object;
class AssetStore;
}  // namespace ks

namespace ks::gen {

// `assets` may be null: renderers then get no material (they draw plain white).
bool BuildCity(const CityPlan& plan, Object& root, AssetStore* assets, std::string& error);

// The driving lesson's area: the practice zone behind the lesson's start. It goes under a
// root object of its own, because the practice zone removes its root object when it is used.
bool BuildLessonArea(const CityPlan& plan, Object& root, AssetStore* assets, std::string& error);

}  // namespace ks::gen

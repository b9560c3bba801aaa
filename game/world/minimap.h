// The level minimap: a top-down camera that follows the player's bus (MapCameraMovement) and
// shows, of all the fuel-station and workshop markers, only the nearest of each kind
// (MapDistanceManger, refreshed once a second). MapViewport puts the map camera's picture
// into a HUD element's rectangle, so the map is framed and placed like any other HUD part.
//
// Depends on engine/core, engine/ui (the element's screen rectangle) and the renderer's
// camera component. The markers are plain scene objects; only their visibility changes here.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/components/camera_component.h"

namespace ks {

class MapCameraMovement : public Component {
  KS_COMPONENT(MapCameraMovement, Component)

public:
  Ref<Object> Target;  // the bus, found at start by the tag "Player" (later, if it comes later)

  static constexpr float kHeight = 70;  // the camera's height, whatever the bus's

  void Start() override;
  void Update() override;
};

class MapDistanceManger : public Component {
  KS_COMPONENT(MapDistanceManger, Component)

public:
  // The bus; when the scene leaves it unset (or it goes), the object tagged "Player". Without
  // a bus the markers keep their visibility.
  Ref<Object> Player;
  std::vector<Ref<Object>> FuelPump;  // one marker per fuel station
  std::vector<Ref<Object>> Workshop;  // one marker per workshop
  std::vector<float> FuelDistance = std::vector<float>(1);     // last distances to FuelPump
  std::vector<float> WorkshopDistanc = std::vector<float>(1);  // last distances to Workshop

  void Start() override;
  void UpdateMap();

  // Straight-line distances, height included, from `a` to each of `b`; a marker that is
  // missing is infinitely far, so it is never the nearest while any other is there.
  static std::vector<float> GetDistanceArray(const Object& a, const std::vector<Ref<Object>>& b);
  // The index of the smallest entry, the earlier one on a tie; 0 for an empty list.
  static int getMinIndex(const std::vector<float>& a);
  // Activates a[b] and deactivates every other entry; nothing for an empty list, and
  // missing entries are passed over.
  static void HideAllOtherInExcept(const std::vector<Ref<Object>>& a, int b);

  static constexpr float kInterval = 1;  // seconds between refreshes, and before the first
};

// On a HUD element under a canvas: every frame, before drawing, the map camera's viewport
// becomes the element's rectangle on the screen.
class MapViewport : public Component {
  KS_COMPONENT(MapViewport, Component)

public:
  Ref<CameraComponent> mapCamera;

  void LateUpdate() override;
};

}  // namespace ks

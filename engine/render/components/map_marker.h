// MapMarker: puts its object on the level's corner map. The map camera draws one render
// layer seen from above; the marker's picture is the object's child "MapIcon" (built with
// the scene, on that layer), shown while `isActive` is set. Game code flips the flag, as it
// would on any platform's map-marker component; the picture follows within the frame.
// Depends on ks_core only.
#pragma once
#include "engine/core/component.h"

namespace ks {

class MapMarker : public Component {
  KS_COMPONENT(MapMarker, Component)

public:
  bool isActive = false;

  void Start() override { Apply(); }
  void Update() override { Apply(); }

private:
  void Apply();
};

}  // namespace ks

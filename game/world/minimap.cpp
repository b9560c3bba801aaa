/*
 * Keeps the map camera above the bus, thins the markers to the nearest of each kind and fits the
 * map picture into a HUD rectangle. The three components share no state and run at their own pace:
 * the camera in Update, the markers on a repeating timer, the viewport in LateUpdate. A marker
 * refresh goes from distances to smallest index to visibility.
 */
#include "game/world/minimap.h"

#include <limits>

#include "engine/ui/rect_layout.h"

namespace ks {

// ---- MapCameraMovement -------------------------------------------------------------------------

void MapCameraMovement::Start() { Target = engine().FindWithTag("Player"); }

void MapCameraMovement::Update() {
  // A bus that comes into the scene after the start is taken up then.
  if (!Target) Target = engine().FindWithTag("Player");
  if (!Target) return;
  const Vec3 bus = Target.get()->position();
  // Only x and z come from the bus; the rotation is not written here, so this does not turn the
  // map with it.
  object().SetPosition({bus.x, kHeight, bus.z});
}

void MapCameraMovement::Reflect(ClassBuilder<MapCameraMovement>& c) { c.Field("Target", &MapCameraMovement::Target); }
KS_DEFINE_COMPONENT(MapCameraMovement)

// ---- MapDistanceManger -------------------------------------------------------------------------

void MapDistanceManger::Start() {
  if (!Player) Player = engine().FindWithTag("Player");
  InvokeRepeating("UpdateMap", kInterval, kInterval);
}

void MapDistanceManger::UpdateMap() {
  if (!Player) Player = engine().FindWithTag("Player");
  if (!Player) return;  // no bus yet: the markers keep their visibility
  const Object& bus = *Player;
  FuelDistance = GetDistanceArray(bus, FuelPump);
  HideAllOtherInExcept(FuelPump, getMinIndex(FuelDistance));
  WorkshopDistanc = GetDistanceArray(bus, Workshop);
  HideAllOtherInExcept(Workshop, getMinIndex(WorkshopDistanc));
}

std::vector<float> MapDistanceManger::GetDistanceArray(const Object& a, const std::vector<Ref<Object>>& b) {
  std::vector<float> out;
  out.reserve(b.size());
  const Vec3 from = a.position();
  // A missing marker still gets an entry, so index n here is index n in the marker list. Hidden
  // markers are measured too, which lets one come back when the bus nears it.
  for (const Ref<Object>& marker : b)
    out.push_back(marker ? glm::distance(from, marker.get()->position()) : std::numeric_limits<float>::infinity());
  return out;
}

int MapDistanceManger::getMinIndex(const std::vector<float>& a) {
  int best = 0;
  // Strictly less keeps the earlier entry: {5, 3, 3} gives 1, and a list of infinities gives 0.
  for (std::size_t i = 1; i < a.size(); ++i)
    if (a[i] < a[std::size_t(best)]) best = int(i);
  return best;
}

void MapDistanceManger::HideAllOtherInExcept(const std::vector<Ref<Object>>& a, int b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Object* marker = a[i].get()) marker->SetActive(int(i) == b);
}

void MapDistanceManger::Reflect(ClassBuilder<MapDistanceManger>& c) {
  c.Field("Player", &MapDistanceManger::Player)
      .Field("FuelPump", &MapDistanceManger::FuelPump)
      .Field("Workshop", &MapDistanceManger::Workshop)
      .Field("FuelDistance", &MapDistanceManger::FuelDistance)
      .Field("WorkshopDistanc", &MapDistanceManger::WorkshopDistanc)
      .Op("UpdateMap", &MapDistanceManger::UpdateMap);
}
KS_DEFINE_COMPONENT(MapDistanceManger)

// ---- MapViewport -------------------------------------------------------------------------------

void MapViewport::LateUpdate() {
  const UIRect* rect = GetComponent<UIRect>();
  if (!rect || !mapCamera) return;
  Vec2 corners[4];
  rect->GetWorldCorners(corners);
  const Vec2 screen = UiScreenSize(object());
  if (!(screen.x > 0 && screen.y > 0)) return;
  // Min and max of two opposite corners keep the size from going negative. On a 1000 by 500
  // screen, corners (750, 300) and (950, 450) give the viewport 0.75, 0.6, 0.2, 0.3.
  const Vec2 lo = glm::min(corners[0], corners[2]), hi = glm::max(corners[0], corners[2]);
  mapCamera->rect = Vec4(lo.x / screen.x, lo.y / screen.y, (hi.x - lo.x) / screen.x, (hi.y - lo.y) / screen.y);
}

void MapViewport::Reflect(ClassBuilder<MapViewport>& c) { c.Field("mapCamera", &MapViewport::mapCamera); }
KS_DEFINE_COMPONENT(MapViewport)

}  // namespace ks

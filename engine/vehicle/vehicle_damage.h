// Body damage: a hard impact dents the vehicle's visual parts near the contact, pushed along
// the impact by an amount that grows with its speed, and Repair puts every part back where it
// was. Parts are moved as whole objects (a bus model is built of many small parts); the
// first dent of a part remembers its place, so repair is exact however often it was hit.
//
// Which parts dent: `parts` when given; otherwise every leaf object below `body` (this object
// when unset) that carries no collider and is not a wheel or below one, so the physics shape
// and the wheels never move. Positions are the parts' pivots.
//
// Collision callbacks reach disabled components too; a disabled damage component (plane mode)
// ignores impacts.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"

namespace ks {

struct VehicleImpact {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // unit, pointing into the vehicle
  float speed = 0;       // m/s along the normal
  float dent = 0;        // metres the parts at the contact were pushed in
  int partsMoved = 0;
  std::string other;  // the other object's name
};

class VehicleDamage : public Component {
  KS_COMPONENT(VehicleDamage, Component)

public:
  // ---- set-up
  std::vector<Ref<Object>> parts;
  Ref<Object> body;
  float minImpactSpeed = 3;     // m/s: gentler bumps leave no mark and are not reported
  float dentPerSpeed = 0.015f;  // metres of dent per m/s above minImpactSpeed
  float maxDent = 0.25f;        // metres a part may end up from its place, however often hit
  float dentRadius = 2;         // metres around the contact that dent, less further out

  // ---- state
  int impactCount = 0;  // hard impacts since the start
  float lastImpactSpeed = 0;
  float damage = 0;  // metres of dent since the last repair, summed over impacts

  // Called for every hard impact after the parts moved (game code: health, sound).
  std::function<void(const VehicleImpact&)> onImpact;
  // The last few hard impacts, oldest first.
  const std::vector<VehicleImpact>& recentImpacts() const { return recent_; }
  bool damaged() const { return !originals_.empty(); }

  // Puts every dented part back and clears the damage.
  void Repair();

  void OnCollisionEnter(const Collision& c) override;

  static constexpr std::size_t kRecentImpacts = 8;

private:
  struct Original {
    Ref<Object> part;
    Vec3 localPosition;
  };
  const std::vector<Object*>& Parts();
  Original& OriginalOf(Object* part);
  bool Validate();

  std::vector<Original> originals_;
  std::vector<Object*> found_;  // parts found below the body (refreshed when one is gone)
  std::vector<Ref<Object>> foundRefs_;
  std::vector<VehicleImpact> recent_;
  bool warned_ = false;
};

}  // namespace ks

/*
 * Keeps the vehicle controllers informed of which wheels they have, and gives them set-up values
 * that are within range. Enabling, disabling and a changed chain of parents all end in Announce,
 * which notifies the controllers told before, then records the current ancestors and controllers.
 * Moved compares later steps with that record. CheckedSetup is independent of this and only shares
 * the reported_ bits between its calls.
 */
#include "engine/vehicle/vehicle_wheel.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/vehicle/vehicle_controller.h"

namespace ks {

void VehicleWheel::Reflect(ClassBuilder<VehicleWheel>& c) {
  c.Field("radius", &VehicleWheel::radius)
      .Field("suspensionRestLength", &VehicleWheel::suspensionRestLength)
      .Field("suspensionTravel", &VehicleWheel::suspensionTravel)
      .Field("suspensionStiffness", &VehicleWheel::suspensionStiffness)
      .Field("suspensionDamping", &VehicleWheel::suspensionDamping)
      .Field("suspensionRebound", &VehicleWheel::suspensionRebound)
      .Field("frictionSlip", &VehicleWheel::frictionSlip)
      .Field("rollInfluence", &VehicleWheel::rollInfluence)
      .Field("steer", &VehicleWheel::steer)
      .Field("drive", &VehicleWheel::drive)
      .Field("brake", &VehicleWheel::brake)
      .Field("visual", &VehicleWheel::visual)
      // state, written after every physics step
      .Field("grounded", &VehicleWheel::grounded)
      .Field("bottomed", &VehicleWheel::bottomed)
      .Field("compression", &VehicleWheel::compression)
      .Field("slip", &VehicleWheel::slip)
      .Field("skid", &VehicleWheel::skid)
      .Field("rpm", &VehicleWheel::rpm)
      .Field("steerAngle", &VehicleWheel::steerAngle)
      // after the game's components, which may move wheels, and just before the controllers
      .Order(99);
}
KS_DEFINE_COMPONENT(VehicleWheel)

void VehicleWheel::OnEnable() { Announce(); }
void VehicleWheel::OnDisable() { Announce(); }

void VehicleWheel::FixedUpdate() {
  if (Moved()) Announce();
}

// Compares the live parents with above_ by id, nearest first, and stops at the first difference.
bool VehicleWheel::Moved() const {
  std::size_t i = 0;
  // The size test comes first, so above_ is not read past its end when the chain has grown: with
  // two ids recorded and three parents now, i reaches 2 and the answer is true.
  for (const Object* o = object().parent(); o; o = o->parent(), ++i)
    if (i == above_.size() || above_[i] != o->id()) return true;
  // Catches a chain that got shorter but otherwise matches: two ids recorded and one parent left
  // ends with i at 1.
  return i != above_.size();
}

void VehicleWheel::Announce() {
  // The old controllers come first, because a wheel moved elsewhere can no longer reach them by
  // walking up. One that has since been destroyed gives null and is passed over.
  for (const Ref<VehicleController>& r : told_)
    if (VehicleController* c = r.get()) c->WheelsChanged();
  told_.clear();
  above_.clear();
  if (!isActiveAndEnabled()) return;  // gone: only those that had it needed to know
  const ClassInfo& controller = VehicleController::StaticClass();
  for (const Object* o = &object(); o; o = o->parent()) {
    // The wheel's own object is left out because Moved starts at the parent; recording it would
    // make every step look like a move.
    if (o != &object()) above_.push_back(o->id());
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      Component* c = o->componentAt(i);
      if (!c->GetClass().IsA(controller)) continue;
      auto* vc = static_cast<VehicleController*>(c);
      vc->WheelsChanged();
      told_.emplace_back(vc);
    }
  }
}

VehicleWheel::Setup VehicleWheel::CheckedSetup() {
  namespace d = wheel_defaults;
  // Each call of checked takes the next bit, so radius has 1, suspensionRestLength 2 and
  // rollInfluence 128. Every call must run on each pass, or later fields would use another field's
  // bit.
  int bit = 0;
  // `ok` says what the field must be; a value that is not is logged once and replaced.
  auto checked = [&](float& field, const char* name, const char* rule, bool ok, float fallback) {
    const unsigned mask = 1u << bit++;
    // The isfinite test is needed because infinity would pass a rule such as above 0.
    if (!(std::isfinite(field) && ok)) ReplaceSetting(*this, reported_, field, mask, name, rule, fallback);
    return field;
  };
  Setup s;
  s.radius = checked(radius, "radius", "above 0", radius > 0, d::kRadius);
  s.restLength =
      checked(suspensionRestLength, "suspensionRestLength", "0 or more", suspensionRestLength >= 0, d::kRestLength);
  s.travel = checked(suspensionTravel, "suspensionTravel", "0 or more", suspensionTravel >= 0, d::kTravel);
  s.stiffness = checked(suspensionStiffness, "suspensionStiffness", "above 0", suspensionStiffness > 0, d::kStiffness);
  s.damping = checked(suspensionDamping, "suspensionDamping", "0 or more", suspensionDamping >= 0, d::kDamping);
  s.rebound = checked(suspensionRebound, "suspensionRebound", "0 or more", suspensionRebound >= 0, d::kRebound);
  s.frictionSlip = checked(frictionSlip, "frictionSlip", "0 or more", frictionSlip >= 0, d::kFrictionSlip);
  s.rollInfluence = checked(rollInfluence, "rollInfluence", "within 0..1", rollInfluence >= 0 && rollInfluence <= 1,
                            d::kRollInfluence);
  return s;
}

}  // namespace ks

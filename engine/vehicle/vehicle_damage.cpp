/*
 * Turns a collision into dents: the contacts are averaged into one point and normal, nearby parts
 * are shifted along that normal, and the impact is recorded and handed to onImpact. The first
 * shift of a part stores its local position in originals_, which both bounds later shifts and lets
 * Repair undo them. Parts found below the body are cached between impacts.
 */
#include "engine/vehicle/vehicle_damage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/vehicle/vehicle_wheel.h"

namespace ks {

void VehicleDamage::Reflect(ClassBuilder<VehicleDamage>& c) {
  c.Field("parts", &VehicleDamage::parts)
      .Field("body", &VehicleDamage::body)
      .Field("minImpactSpeed", &VehicleDamage::minImpactSpeed)
      .Field("dentPerSpeed", &VehicleDamage::dentPerSpeed)
      .Field("maxDent", &VehicleDamage::maxDent)
      .Field("dentRadius", &VehicleDamage::dentRadius)
      .Field("impactCount", &VehicleDamage::impactCount)
      .Field("lastImpactSpeed", &VehicleDamage::lastImpactSpeed)
      .Field("damage", &VehicleDamage::damage)
      .Op("Repair", &VehicleDamage::Repair);
}
KS_DEFINE_COMPONENT(VehicleDamage)

namespace {

bool IsWheelPart(const Object* o, const Object* root) {
  for (; o && o != root; o = o->parent())
    if (o->GetComponent<VehicleWheel>()) return true;
  return false;
}

// Returning at a wheel prunes its whole branch. The root is not taken even when it has no
// children.
void CollectLeaves(Object* o, const Object* root, std::vector<Object*>& out) {
  if (o->GetComponent<VehicleWheel>()) return;  // the wheels follow the suspension
  if (o->childCount() == 0) {
    if (o != root && !o->GetComponent<Collider>() && !IsWheelPart(o, root)) out.push_back(o);
    return;
  }
  for (std::size_t i = 0; i < o->childCount(); ++i) CollectLeaves(o->GetChild(i), root, out);
}

}  // namespace

bool VehicleDamage::Validate() {
  // Checked at each impact, so values corrected at run time take effect at the next one.
  // dentRadius must be above 0 because the falloff divides by it.
  const bool ok = std::isfinite(minImpactSpeed) && minImpactSpeed >= 0 && std::isfinite(dentPerSpeed) &&
                  dentPerSpeed >= 0 && std::isfinite(maxDent) && maxDent >= 0 && std::isfinite(dentRadius) &&
                  dentRadius > 0;
  if (!ok && !warned_)
    Log::Error("VehicleDamage on ", gameObject() ? gameObject()->Path() : std::string("?"),
               ": minImpactSpeed, dentPerSpeed and maxDent must be 0 or more and dentRadius above 0; "
               "impacts leave no dents until they are (logged once)");
  warned_ |= !ok;
  return ok;
}

const std::vector<Object*>& VehicleDamage::Parts() {
  // found_ holds raw pointers, so foundRefs_ keeps a Ref beside each to show when an object is
  // gone; one null is enough for a new search. Leaves added below the body later are not picked up
  // until then.
  bool stale = found_.size() != foundRefs_.size();
  for (const Ref<Object>& r : foundRefs_) stale |= r.get() == nullptr;
  if (!parts.empty()) {
    found_.clear();
    for (const Ref<Object>& r : parts)
      if (Object* p = r.get()) found_.push_back(p);
    return found_;
  }
  if (found_.empty() || stale) {
    found_.clear();
    foundRefs_.clear();
    Object* root = body.get() ? body.get() : gameObject();
    CollectLeaves(root, root, found_);
    for (Object* p : found_) foundRefs_.emplace_back(p);
  }
  return found_;
}

// Must be called before the part is moved, since the position stored on first sight serves as its
// undented place. The reference points into a vector and holds only until another part is added.
VehicleDamage::Original& VehicleDamage::OriginalOf(Object* part) {
  for (Original& o : originals_)
    if (o.part.get() == part) return o;
  originals_.push_back({Ref<Object>(part), part->localPosition()});
  return originals_.back();
}

void VehicleDamage::OnCollisionEnter(const Collision& c) {
  if (!isActiveAndEnabled() || c.contacts.empty() || !Validate()) return;
  Vec3 point(0), normal(0);
  for (const ContactPoint& p : c.contacts) {
    point += p.point;
    normal += p.normal;
  }
  point /= float(c.contacts.size());
  // Opposing contact normals can cancel out and leave no direction to push along. The negated test
  // also rejects NaN.
  if (!(glm::dot(normal, normal) > 1e-12f)) return;
  normal = glm::normalize(normal);
  // Only the speed along the normal counts, so a fast scrape along a wall can stay below
  // minImpactSpeed.
  const float speed = std::abs(glm::dot(c.relativeVelocity, normal));
  if (!std::isfinite(speed) || speed < minImpactSpeed) return;

  VehicleImpact impact;
  impact.point = point;
  impact.normal = normal;
  impact.speed = speed;
  // With the defaults, 13 m/s gives (13 - 3) * 0.015 = 0.15 m.
  impact.dent = std::min(maxDent, (speed - minImpactSpeed) * dentPerSpeed);
  impact.other = c.gameObject ? c.gameObject->name() : std::string();
  if (impact.dent > 0) {
    for (Object* part : Parts()) {
      const float d = glm::length(part->position() - point);
      if (d >= dentRadius) continue;
      const Original& o = OriginalOf(part);
      // The undented place is worked out in world space anew, because the parent may have moved
      // since the position was stored.
      const Vec3 home = part->parent() ? part->parent()->TransformPoint(o.localPosition) : o.localPosition;
      // Earlier dents are part of the offset, so hits add up. The push fades linearly: a 0.15 m
      // dent moves a part 1 m away by 0.075 m when dentRadius is 2.
      Vec3 offset = part->position() + normal * (impact.dent * (1 - d / dentRadius)) - home;
      const float len = glm::length(offset);
      // A part already 0.2 m out and pushed 0.15 m further the same way is scaled from 0.35 back
      // to 0.25 m.
      if (len > maxDent) offset *= maxDent / len;
      part->SetPosition(home + offset);
      ++impact.partsMoved;
    }
  }
  // Reached without a dent too, for example at exactly minImpactSpeed, so such an impact is still
  // counted and reported.
  ++impactCount;
  lastImpactSpeed = speed;
  damage += impact.dent;
  if (recent_.size() == kRecentImpacts) recent_.erase(recent_.begin());
  recent_.push_back(impact);
  if (onImpact) onImpact(recent_.back());
}

// Emptying originals_ also makes damaged() false. The impact count and the recent impacts are
// kept.
void VehicleDamage::Repair() {
  for (const Original& o : originals_)
    if (Object* part = o.part.get()) part->SetLocalPosition(o.localPosition);
  originals_.clear();
  damage = 0;
}

}  // namespace ks

// Tyre effects: skid marks and tyre smoke where the wheels slide. It reads the wheels' slip
// (m/s the tyre slides over the ground) after every physics step and keeps
//   - skid marks: flat segments laid on the road along each sliding wheel's path, in a ring of
//     maxSegments (the oldest go first); a renderer draws each as a quad (SegmentCorners) or as
//     a two-point line strip lying on `normal`, and rebuilds its mesh when `revision` changes;
//   - smoke: per wheel, where and how many particles per second to emit (0 while gripping),
//     for a particle emitter at that point.
// Disabled (plane mode), it lays no marks and emits no smoke; the marks already laid stay.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"

namespace ks {

class VehicleController;

struct SkidSegment {
  Vec3 from{0, 0, 0}, to{0, 0, 0};  // world, a little above the road
  Vec3 normal{0, 1, 0};             // the road's
  float width = 0.3f;
  float strength = 1;  // 0..1, how hard the tyre slid (for the mark's opacity)
};

struct WheelSmoke {
  Vec3 position{0, 0, 0};
  float rate = 0;  // particles per second
};

class TyreEffects : public Component {
  KS_COMPONENT(TyreEffects, Component)

public:
  // ---- set-up
  Ref<VehicleController> controller;  // null: the one on this object
  float skidSlip = 1.0f;              // m/s of sliding where marks start
  float fullSkidSlip = 4.0f;          // m/s where marks are at full strength
  float smokeSlip = 2.5f;             // m/s where smoke starts
  float fullSmokeSlip = 8.0f;         // m/s where smoke reaches maxSmokeRate
  float maxSmokeRate = 30;            // particles per second per wheel
  float markWidth = 0.3f;
  float markSpacing = 0.25f;  // metres of travel per segment
  int maxSegments = 512;

  // ---- for the renderer
  std::size_t segmentCount() const { return count_; }
  // 0 is the oldest.
  const SkidSegment& Segment(std::size_t i) const;
  // The four corners of segment i as a quad on the road: from-left, from-right, to-right, to-left.
  void SegmentCorners(std::size_t i, Vec3 out[4]) const;
  // One entry per wheel of the controller, in its order.
  const std::vector<WheelSmoke>& smoke() const { return smoke_; }
  float totalSmokeRate() const;
  // Changes whenever the marks change.
  std::uint64_t revision() const { return revision_; }
  void Clear();

  void OnDisable() override;
  void FixedUpdate() override;

private:
  void Add(const SkidSegment& s);
  VehicleController* Controller();

  std::vector<SkidSegment> ring_;
  std::size_t head_ = 0, count_ = 0;  // next slot to write, segments held
  std::vector<WheelSmoke> smoke_;
  struct Trail {
    bool open = false;
    Vec3 last{0, 0, 0};
  };
  std::vector<Trail> trails_;
  std::uint64_t revision_ = 0;
  bool warned_ = false;
  Ref<VehicleController> found_;  // the one on this object, while `controller` is null
};

}  // namespace ks

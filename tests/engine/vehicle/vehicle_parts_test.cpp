// The kit's other parts on the driving bus: body damage and repair, engine audio, tyre
// effects, the rigid-body pause, wheel visuals, and how bad inputs and settings are handled.
#include <cmath>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {

// Sits on the wall and counts the collisions that begin there, which is how a test knows that the
// bus has arrived.
class HitProbe : public Component {
  KS_COMPONENT(HitProbe, Component)

public:
  int hits = 0;
  void OnCollisionEnter(const Collision&) override { ++hits; }
};
void HitProbe::Reflect(ClassBuilder<HitProbe>&) {}
KS_DEFINE_COMPONENT(HitProbe)

namespace {

// Counts the stored log lines that contain the text; a line holding it twice still counts once.
// Call Log::Clear() before the part under test, or earlier lines are counted too.
int LogLinesWith(const std::string& needle) {
  int n = 0;
  for (const Log::Line& l : Log::Lines()) n += l.text.find(needle) != std::string::npos;
  return n;
}

// ---- damage --------------------------------------------------------------------------------

struct ImpactCase {
  const char* name;
  float speed;
  bool enabled;
  // The expected outcome, not a setting: whether this impact should move parts at all.
  bool dents;
};

class BusDamage : public VehicleTest, public ::testing::WithParamInterface<ImpactCase> {
protected:
  void SetUp() override {
    Ground();
    MakeBus();
    // Stays at the bus's origin, so the positions of the parts below it can be read as positions
    // on the bus. As they are grandchildren of the bus, the damage has to look deeper than its
    // direct children.
    Object* body = engine.CreateObject("Body", bus);
    bumper = engine.CreateObject("Bumper", body);
    bumper->SetLocalPosition({0, 0.8f, 6.05f});
    mirror = engine.CreateObject("Mirror", body);
    mirror->SetLocalPosition({1.3f, 2.5f, 5.9f});
    rear = engine.CreateObject("RearLight", body);
    rear->SetLocalPosition({0, 1.0f, -6.05f});
    damage = bus->GetComponent<VehicleDamage>();
    wall = engine.CreateObject("Wall");
    // Centred 2 m up and 4 m tall, the wall stands on the road with its near face at z = 29.5. The
    // bus's front is about 6 m ahead of its origin, which leaves some 23 m to gain speed.
    wall->SetPosition({0, 2, 30});
    wall->AddComponent<BoxCollider>()->SetSize({10, 4, 1});
    probe = wall->AddComponent<HitProbe>();
  }
  // Drives into the wall at about `speed`.
  void Crash(float speed) {
    // The speed has to be reached before the wall. A bus stopped by it earlier would run into
    // DriveUpTo's time limit and fail here.
    ASSERT_GT(DriveUpTo(speed), 0);
    Cruise(speed, 30, [&] {
      if (probe->hits > 0) in->forward = 0;
    });
    ASSERT_GT(probe->hits, 0) << "reached the wall";
  }
  Object *bumper, *mirror, *rear, *wall;
  VehicleDamage* damage;
  HitProbe* probe;
};

TEST_P(BusDamage, HardImpactsDentThePartsNearTheContactAndRepairPutsThemBack) {
  damage->SetEnabled(GetParam().enabled);
  std::vector<VehicleImpact> heard;
  damage->onImpact = [&](const VehicleImpact& i) { heard.push_back(i); };
  // Copied before the crash, since the parts' local positions are what a dent changes.
  const Vec3 bumperAt = bumper->localPosition(), mirrorAt = mirror->localPosition(), rearAt = rear->localPosition();
  Crash(GetParam().speed);
  // Taken by the gentle impact and by the hard one with the component switched off: nothing may be
  // counted, reported or moved.
  if (!GetParam().dents) {
    EXPECT_EQ(damage->impactCount, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(bumper->localPosition(), bumperAt);
    EXPECT_FALSE(damage->damaged());
    return;
  }
  ASSERT_GE(damage->impactCount, 1);
  ASSERT_FALSE(heard.empty());
  Measured("impact speed reported", heard.front().speed, "m/s");
  // The tolerance is wide because Cruise holds the speed only roughly.
  EXPECT_NEAR(heard.front().speed, GetParam().speed, 1.5f);
  EXPECT_EQ(heard.front().other, "Wall");
  // The bus drives towards +z, so a normal that points into it runs along -z.
  EXPECT_LT(heard.front().normal.z, -0.9f) << "pointing into the bus";
  EXPECT_LT(bumper->localPosition().z, bumperAt.z - 0.01f) << "the bumper is pushed in";
  // The small extra only allows for rounding; the limit itself is maxDent.
  EXPECT_GE(bumper->localPosition().z, bumperAt.z - damage->maxDent - 1e-4f);
  EXPECT_NE(mirror->localPosition(), mirrorAt) << "the mirror is near enough to dent a little";
  EXPECT_EQ(rear->localPosition(), rearAt) << "the far end is untouched";
  EXPECT_GT(damage->damage, 0.0f);

  damage->Repair();
  // Compared without a tolerance: repair has to give back the very positions the parts had, not
  // ones that are merely close.
  EXPECT_EQ(bumper->localPosition(), bumperAt);
  EXPECT_EQ(mirror->localPosition(), mirrorAt);
  EXPECT_EQ(damage->damage, 0.0f);
  EXPECT_FALSE(damage->damaged());
}

INSTANTIATE_TEST_SUITE_P(Impacts, BusDamage,
                         ::testing::Values(ImpactCase{"Hard", 8, true, true}, ImpactCase{"Gentle", 1.5f, true, false},
                                           ImpactCase{"HardWhileDisabled", 8, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, RepeatedImpactsNeverPushAPartFurtherThanMaxDent) {
  Ground();
  MakeBus();
  Object* part = engine.CreateObject("Bumper", bus);
  part->SetLocalPosition({0, 0.8f, 6.05f});
  auto* damage = bus->GetComponent<VehicleDamage>();
  // The collision is made by hand and passed straight to the component. No step runs in between,
  // so the bus stays where it is and the same 20 m/s impact lands ten times on the same spot, 5 cm
  // behind the part.
  Collision c;
  c.relativeVelocity = {0, 0, -20};
  ContactPoint p;
  p.point = bus->TransformPoint({0, 0.8f, 6});
  p.normal = -bus->forward();
  c.contacts.push_back(p);
  for (int i = 0; i < 10; ++i) damage->OnCollisionEnter(c);
  // Every impact counts, also those that come when the part can move no further.
  EXPECT_EQ(damage->impactCount, 10);
  // Exactly maxDent from where it started: the limit applies to the total push, not to each
  // impact.
  EXPECT_NEAR(glm::length(part->localPosition() - Vec3(0, 0.8f, 6.05f)), damage->maxDent, 1e-4f);
  damage->Repair();
  EXPECT_EQ(part->localPosition(), Vec3(0, 0.8f, 6.05f));
}

// ---- engine audio --------------------------------------------------------------------------

TEST_F(VehicleTest, EngineAudioFollowsTheEngineAndStopsWhenSwitchedOff) {
  // The fixture sets up physics only, so the audio module is added here, before the first audio
  // source is made.
  engine.AddModule(std::make_unique<AudioSystem>(/*silent=*/true));
  Ground();
  MakeBus();
  auto* source = engine.CreateObject("Audio", bus)->AddComponent<AudioSource>();
  // 4800 samples at 48 kHz last 0.1 s, so the source can still be playing after 0.8 s only because
  // it loops.
  ClipResult hum = AudioClip::FromSamples("hum", std::vector<float>(4800, 0.1f), 1, 48000);
  ASSERT_TRUE(hum) << hum.error;
  source->clip = hum.clip;
  auto* audio = bus->GetComponent<VehicleEngineAudio>();
  Step(40);  // a source added after the bus: found on its next look
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop);
  EXPECT_NEAR(audio->pitch, audio->idlePitch, 0.02f);
  const float idleVolume = audio->volume;

  // Stays down to the end of the test, so the fall in volume at the end comes from the stopped
  // engine and not from a released throttle.
  in->forward = 1;
  Step(200);
  EXPECT_GT(audio->pitch, audio->idlePitch + 0.1f);
  EXPECT_GT(audio->volume, idleVolume);
  // The source must carry the very values the component reports, hence no tolerance.
  EXPECT_EQ(source->pitch, audio->pitch);
  EXPECT_EQ(source->volume, audio->volume);
  Measured("engine pitch at full throttle after 4 s", audio->pitch, "x");

  audio->SetEnabled(false);
  Step();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio->pitch, 0.0f);
  EXPECT_EQ(audio->volume, 0.0f);
  audio->SetEnabled(true);
  Step(5);
  EXPECT_TRUE(source->isPlaying());

  vc->engineRunning = false;
  // One second, which leaves the sound time to fade instead of demanding silence at once.
  Step(50);
  EXPECT_LT(audio->volume, 0.01f);
}

// ---- tyre effects --------------------------------------------------------------------------

TEST_F(VehicleTest, SlidingTyresLayMarksAndSmokeAndGrippingOnesDoNot) {
  // Flat, and 2000 m wide instead of the usual 400, so the bus cannot slide off the side.
  Ground({}, {2000, 1, 2000});
  MakeBus();
  auto* fx = bus->GetComponent<TyreEffects>();
  ASSERT_GT(DriveUpTo(14), 0);
  EXPECT_EQ(fx->segmentCount(), 0u) << "straight on good grip";
  EXPECT_EQ(fx->totalSmokeRate(), 0.0f);

  // Takes away nearly all grip only after the bus is up to speed; with so little it could hardly
  // have got there.
  for (std::size_t i = 0; i < vc->wheelCount(); ++i) vc->wheel(i)->frictionSlip = 0.15f;
  in->forward = 0;
  in->steering = 1;
  float mostSmoke = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    // Keeps the peak, because the smoke may have thinned out again by the last step.
    mostSmoke = std::max(mostSmoke, fx->totalSmokeRate());
  }
  Measured("skid segments after 2 s sliding", double(fx->segmentCount()), "");
  Measured("most tyre smoke while sliding", mostSmoke, "particles/s");
  ASSERT_GT(fx->segmentCount(), 10u);
  EXPECT_GT(mostSmoke, 0.0f);
  EXPECT_GT(vc->wheelSlip, 0.0f);
  for (std::size_t i = 0; i < fx->segmentCount(); ++i) {
    const SkidSegment& s = fx->Segment(i);
    // The road's surface is at y = 0 and the marks lie about 2 cm above it.
    EXPECT_NEAR(s.from.y, 0.02f, 0.01f);
    EXPECT_NEAR(s.normal.y, 1.0f, 1e-3f);
    // No segment may be shorter than the spacing; the margin is for rounding.
    EXPECT_GE(glm::length(s.to - s.from), fx->markSpacing - 1e-4f);
  }
  Vec3 quad[4];
  fx->SegmentCorners(0, quad);
  // Corners 0 and 1 are the two sides of the same end, so the distance between them is the width
  // of the mark.
  EXPECT_NEAR(glm::length(quad[1] - quad[0]), fx->markWidth, 1e-4f);

  const std::size_t laid = fx->segmentCount();
  fx->SetEnabled(false);
  Step(50);
  EXPECT_EQ(fx->segmentCount(), laid) << "disabled: no new marks, the old ones stay";
  EXPECT_EQ(fx->totalSmokeRate(), 0.0f);
}

TEST_F(VehicleTest, SkidMarksKeepOnlyTheNewestInTheirRing) {
  Ground({}, {2000, 1, 2000});
  MakeBus();
  auto* fx = bus->GetComponent<TyreEffects>();
  // Set before any mark is laid, and small enough for one slide to fill it several times.
  fx->maxSegments = 8;
  ASSERT_GT(DriveUpTo(14), 0);
  for (std::size_t i = 0; i < vc->wheelCount(); ++i) vc->wheel(i)->frictionSlip = 0.15f;
  in->steering = 1;
  const auto before = fx->revision();
  Step(100);
  EXPECT_EQ(fx->segmentCount(), 8u);
  // With room for 8 segments, a rise of more than 8 shows that the marks went on changing after
  // the ring was full, instead of laying stopping there.
  EXPECT_GT(fx->revision(), before + 8);
  fx->Clear();
  EXPECT_EQ(fx->segmentCount(), 0u);
}

// ---- rigid-body pause ----------------------------------------------------------------------

TEST_F(VehicleTest, PauseFreezesTheRollingBusAndResumeLetsItGoAsItWas) {
  Ground();
  MakeBus();
  auto* pause = bus->GetComponent<RigidbodyPause>();
  ASSERT_GT(DriveUpTo(5), 0);
  // Held down through the pause, so any drive that leaked through would move the bus. After the
  // resume it takes the bus from 5 to above 5.5 m/s within a second.
  in->forward = 1;
  pause->Pause();
  EXPECT_TRUE(pause->paused);
  const Vec3 at = bus->position();
  Step(50);
  EXPECT_LT(glm::length(bus->position() - at), 1e-3f) << "held even with the throttle down";
  EXPECT_LT(vc->speed, 1e-3f);
  pause->Resume();
  EXPECT_FALSE(pause->paused);
  // Read from the body straight after Resume(), before any step: the speed must be back at once,
  // not built up again by the throttle.
  EXPECT_NEAR(glm::dot(rb->velocity(), bus->forward()), 5, 0.3f);
  Step(50);
  EXPECT_GT(vc->forwardSpeed, 5.5f);
  EXPECT_EQ(rb->constraints(), 0);
}

TEST_F(VehicleTest, PauseFollowsTheTimeScaleAndDisablingReleasesIt) {
  Ground();
  MakeBus();
  auto* pause = bus->GetComponent<RigidbodyPause>();
  ASSERT_GT(DriveUpTo(5), 0);
  // Nobody calls Pause() here: the component has to notice the time scale by itself, and one frame
  // must be enough in either direction.
  engine.time().SetTimeScale(0);
  Step();
  EXPECT_TRUE(pause->paused);
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
  engine.time().SetTimeScale(1);
  Step();
  EXPECT_FALSE(pause->paused);
  EXPECT_GT(vc->forwardSpeed, 4.5f);

  pause->Pause();
  // The two checks below come before the next step, so the release has to happen in the disabling
  // itself. Left for a later frame it would never come, as a disabled component gets no updates.
  pause->SetEnabled(false);
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(rb->constraints(), 0);
  Step(10);
  EXPECT_GT(vc->forwardSpeed, 4.5f);
}

// ---- wheel visuals -------------------------------------------------------------------------

TEST_F(VehicleTest, WheelMeshesSpinWithTheRoadAndTurnWithTheSteering) {
  Ground();
  // Left unsettled so that the mesh hangs under the wheel, with its own rotation, before the first
  // step moves anything.
  MakeBus({0, 0, 0}, Quat(1, 0, 0, 0), false);
  Object* fl = bus->Find("WheelColliders/WheelFL");
  Object* mesh = engine.CreateObject("Mesh", fl);
  const Quat authored = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1));  // a cylinder along y, laid on its side
  mesh->SetLocalRotation(authored);
  in->handbrake = 1;
  Step(100);
  in->handbrake = 0;
  const Quat toBus = glm::inverse(bus->rotation());
  EXPECT_NEAR(mesh->position().y, 0.5f, 0.02f) << "at the wheel's centre";
  // With the handbrake on nothing has rolled, so seen from the bus the mesh must still lie the way
  // it was authored.
  EXPECT_LT(glm::length(toBus * mesh->rotation() * Vec3(0, 1, 0) - authored * Vec3(0, 1, 0)), 1e-3f);

  auto* wheel = fl->GetComponent<VehicleWheel>();
  in->forward = 1;
  Step(60);
  EXPECT_GT(wheel->spin, 1.0f) << "rolled forward";
  EXPECT_GT(wheel->rpm, 0.0f);
  // Rolling forward turns the top of the wheel ahead: the mesh's up (its authored x) tips to +z.
  const Quat now = toBus * mesh->rotation() * glm::inverse(authored);
  const Vec3 top = now * Vec3(0, 1, 0);
  // atan2 gives an angle within half a turn of zero, while spin may have gone further, so whole
  // turns are taken out of the difference. With a spin of 7 the angle is 0.717; they differ by
  // -6.283, which leaves 0.
  EXPECT_NEAR(std::remainder(std::atan2(top.z, top.y) - wheel->spin, 6.2831853f), 0.0f, 1e-2f);

  in->steering = 1;
  Step(50);
  EXPECT_GT(wheel->steerAngle, 5.0f);
  const Vec3 axle = toBus * mesh->rotation() * glm::inverse(authored) * Vec3(1, 0, 0);
  EXPECT_LT(axle.z, -0.05f) << "steered right, the axle's outer end swings back";
}

// ---- inputs and settings from outside ---------------------------------------------------------

TEST_F(VehicleTest, InputsOutOfRangeAreClampedAndNotANumberCountsAsZero) {
  Ground();
  MakeBus();
  in->steering = 3;  // tilt steering can give whole numbers above 1
  // Two seconds, because the wheels need time to turn to full lock.
  Step(100);
  EXPECT_NEAR(vc->steerAngle, vc->maxSteerAngle, 0.5f);
  in->steering = -2;
  Step(100);
  EXPECT_NEAR(vc->steerAngle, -vc->maxSteerAngle, 0.5f);

  Log::SetEcho(false);
  Log::Clear();
  in->steering = 0;
  // The NaN stays in place for all 50 steps, yet it may be logged only once.
  in->forward = std::numeric_limits<float>::quiet_NaN();
  Step(50);
  Log::SetEcho(true);
  EXPECT_EQ(vc->throttle, 0.0f);
  EXPECT_LT(vc->speed, 0.01f);
  EXPECT_EQ(LogLinesWith("VehicleInput on /PlayerBus"), 1);
}

// One row of the table: apply spoils a setting, logged is the text that must then appear in
// exactly one line, and putRight tells whether a usable value has taken its place. Both functions
// get the controller and a wheel, so a row can spoil either.
struct BadSetting {
  const char* name;
  std::function<void(VehicleController&, VehicleWheel&)> apply;
  const char* logged;
  std::function<bool(VehicleController&, VehicleWheel&)> putRight;
};

class VehicleBadSettings : public VehicleTest, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(VehicleBadSettings, ABadValueIsLoggedOnceNamingItAndReplaced) {
  Ground();
  MakeBus();
  Log::SetEcho(false);
  Log::Clear();
  // The value is spoiled on a bus that is already built and settled, so checking the settings once
  // at the start would not be enough.
  GetParam().apply(*vc, *bus->Find("WheelColliders/WheelFL")->GetComponent<VehicleWheel>());
  in->forward = 1;
  Step(100);
  Log::SetEcho(true);
  EXPECT_EQ(LogLinesWith(GetParam().logged), 1);
  EXPECT_TRUE(GetParam().putRight(*vc, *bus->Find("WheelColliders/WheelFL")->GetComponent<VehicleWheel>()));
  EXPECT_GT(vc->forwardSpeed, 0.3f) << "and the bus still drives";
  EXPECT_TRUE(std::isfinite(bus->position().x));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, VehicleBadSettings,
    ::testing::Values(
        BadSetting{"NegativeBrakeForce", [](VehicleController& c, VehicleWheel&) { c.maxBrakeForce = -5; },
                   "VehicleController.maxBrakeForce on /PlayerBus: -5 is not 0 or more",
                   [](VehicleController& c, VehicleWheel&) { return c.maxBrakeForce >= 0; }},
        BadSetting{"UnsortedCurve",
                   [](VehicleController& c, VehicleWheel&) {
                     // Key 1 (at 5) lies before key 0 (at 10). The curve must have four keys
                     // afterwards, so it is replaced as a whole; sorting these two would leave
                     // only two.
                     c.engineForceCurve = {{10, 1000}, {5, 9000}};
                   },
                   "VehicleController.engineForceCurve on /PlayerBus: key 1 does not come after key 0",
                   [](VehicleController& c, VehicleWheel&) { return c.engineForceCurve.size() == 4; }},
        BadSetting{"NoGears", [](VehicleController& c, VehicleWheel&) { c.gearSpeeds.clear(); },
                   "VehicleController.gearSpeeds on /PlayerBus: has no gears",
                   [](VehicleController& c, VehicleWheel&) { return !c.gearSpeeds.empty(); }},
        BadSetting{"ZeroRadius", [](VehicleController&, VehicleWheel& w) { w.radius = 0; },
                   "VehicleWheel.radius on /PlayerBus/WheelColliders/WheelFL: 0 is not above 0",
                   [](VehicleController&, VehicleWheel& w) { return w.radius > 0; }},
        BadSetting{"NanStiffness",
                   [](VehicleController&, VehicleWheel& w) {
                     // The expected text ends at the wheel's path, so it does not depend on how a
                     // NaN is printed.
                     w.suspensionStiffness = std::numeric_limits<float>::quiet_NaN();
                   },
                   "VehicleWheel.suspensionStiffness on /PlayerBus/WheelColliders/WheelFL",
                   [](VehicleController&, VehicleWheel& w) { return std::isfinite(w.suspensionStiffness); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, AControllerWithoutABodySaysSoOnceAndDoesNothing) {
  Log::SetEcho(false);
  Log::Clear();
  Object* o = engine.CreateObject("Cart");
  // There is no ground and no bus in this test, so the fixture's pointers are null and its driving
  // helpers cannot be used; only Step() is.
  auto* c = o->AddComponent<VehicleController>();
  Step(5);
  Log::SetEcho(true);
  EXPECT_EQ(LogLinesWith("VehicleController on /Cart: needs an enabled Rigidbody"), 1);
  EXPECT_EQ(c->raycastVehicle(), nullptr);
}

}  // namespace
}  // namespace ks::test

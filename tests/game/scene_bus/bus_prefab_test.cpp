// The bus and camera-rig prefabs as files: they read with every material, clip and controller
// they name; every object, tag and component the game's code looks up is where it looks; and
// the bus's physical set-up is the vehicle kit's city bus preset, value for value.
#include <filesystem>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/data/scene_reader.h"
#include "engine/physics/colliders.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/particle_system.h"
#include "game/vehicle/camera_rig_follow.h"
#include "game/vehicle/camera_shake.h"
#include "game/vehicle/shake_manager.h"
#include "tests/game/scene_bus/bus_scene_fixture.h"

namespace ks::test {
namespace {

// Looks at the prefab's own object tree as it was read: nothing is instantiated and no frame runs,
// so the values are those of the file, before any component has started. The fatal assertion in
// SetUp makes gtest skip the test body, so the tests can use `root` without a null check.
class BusPrefab : public BusScene {
protected:
  void SetUp() override {
    prefab = Load("PlayerBus");
    ASSERT_TRUE(prefab);
    root = &prefab->root();
  }
  std::shared_ptr<Prefab> prefab;
  // Borrowed from `prefab`, which has to stay held for as long as this is used.
  Object* root = nullptr;
};

TEST_F(BusPrefab, IsThePlayerBus) {
  EXPECT_EQ(root->name(), "PlayerBus");
  EXPECT_EQ(root->tag(), "Player");
  for (const char* cls : {"Rigidbody", "VehicleInput", "VehicleController", "VehicleEngineAudio", "VehicleDamage",
                          "TyreEffects", "RigidbodyPause", "Bus_Control", "SoundManager", "AudioSource"})
    EXPECT_NE(root->GetComponent(cls), nullptr) << cls << " on the bus itself";
}

// Where the game's code looks, what it expects there, and whether it starts active.
struct Part {
  const char* path;  // below the bus
  const char* cls;   // on the object itself, or below it when `below`
  // When set, a component anywhere under the object will do, as for lamps whose light sits on a
  // child.
  bool below;
  // Compared with the object's own flag, whatever its parents' state.
  bool active;
};

class BusPrefabPart : public BusPrefab, public ::testing::WithParamInterface<Part> {};

TEST_P(BusPrefabPart, IsThere) {
  const Part& p = GetParam();
  Object* o = root->Find(p.path);
  ASSERT_NE(o, nullptr) << p.path;
  EXPECT_EQ(o->activeSelf(), p.active) << p.path;
  // Looked up even when the component is found directly, so a misspelt or unregistered class name
  // fails as that and not as a missing component.
  const ClassInfo* cls = ClassRegistry::Find(p.cls);
  ASSERT_NE(cls, nullptr) << p.cls;
  bool found = o->GetComponent(p.cls) != nullptr;
  // Lamps and jets start switched off, so the search has to reach components under inactive
  // objects too.
  if (!found && p.below) o->CollectInChildren(*cls, true, [&](Component*) { found = true; });
  EXPECT_TRUE(found) << p.cls << (p.below ? " below " : " on ") << p.path;
}

INSTANTIATE_TEST_SUITE_P(
    CodeLooksUp, BusPrefabPart,
    ::testing::Values(Part{"Audio", "AudioSource", false, true}, Part{"Light/ReverseLight", "Light", true, false},
                      Part{"Light/Brake", "Light", true, false}, Part{"Light/Head", "Light", true, false},
                      Part{"Light/RightInd", "Light", true, false}, Part{"Light/LeftInd", "Light", true, false},
                      Part{"Light/Head", "MeshRenderer", true, false}, Part{"Light/Brake", "MeshRenderer", true, false},
                      Part{"Collider", "BoxCollider", false, true}, Part{"Collider3", "BoxCollider", false, false},
                      Part{"WheelColliders", "VehicleWheel", true, true},
                      Part{"BUS_Updated2/BUS/Wing_Right", "Animator", false, true},
                      Part{"BUS_Updated2/BUS/Wing_Left", "Animator", false, true},
                      Part{"BUS_Updated2/BUS/Car_Bodyx", "MeshRenderer", false, true},
                      Part{"SecondCamera", "Camera", false, false}, Part{"Smoke1", "ParticleSystem", false, false},
                      Part{"Smoke2", "ParticleSystem", false, false}, Part{"Smoke3", "ParticleSystem", false, false},
                      Part{"jet1", "ParticleSystem", true, false}, Part{"jet2", "ParticleSystem", true, false}),
    [](const auto& info) {
      // The class is part of the name because a path can occur twice: Light/Head is listed for
      // Light and for MeshRenderer, and gtest needs unique names. The result reads
      // Light_Head_MeshRenderer, as gtest takes only letters, digits and underscores.
      std::string s = std::string(info.param.path) + "_" + info.param.cls;
      for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

TEST_F(BusPrefab, TheControllerPointsAtItsOwnEffects) {
  const auto* control = root->GetComponent<Bus_Control>();
  ASSERT_NE(control, nullptr);
  // Pairs each reference with the path it must resolve to. The comparison is by identity, so an
  // object of the same name elsewhere does not pass.
  const std::pair<const Ref<Object>*, const char*> refs[] = {{&control->jet1, "jet1"}, {&control->jet2, "jet2"},
                                                             {&control->Smoke1, "Smoke1"}, {&control->Smoke2, "Smoke2"},
                                                             {&control->Smoke3, "Smoke3"}};
  for (const auto& [ref, name] : refs) EXPECT_EQ(ref->get(), root->Find(name)) << name;
}

TEST_F(BusPrefab, EngineSoundAndDentsKeepToTheirOwnParts) {
  // The bus's sound player plays on the root's source; the engine loop must not share it.
  const auto* audio = root->GetComponent<VehicleEngineAudio>();
  ASSERT_NE(audio, nullptr);
  const AudioSource* loop = audio->source.get();
  ASSERT_NE(loop, nullptr);
  // The owner tells the two sources apart, since the root carries an AudioSource as well.
  EXPECT_EQ(loop->gameObject(), root->Find("Audio"));
  ASSERT_TRUE(loop->clip);
  EXPECT_EQ(loop->clip->name(), "EngineLoop");
  EXPECT_TRUE(loop->loop);
  // Dents move the model's parts only, never lamps, cameras, anchors or colliders.
  const auto* damage = root->GetComponent<VehicleDamage>();
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(damage->body.get(), root->Find("BUS_Updated2/BUS"));
}

// The underside of the bump zone is its local height plus the collider's centre less half its
// size: at y 1.0 with centre 0.5 and height 2 it lies at 0.5, above the 0.3 limit. The sum leaves
// out scale and is relative to the zone's parent.
TEST_F(BusPrefab, BaseAndBumpZonesAreTriggers) {
  std::vector<const Object*> bases;
  const Object* shakeZone = nullptr;
  root->CollectInChildren(BoxCollider::StaticClass(), true, [&](Component* c) {
    // Adds an entry per collider, not per object, so a second box on the tagged object also breaks
    // the count of one.
    if (c->object().CompareTag("BusBase")) bases.push_back(&c->object());
  });
  root->CollectInChildren(ShakeManager::StaticClass(), true, [&](Component* c) { shakeZone = &c->object(); });
  ASSERT_EQ(bases.size(), 1u) << "one base collider tagged BusBase";
  EXPECT_TRUE(bases[0]->GetComponent<BoxCollider>()->isTrigger());
  ASSERT_NE(shakeZone, nullptr);
  const auto* zone = shakeZone->GetComponent<BoxCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isTrigger());
  // Around the body, clear of the road (a zone touching the ground would count a bump at once).
  EXPECT_GT(shakeZone->localPosition().y + zone->center().y - zone->size().y / 2, 0.3f);
}

// The anchors are found by position from the end, not by name, so a child appended to the bus
// after them takes their place and fails here.
TEST_F(BusPrefab, TheLastTwoChildrenAreThePassengerAnchorsOutsideTheDoors) {
  const std::size_t n = root->childCount();
  // Fatal because the count is unsigned: with fewer than two children, n - 2 would wrap to a huge
  // index.
  ASSERT_GE(n, 2u);
  for (Object* anchor : {root->GetChild(n - 1), root->GetChild(n - 2)}) {
    SCOPED_TRACE(anchor->name());
    // Anchors are bare positions. A component or child here means that some other part has slipped
    // into the last two places.
    EXPECT_EQ(anchor->componentCount(), 0u);
    EXPECT_EQ(anchor->childCount(), 0u);
    EXPECT_GT(anchor->localPosition().x, 1.25f) << "beside the kerb side";
    EXPECT_NEAR(anchor->localPosition().y, 0, 0.01f) << "on the ground";
  }
  // The bus drives towards +z, so the larger z is the door nearer the front.
  EXPECT_GT(root->GetChild(n - 1)->localPosition().z, root->GetChild(n - 2)->localPosition().z)
      << "boarding at the front door, leaving by the middle one";
}

TEST_F(BusPrefab, EveryWheelHasAVisualWheelAsItsFirstChild) {
  int wheels = 0;
  // A fatal assertion inside the lambda leaves only that call, so the remaining wheels are still
  // checked.
  root->Find("WheelColliders")->CollectInChildren(VehicleWheel::StaticClass(), true, [&](Component* c) {
    ++wheels;
    const auto* w = static_cast<VehicleWheel*>(c);
    EXPECT_FALSE(w->visual) << "the first child is the visual";
    Object* visual = w->object().GetChild(0);
    ASSERT_NE(visual, nullptr);
    int meshes = 0;
    visual->CollectInChildren(MeshRenderer::StaticClass(), true, [&](Component*) { ++meshes; });
    EXPECT_GE(meshes, 2) << w->object().name();
  });
  // Without this count the checks above would pass unnoticed if no wheel were visited.
  EXPECT_EQ(wheels, 4);
}

// Everything the kit's preset sets up, except references (the bus points them at its own
// parts), is the same in the bus.
void ExpectSameSetUp(const Component& preset, const Component& bus) {
  // Walks the fields by reflection, so one added to a kit class is compared without a change here.
  // Both components must be of the same class, because the preset's field list is used to read the
  // bus's values too.
  for (const FieldInfo* f : preset.GetClass().AllFields()) {
    if (f->type.kind == Kind::Object || f->type.kind == Kind::Component) continue;
    // Comparing the text form serves every kind of value and prints both sides on a failure.
    EXPECT_EQ(ToString(f->get(&bus)), ToString(f->get(&preset))) << preset.GetClass().name << "." << f->name;
  }
}

TEST_F(BusPrefab, ThePhysicalSetUpIsTheKitsCityBus) {
  std::string error;
  auto preset = ReadPrefabFile(std::filesystem::path(KS_SOURCE_DIR) / "engine/vehicle/presets/CityBus.prefab.json",
                               engine.assets(), error);
  ASSERT_TRUE(preset) << error;
  const Object& p = preset->root();
  // Goes through the preset's components, not the bus's, so the game components added on top are
  // allowed while a missing kit component fails.
  for (std::size_t i = 0; i < p.componentCount(); ++i) {
    const Component* c = p.componentAt(i);
    const Component* mine = root->GetComponent(c->GetClass().name);
    ASSERT_NE(mine, nullptr) << c->GetClass().name;
    ExpectSameSetUp(*c, *mine);
  }
  // These parts are held to more than the root: same place, same number of components and nothing
  // added.
  for (const char* part : {"Collider", "WheelColliders/WheelFL", "WheelColliders/WheelFR", "WheelColliders/WheelRL",
                           "WheelColliders/WheelRR"}) {
    SCOPED_TRACE(part);
    const Object* a = p.Find(part);
    const Object* b = root->Find(part);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->localPosition(), b->localPosition());
    ASSERT_EQ(a->componentCount(), b->componentCount());
    // Pairs components by index, so their order in the two prefabs has to match as well.
    for (std::size_t i = 0; i < a->componentCount(); ++i) ExpectSameSetUp(*a->componentAt(i), *b->componentAt(i));
  }
  // The parts above are looked up by name, so only this would notice a fifth wheel.
  EXPECT_EQ(root->Find("WheelColliders")->childCount(), 4u);
}

TEST_F(BusPrefab, TheWingsLieFoldedAlongTheRoofUntilOpened) {
  for (const char* wing : {"Wing_Right", "Wing_Left"}) {
    SCOPED_TRACE(wing);
    const Object* o = root->Find(std::string("BUS_Updated2/BUS/") + wing);
    ASSERT_NE(o, nullptr);
    const auto* animator = o->GetComponent<Animator>();
    // Fatal, and tested in this order, because the controller is dereferenced on the next line.
    ASSERT_TRUE(animator && animator->controller);
    const auto& params = animator->controller->parameters;
    for (const char* p : {"Open", "Close"}) EXPECT_NE(std::find(params.begin(), params.end(), p), params.end()) << p;
    EXPECT_GT(o->localPosition().y, 3.0f) << "on the roof";
    // The remainder brings angles into -180 to 180, so a yaw stored as 270 becomes -90 and its
    // size 90. Both wings pass, though they fold to opposite sides.
    EXPECT_NEAR(std::abs(std::remainder(o->localEulerAngles().y, 360.0f)), 90, 0.01f) << "folded along the bus";
  }
}

// ---- camera rigs

struct RigCase {
  const char* prefab;
  const char* camera;
  // Also decides whether a shake is expected: only a camera tagged MainCamera may have one.
  const char* tag;
  bool active;  // the view the level opens with is on
};

class RigPrefab : public BusScene, public ::testing::WithParamInterface<RigCase> {};

TEST_P(RigPrefab, IsAFollowingRigWithItsCameraFirst) {
  const RigCase& c = GetParam();
  auto prefab = Load(c.prefab);
  ASSERT_TRUE(prefab);
  const Object& root = prefab->root();
  EXPECT_EQ(root.name(), c.prefab);
  EXPECT_NE(root.GetComponent<CameraRigFollow>(), nullptr);
  ASSERT_GE(root.childCount(), 1u);
  const Object* cam = root.GetChild(0);
  EXPECT_EQ(cam->name(), c.camera);
  EXPECT_EQ(cam->tag(), c.tag);
  EXPECT_EQ(cam->activeSelf(), c.active);
  EXPECT_NE(cam->GetComponent<CameraComponent>(), nullptr);
  const auto* shake = cam->GetComponent<CameraShake>();
  // Works both ways: the main camera must have a shake and the far camera must not.
  EXPECT_EQ(shake != nullptr, std::string(c.tag) == "MainCamera") << "the main camera shakes";
  if (shake) {
    EXPECT_FALSE(shake->enabled()) << "off until a bump";
    // Limits the difference from kPositionOffset in both directions, so changing either value
    // alone can fail this.
    EXPECT_LT(std::abs(shake->shakeAmount - CameraShake::kPositionOffset), 0.5f) << "jolts, not jumps";
  }
}

INSTANTIATE_TEST_SUITE_P(Rigs, RigPrefab,
                         ::testing::Values(RigCase{"ChaseCamera", "MainCamera", "MainCamera", true},
                                           RigCase{"FarCam", "FarCamera", "Untagged", false}),
                         [](const auto& info) { return std::string(info.param.prefab); });

}  // namespace
}  // namespace ks::test

/*
 * Builds the street as a tree of objects from a few checked numbers. The registered generator
 * validates the JSON, fills a StreetPlan and calls BuildStreet, which lays out ground, buildings,
 * lamps, trees and bus through StreetBuilder. Sizes and positions are in metres, with the road's
 * centre line on x = 0 and side = -1 or 1 mirroring things across it. The error string is shared
 * by the whole run: it must start empty, and the first missing material fills it.
 */
#include "engine/render/playground/playground_street.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/generator.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/particle_system.h"

namespace ks::playground {
namespace {

// Everything one generator run needs: where materials come from and what it made.
class StreetBuilder {
public:
  StreetBuilder(AssetStore& assets, std::string& error) : assets_(assets), error_(error) {}

  // The first failure sticks: later calls return null without a lookup, so the error keeps naming
  // the first missing material while the rest of the street is still built.
  std::shared_ptr<MaterialAsset> Mat(const std::string& name) {
    if (!error_.empty()) return nullptr;
    auto m = assets_.Get<MaterialAsset>(name, &error_);
    if (!m) error_ = Cat("material '", name, "': ", error_);
    return m;
  }

  // The parent owns the new object; the returned pointer only borrows it. Position, rotation and
  // scale are all local to that parent.
  Object* Node(Object& parent, std::string name, const Vec3& pos, const Vec3& euler = Vec3(0), const Vec3& scale = Vec3(1)) {
    Object* o = parent.AddChild(std::make_unique<Object>(std::move(name)));
    o->SetLocalPosition(pos);
    o->SetLocalEulerAngles(euler);
    o->SetLocalScale(scale);
    return o;
  }

  // A primitive shape with a material.
  Object* Shape(Object& parent, std::string name, const char* primitive, const std::string& material, const Vec3& pos,
                const Vec3& scale, const Vec3& euler = Vec3(0)) {
    Object* o = Node(parent, std::move(name), pos, euler, scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->primitive = primitive;
    r->sharedMaterial = Mat(material);
    return o;
  }

  // A mesh made here, drawn with a material.
  Object* Made(Object& parent, std::string name, MeshData data, const std::string& material, const Vec3& pos) {
    // The name is copied here, not moved, because the mesh is named from it below.
    Object* o = Node(parent, name, pos);
    auto* r = o->AddComponent<MeshRenderer>();
    data.name = "PlaygroundStreet/" + name;
    auto mesh = std::make_shared<MeshAsset>(std::move(data));
    mesh->SetName("PlaygroundStreet/" + name);
    r->mesh = mesh;
    r->sharedMaterial = Mat(material);
    return o;
  }

private:
  AssetStore& assets_;
  std::string& error_;
};

// A box whose side faces tile the facade once per `tile` metres and whose roof samples the
// plain wall in the facade's corner.
MeshData BuildingBox(const Vec3& size, const Vec2& tile) {
  MeshData m = MakeBox(size);
  for (Vertex& v : m.vertices) {
    if (std::abs(v.normal.y) > 0.5f) {
      v.uv = {0.003f, 0.997f};
      continue;
    }
    // Faces looking along x are as wide as the box's z size. Taking MakeBox's coordinates as 0 to
    // 1 across a face, a 12 m wall with 24 m tiles ends at u = 0.5, so windows keep their size on
    // every building.
    const float faceWidth = std::abs(v.normal.x) > 0.5f ? size.z : size.x;
    v.uv = {v.uv.x * faceWidth / tile.x, v.uv.y * size.y / tile.y};
  }
  return m;
}

MeshData Slab(const Vec3& size, const Vec2& metresPerTile) {
  MeshData m = MakeBox(size);
  for (Vertex& v : m.vertices) {
    // The top tiles by real size: a 4 m wide walk with 2 m tiles gets 2 across. The thin edges
    // take just a tenth of a tile in v, so the paving isn't squashed into them.
    if (std::abs(v.normal.y) > 0.5f) v.uv = Vec2(v.uv.x * size.x / metresPerTile.x, v.uv.y * size.z / metresPerTile.y);
    else v.uv *= Vec2(size.z / metresPerTile.y, 0.1f);
  }
  return m;
}

}  // namespace

bool BuildStreet(const StreetPlan& plan, Object& root, AssetStore& assets, std::string& error) {
  error.clear();
  StreetBuilder b(assets, error);
  // The same plan gives the same street. Adding, removing or reordering a draw changes everything
  // drawn after it, trees included.
  SeededRandom rng(plan.seed);
  const float L = plan.length;

  Object& ground = *b.Node(root, "Ground", Vec3(0));
  // Lies 2 cm under the road so the two planes don't flicker through each other.
  b.Shape(ground, "Field", "Plane", "PlaygroundGround", {0, -0.02f, L * 0.5f}, {700, 1, 700});
  // The extra 80 m, centred with the street, carries the road 40 m past both ends. A 160 m street
  // gives 240 / 48 = 5 texture repeats.
  b.Made(ground, "Road", MakePlane(12, L + 80, 1, {1, (L + 80) / 48}), "PlaygroundRoad", {0, 0, L * 0.5f});
  // Each walk spans x = 6 to 10, from the road's edge to the building line, with its top at 0.15,
  // the height the lamps stand on.
  for (float side : {-1.0f, 1.0f})
    b.Made(ground, side < 0 ? "WalkLeft" : "WalkRight", Slab({4, 0.15f, L + 80}, {2, 2}), "PlaygroundPaving", {side * 8, 0.075f, L * 0.5f});

  // Buildings on both sides, with a plant room on each roof.
  Object& blocks = *b.Node(root, "Buildings", Vec3(0));
  int n = 0;
  for (float side : {-1.0f, 1.0f}) {
    float z = -30;
    while (z < L + 30) {
      const float width = rng.Range(10, 19);
      // Multiplying two draws makes low buildings common and tall ones rare: 0.5 and 0.5 give 16.5
      // m, and only two high draws come near 39 m.
      const float height = 9 + 30 * rng.Range(0, 1) * rng.Range(0, 1);
      const float depth = rng.Range(11, 15);
      const float setback = rng.Range(0, 1) < 0.3f ? 1.5f : 0.0f;
      const int facade = rng.RangeInt(0, 5);
      const Vec3 size(depth, height, width);
      // Half the depth is added so that the front stays on the building line whatever the depth:
      // 12 m deep with no setback puts the centre at 16 and the front at 10.
      const Vec3 centre(side * (10 + setback + depth * 0.5f), height * 0.5f, z + width * 0.5f);
      Object* bld = b.Made(blocks, Cat("Building", n++), BuildingBox(size, {24.0f, 25.6f}), Cat("PlaygroundFacade", facade), centre);
      // Placed from the building's centre, so half the height reaches the roof and 0.8 is half the
      // kit's own height. The minus sign shifts it towards the street.
      b.Shape(*bld, "RoofKit", "Cube", "PlaygroundRoof", {-side * depth * 0.15f, height * 0.5f + 0.8f, 0}, {depth * 0.3f, 1.6f, width * 0.25f});
      z += width + (rng.Range(0, 1) < 0.25f ? 4.0f : 0.3f);
    }
  }

  // Lamps stand by day and night; their lights and pools of light are "StreetLights", which
  // the director shows at night only.
  Object& lamps = *b.Node(root, "Lamps", Vec3(0));
  Object& lights = *b.Node(root, "StreetLights", Vec3(0));
  Object& trees = *b.Node(root, "Trees", Vec3(0));
  int lampN = 0;
  for (float side : {-1.0f, 1.0f}) {
    // Ends only if lampSpacing is above 0, which BuildStreet's caller must ensure; the generator's
    // 6 m minimum does. At 160 m and 24 m spacing, z runs from -12 to 156: 8 lamps a side.
    for (float z = -12; z < L + 12; z += plan.lampSpacing) {
      const Vec3 base(side * 6.6f, 0.15f, z);
      Object& lamp = *b.Node(lamps, Cat("Lamp", lampN), base);
      b.Shape(lamp, "Pole", "Cylinder", "PlaygroundLampPole", {0, 3.2f, 0}, {0.18f, 6.4f, 0.18f});
      b.Shape(lamp, "Arm", "Cube", "PlaygroundLampPole", {-side * 0.8f, 6.35f, 0}, {1.7f, 0.12f, 0.12f});
      b.Shape(lamp, "Head", "Cube", "PlaygroundLampHead", {-side * 1.6f, 6.25f, 0}, {0.7f, 0.16f, 0.38f});
      // Just below the head's underside at 6.17 m, so the light doesn't start inside the box.
      Object& light = *b.Node(lights, Cat("Light", lampN), base + Vec3(-side * 1.6f, 6.1f, 0), {90, 0, 0});
      auto* l = light.AddComponent<LightComponent>();
      l->lightType = LightKind::Spot;
      l->spotAngle = 120;
      l->range = 13;
      l->intensity = 1.8f;
      l->color = {1.0f, 0.80f, 0.55f, 1};
      // A child of "StreetLights", so it is hidden with the light and needs street coordinates,
      // not the lamp's own. It lies 5 cm above the walk.
      b.Shape(lights, Cat("Pool", lampN), "Plane", "PlaygroundLampPool", {base.x - side * 1.6f, 0.2f, z}, {11, 1, 11});
      ++lampN;

      const Vec3 t(side * 8.6f, 0.15f, z + plan.lampSpacing * 0.5f);
      // Scales heights along with sizes, so the trunk's foot stays on the ground.
      const float s = rng.Range(0.8f, 1.2f);
      Object& tree = *b.Node(trees, Cat("Tree", lampN), t);
      b.Shape(tree, "Trunk", "Cylinder", "PlaygroundTrunk", {0, 1.4f * s, 0}, Vec3(0.3f, 2.8f, 0.3f) * s);
      b.Shape(tree, "Crown", "Sphere", "PlaygroundLeaves", {0, 3.6f * s, 0}, Vec3(3.0f, 2.6f, 3.0f) * s);
      b.Shape(tree, "Top", "Sphere", "PlaygroundLeaves", {0.5f, 4.6f * s, 0.3f}, Vec3(2.0f, 1.8f, 2.0f) * s);
      b.Shape(tree, "Shadow", "Plane", "PlaygroundShadow", {0.6f, -0.13f, -0.5f}, {4.5f, 1, 4.5f});
    }
  }

  // A bus parked at the kerb, engine running.
  Object& bus = *b.Node(root, "Bus", plan.busPosition);
  b.Shape(bus, "Body", "Cube", "PlaygroundBusBody", {0, 1.85f, 0}, {2.5f, 2.9f, 12});
  // Slightly larger than the body, as the windows are, so it shows in front of the body's faces
  // instead of flickering with them.
  b.Shape(bus, "Stripe", "Cube", "PlaygroundBusStripe", {0, 0.95f, 0}, {2.52f, 0.25f, 12.02f});
  b.Shape(bus, "Windows", "Cube", "PlaygroundBusGlass", {0, 2.45f, 0.3f}, {2.54f, 1.0f, 10.6f});
  b.Shape(bus, "Windscreen", "Cube", "PlaygroundBusGlass", {0, 2.2f, 5.98f}, {2.2f, 1.3f, 0.1f});
  for (float sx : {-1.0f, 1.0f}) {
    // Cylinders stand along y; the 90 degree roll lays the axle across the bus, making 0.36 the
    // tyre's width.
    for (float wz : {-3.8f, 3.9f})
      b.Shape(bus, Cat("Wheel", sx < 0 ? "L" : "R", wz < 0 ? "B" : "F"), "Cylinder", "PlaygroundTyre", {sx * 1.12f, 0.5f, wz},
              {1.0f, 0.36f, 1.0f}, {0, 0, 90});
    b.Shape(bus, sx < 0 ? "HeadlightL" : "HeadlightR", "Cube", "PlaygroundHeadlight", {sx * 0.9f, 0.75f, 6.01f}, {0.45f, 0.22f, 0.05f});
    b.Shape(bus, sx < 0 ? "TailL" : "TailR", "Cube", "PlaygroundTailLight", {sx * 1.0f, 0.9f, -6.01f}, {0.3f, 0.35f, 0.05f});
  }
  b.Shape(bus, "Shadow", "Plane", "PlaygroundShadow", {0.25f, 0.03f, 0.2f}, {4.2f, 1, 15.5f});
  Object& exhaust = *b.Node(bus, "Exhaust", {0.8f, 0.35f, -6.2f});
  auto* ps = exhaust.AddComponent<ParticleSystem>();
  // At 28 a second and at most 2 s of life, about 56 puffs are alive at once.
  ps->emissionRate = 28;
  ps->lifetimeMin = 1.2f;
  ps->lifetimeMax = 2.0f;
  ps->startVelocity = {0.3f, 0.5f, -1.6f};
  ps->velocityJitter = {0.3f, 0.25f, 0.3f};
  ps->acceleration = {0.2f, 0.5f, 0};
  ps->sizeOverLife = {{0, 0.25f}, {1, 1.6f}};
  ps->colorOverLife = {{0, {0.25f, 0.25f, 0.26f, 0.75f}}, {0.5f, {0.42f, 0.42f, 0.43f, 0.4f}}, {1, {0.55f, 0.55f, 0.56f, 0}}};
  ps->seed = 7;
  ps->sharedMaterial = b.Mat("PlaygroundSmoke");
  // On failure the objects already added stay under root; removing them is up to the caller.
  return error.empty();
}

void RegisterStreetGenerator() {
  RegisterGenerator("PlaygroundStreet", [](const nlohmann::json& params, Object& parent, std::string& error) {
    Engine* engine = Engine::Current();
    if (!engine) {
      error = "PlaygroundStreet needs a running engine (its materials come from the engine's assets)";
      return false;
    }
    StreetPlan plan;
    if (params.contains("seed")) {
      if (!params["seed"].is_number_integer() || params["seed"].get<long long>() < 0) {
        error = "PlaygroundStreet: seed: expected a whole number of 0 or more";
        return false;
      }
      plan.seed = std::uint64_t(params["seed"].get<long long>());
    }
    for (auto it = params.begin(); it != params.end(); ++it) {
      const std::string& k = it.key();
      if (k == "seed") continue;
      if (k != "length" && k != "lampSpacing" && k != "busZ") {
        error = Cat("PlaygroundStreet: unknown parameter '", k, "' (length, lampSpacing, busZ)");
        return false;
      }
      // Checked before the reads below, because value() throws when a key holds another type. Keys
      // left out keep StreetPlan's defaults.
      if (!it->is_number()) {
        error = Cat("PlaygroundStreet: ", k, ": expected a number");
        return false;
      }
    }
    plan.length = params.value("length", plan.length);
    plan.lampSpacing = params.value("lampSpacing", plan.lampSpacing);
    plan.busPosition.z = params.value("busZ", plan.busPosition.z);
    if (!(plan.length >= 20 && plan.length <= 2000) || !(plan.lampSpacing >= 6 && plan.lampSpacing <= 200)) {
      error = "PlaygroundStreet: length must lie in 20..2000 m and lampSpacing in 6..200 m";
      return false;
    }
    return BuildStreet(plan, parent, engine->assets(), error);
  });
}

}  // namespace ks::playground

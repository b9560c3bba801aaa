/*
 * Assembles a demo street with a bus and draws it by day or by night. Build creates the GPU
 * resources and fills lists of placed items, lights, a route line, two smoke emitters, two
 * lighting presets and two cameras. After that the scene stands still: SetNight picks the preset
 * and the glow of windows and lamps, Update moves the smoke and the route texture, and Submit
 * hands the current state to the renderer. Build must succeed first, because Update and Submit
 * dereference materials that it creates.
 */
#include "engine/render/demo/street_scene.h"

#include "engine/render/street_textures.h"

#include "engine/core/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace ks::demo {
namespace {

using street::Hash01;

// Combined with kDefaultLayer as a bit mask, so the two must not share a bit. The chase camera's
// mask leaves this one out, which hides the map marker from it.
constexpr std::uint32_t kMapLayer = 2;

// Scale applies first, then rotation, then translation, so `s` is measured along the mesh's own
// axes and `t` is in world units whatever the scale.
Mat4 Trs(const Vec3& t, const Quat& r = Quat(1, 0, 0, 0), const Vec3& s = Vec3(1)) {
  return glm::translate(Mat4(1), t) * glm::mat4_cast(r) * glm::scale(Mat4(1), s);
}

// A box whose side faces tile the facade once per `tile` metres and whose roof samples plain wall.
MeshData BuildingBox(const Vec3& size, const Vec2& tile) {
  MeshData m = MakeBox(size);
  for (Vertex& v : m.vertices) {
    const Vec3 n = v.normal;
    // Catches the top and the bottom face alike; all their corners get the same uv, so the whole
    // face takes the colour of one spot of the texture.
    if (std::abs(n.y) > 0.5f) {
      v.uv = {0.003f, 0.997f};
      continue;
    }
    // A face looking along x spans the box's z size, and the other way round. With size.z = 12 and
    // tile.x = 24, a u of 1 becomes 0.5, half a facade tile.
    const float faceWidth = std::abs(n.x) > 0.5f ? size.z : size.x;
    v.uv = {v.uv.x * faceWidth / tile.x, v.uv.y * size.y / tile.y};
  }
  return m;
}

}  // namespace

// Build goes on setting fields after this returns. Items hold the same pointer, so a later change,
// such as the emissive colour in SetNight, reaches every item drawn with the material.
std::shared_ptr<Material> StreetScene::NewMaterial(const std::string& name, const Color& color) {
  auto m = std::make_shared<Material>(name);
  m->color = color;
  materials_.Add(m);
  return m;
}

void StreetScene::Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, const Mat4& model,
                      std::uint32_t layers) {
  items_.push_back({mesh, material, model, layers});
}

// Call once on a fresh scene: the lists are appended to and not cleared. Returns false at the
// first group of resources that could not be made, leaving the scene partly filled.
bool StreetScene::Build(Renderer& r, std::string& error) {
  auto texture = [&](const Image& img, const char* name, TextureWrap wrap = TextureWrap::Repeat) {
    return r.CreateTexture(img, {TextureFilter::Mipmapped, wrap, name}, error);
  };
  auto mesh = [&](const MeshData& d) { return r.CreateMesh(d, error); };

  auto roadTex = texture(street::RoadImage(), "road");
  auto pavingTex = texture(street::PavingImage(), "paving");
  auto facadeTex = texture(street::FacadeImage(), "facade");
  auto facadeLitTex = texture(street::FacadeLitImage(), "facade lit");
  auto chevronTex = texture(street::ChevronImage(), "chevron");
  if (!roadTex || !pavingTex || !facadeTex || !facadeLitTex || !chevronTex) return false;

  // The shared shapes are one unit in size, so the scale given to Trs reads as metres: {0.18, 6.4,
  // 0.18} on the cylinder is a pole 6.4 m tall and 18 cm thick.
  auto cube = mesh(MakeCube());
  auto cylinder = mesh(MakeCylinder(0.5f, 1, 20));
  auto sphere = mesh(MakeSphere(0.5f, 20, 14));
  auto road = mesh(MakePlane(12, 480, 1, {1, 10}));
  auto ground = mesh(MakePlane(1200, 1200, 1, {1, 1}));
  auto pool = mesh(MakePlane(1, 1));
  if (!cube || !cylinder || !sphere || !road || !ground || !pool) return false;

  // Ground, road, sidewalks.
  auto groundMat = NewMaterial("Ground", {0.30f, 0.33f, 0.27f, 1});
  // Slightly below the road at y = 0, so the two surfaces don't fight for the same depth.
  Add(ground, groundMat, Trs({0, -0.02f, 150}));
  auto roadMat = NewMaterial("Road", {1, 1, 1, 1});
  roadMat->texture = roadTex;
  roadMat->specular = 0.06f;
  roadMat->shininess = 12;
  Add(road, roadMat, Trs({0, 0, 180}));
  auto pavingMat = NewMaterial("Paving", {1, 1, 1, 1});
  pavingMat->texture = pavingTex;
  for (float side : {-1.0f, 1.0f}) {
    MeshData walk = MakeBox({4, 0.15f, 480});
    // The top repeats the paving 2 times over 4 m and 240 times over 480 m, one tile per 2 m both
    // ways. The thin sides show just a tenth of the tile's height.
    for (Vertex& v : walk.vertices) v.uv = std::abs(v.normal.y) > 0.5f ? Vec2(v.uv.x * 2, v.uv.y * 240) : v.uv * Vec2(240, 0.1f);
    auto walkMesh = mesh(walk);
    if (!walkMesh) return false;
    // Centred at 8 and 4 m wide, each walk runs from the road's edge at 6 to the building line at
    // 10; its top is at y = 0.15, the base height of lamps and trees.
    Add(walkMesh, pavingMat, Trs({side * 8, 0.075f, 180}));
  }

  // Buildings on both sides.
  const Color facadeColors[] = {
      {0.96f, 0.88f, 0.72f, 1}, {0.80f, 0.48f, 0.38f, 1}, {0.62f, 0.70f, 0.80f, 1}, {0.95f, 0.95f, 0.92f, 1},
      {0.74f, 0.76f, 0.60f, 1}, {0.86f, 0.66f, 0.52f, 1}};
  for (int i = 0; i < 6; ++i) {
    auto m = NewMaterial(Cat("Facade", i), facadeColors[i]);
    m->texture = facadeTex;
    m->emissiveTexture = facadeLitTex;
    // Serves both as the palette the buildings choose from and as the list SetNight walks to
    // switch the lit windows.
    windowMaterials_.push_back(m);
  }
  auto roofMat = NewMaterial("RoofKit", {0.42f, 0.42f, 0.44f, 1});
  // Runs on across both sides, so the two rows differ. The second argument of Hash01 separates the
  // draws made for one building.
  std::uint32_t seed = 1;
  for (float side : {-1.0f, 1.0f}) {
    float z = -40;
    while (z < 420) {
      const float width = 10 + 9 * Hash01(seed, 1);
      // Multiplying two draws favours low buildings: 0.5 and 0.5 give 9 + 30 × 0.25 = 16.5 m, not
      // 24 m.
      const float height = 9 + 30 * Hash01(seed, 2) * Hash01(seed, 7);
      const float depth = 11 + 4 * Hash01(seed, 3);
      const float setback = Hash01(seed, 4) < 0.3f ? 1.5f : 0.0f;
      const Vec3 size(depth, height, width);
      auto b = mesh(BuildingBox(size, {24.0f, 25.6f}));
      if (!b) return false;
      // The modulo keeps a draw of exactly 1 in range: 1 × 6 = 6 would be past the end and wraps
      // to 0.
      const auto& mat = windowMaterials_[std::size_t(Hash01(seed, 12) * float(windowMaterials_.size())) % windowMaterials_.size()];
      // Moves out by half the depth so that the front stays on the building line: depth 12 without
      // setback puts the centre at 16 and the front at 10.
      const Vec3 centre(side * (10 + setback + depth * 0.5f), height * 0.5f, z + width * 0.5f);
      Add(b, mat, Trs(centre));
      // Roof kit: a plant room and, on some, a chimney.
      const Vec3 kit(depth * 0.3f, 1.6f, width * 0.25f);
      Add(cube, roofMat, Trs(centre + Vec3(-side * depth * 0.15f, height * 0.5f + kit.y * 0.5f, 0), Quat(1, 0, 0, 0), kit));
      // A zero chimneyPos_ means none chosen yet, so the first low building on the left beyond z =
      // 28 gets the chimney. The position is its mouth, where the smoke starts; the 3.2 m shaft is
      // centred 1.6 m below and so stands on the roof.
      if (side < 0 && chimneyPos_ == Vec3(0) && z > 28 && height < 22) {
        chimneyPos_ = centre + Vec3(side * depth * 0.2f, height * 0.5f + 3.2f, width * 0.2f);
        Add(cube, roofMat, Trs(chimneyPos_ - Vec3(0, 1.6f, 0), Quat(1, 0, 0, 0), {0.9f, 3.2f, 0.9f}));
      }
      z += width + (Hash01(seed, 5) < 0.25f ? 4.0f : 0.3f);
      ++seed;
    }
  }

  // Street lamps and trees.
  auto poleMat = NewMaterial("LampPole", {0.22f, 0.24f, 0.26f, 1});
  poleMat->specular = 0.3f;
  auto headMat = NewMaterial("LampHead", {0.9f, 0.9f, 0.85f, 1});
  lampMaterials_.push_back(headMat);
  auto poolMat = NewMaterial("LampPool", {1.0f, 0.78f, 0.5f, 0.22f});
  poolMat->texture = r.SmokeTexture();
  poolMat->blend = BlendMode::Additive;
  poolMat->lit = false;
  auto trunkMat = NewMaterial("Trunk", {0.36f, 0.26f, 0.18f, 1});
  auto leavesMat = NewMaterial("Leaves", {0.28f, 0.48f, 0.20f, 1});
  std::vector<Vec3> treeSpots;
  for (float side : {-1.0f, 1.0f}) {
    // Lamps stand at z = -24, 0, ... 312, which makes 15 a side, each with a tree 12 m further on.
    for (float z = -24; z < 320; z += 24) {
      const Vec3 base(side * 6.6f, 0.15f, z);
      Add(cylinder, poleMat, Trs(base + Vec3(0, 3.2f, 0), Quat(1, 0, 0, 0), {0.18f, 6.4f, 0.18f}));
      Add(cube, poleMat, Trs(base + Vec3(-side * 0.8f, 6.35f, 0), Quat(1, 0, 0, 0), {1.7f, 0.12f, 0.12f}));
      const Vec3 head = base + Vec3(-side * 1.6f, 6.25f, 0);
      Add(cube, headMat, Trs(head, Quat(1, 0, 0, 0), {0.7f, 0.16f, 0.38f}));
      // Kept out of items_ so that it shows at night only. At y = 0.2 it clears the pavement's top
      // at 0.15, which the 11 m pool overlaps.
      nightOnly_.push_back({pool, poolMat, Trs({head.x, 0.2f, z}, Quat(1, 0, 0, 0), {11, 1, 11})});
      Light l;
      l.type = LightType::Spot;
      // The head is 0.16 thick, so 0.1 below its centre is just under its lower face.
      l.position = head - Vec3(0, 0.1f, 0);
      l.direction = {0, -1, 0};
      l.spotAngle = 120;
      l.range = 13;
      l.intensity = 1.8f;
      l.color = {1.0f, 0.80f, 0.55f, 1};
      lampLights_.push_back(l);

      const Vec3 tree(side * 8.6f, 0.15f, z + 12);
      treeSpots.push_back(tree);
      // Adding 100 keeps the value positive before the unsigned cast: the first z, -24, becomes
      // 76. Heights and offsets below are multiplied by `s` too, so the trunk's foot stays on the
      // pavement at any size.
      const float s = 0.8f + 0.4f * Hash01(std::uint32_t(z + 100), side > 0 ? 1u : 2u);
      Add(cylinder, trunkMat, Trs(tree + Vec3(0, 1.4f * s, 0), Quat(1, 0, 0, 0), Vec3(0.3f, 2.8f, 0.3f) * s));
      Add(sphere, leavesMat, Trs(tree + Vec3(0, 3.6f * s, 0), Quat(1, 0, 0, 0), Vec3(3.0f, 2.6f, 3.0f) * s));
      Add(sphere, leavesMat, Trs(tree + Vec3(0.5f, 4.6f * s, 0.3f), Quat(1, 0, 0, 0), Vec3(2.0f, 1.8f, 2.0f) * s));
    }
  }

  // The bus, in the right-hand lane.
  const Vec3 bus(3.0f, 0, 0);
  auto bodyMat = NewMaterial("BusBody", {0.98f, 0.70f, 0.10f, 1});
  bodyMat->specular = 0.5f;
  bodyMat->shininess = 48;
  auto glassMat = NewMaterial("BusGlass", {0.08f, 0.10f, 0.13f, 1});
  glassMat->specular = 0.9f;
  glassMat->shininess = 90;
  auto tyreMat = NewMaterial("Tyre", {0.07f, 0.07f, 0.08f, 1});
  auto headlightMat = NewMaterial("Headlight", {1, 1, 0.95f, 1});
  headlightMat->emissive = {0.9f, 0.9f, 0.85f, 1};
  auto tailMat = NewMaterial("TailLight", {0.6f, 0.05f, 0.05f, 1});
  tailMat->emissive = {0.8f, 0.05f, 0.03f, 1};
  auto stripeMat = NewMaterial("BusStripe", {0.10f, 0.36f, 0.68f, 1});
  Add(cube, bodyMat, Trs(bus + Vec3(0, 1.85f, 0), Quat(1, 0, 0, 0), {2.5f, 2.9f, 12}));
  // Stripe and side glass are 2 to 4 cm wider than the 2.5 m body, so they stand out from its
  // sides instead of sharing their plane.
  Add(cube, stripeMat, Trs(bus + Vec3(0, 0.95f, 0), Quat(1, 0, 0, 0), {2.52f, 0.25f, 12.02f}));
  Add(cube, glassMat, Trs(bus + Vec3(0, 2.45f, 0.3f), Quat(1, 0, 0, 0), {2.54f, 1.0f, 10.6f}));
  Add(cube, glassMat, Trs(bus + Vec3(0, 2.2f, -5.98f), Quat(1, 0, 0, 0), {2.2f, 1.3f, 0.1f}));
  for (float sx : {-1.0f, 1.0f}) {
    for (float wz : {-3.8f, 3.9f}) {
      // A quarter turn about z lays the cylinder's axis across the bus. Scaling comes before it,
      // so 0.36 is the tyre's width, and a diameter of 1 at height 0.5 touches the road.
      Add(cylinder, tyreMat, Trs(bus + Vec3(sx * 1.12f, 0.5f, wz), glm::angleAxis(1.5708f, Vec3(0, 0, 1)), {1.0f, 0.36f, 1.0f}));
    }
    Add(cube, headlightMat, Trs(bus + Vec3(sx * 0.9f, 0.75f, 6.01f), Quat(1, 0, 0, 0), {0.45f, 0.22f, 0.05f}));
    Add(cube, tailMat, Trs(bus + Vec3(sx * 1.0f, 0.9f, -6.01f), Quat(1, 0, 0, 0), {0.3f, 0.35f, 0.05f}));
    Light h;
    h.type = LightType::Spot;
    h.position = bus + Vec3(sx * 0.9f, 0.8f, 6.2f);
    h.direction = glm::normalize(Vec3(0, -0.10f, 1));
    h.spotAngle = 44;
    h.range = 38;
    h.intensity = 2.6f;
    h.color = {1.0f, 0.97f, 0.90f, 1};
    headlights_[sx < 0 ? 0 : 1] = h;
  }
  // Soft contact shadows ground the bus and the trees (the renderer casts no shadows).
  auto shadowMat = NewMaterial("BlobShadow", {0, 0, 0, 0.55f});
  shadowMat->texture = r.SmokeTexture();
  shadowMat->blend = BlendMode::Alpha;
  shadowMat->lit = false;
  // Raised to 0.03 to lie above the road yet below the route line at 0.06.
  Add(pool, shadowMat, Trs(bus + Vec3(0.25f, 0.03f, 0.2f), Quat(1, 0, 0, 0), {4.2f, 1, 15.5f}));
  for (const Vec3& t : treeSpots) Add(pool, shadowMat, Trs(t + Vec3(0.6f, 0.02f, -0.5f), Quat(1, 0, 0, 0), {4.5f, 1, 4.5f}));

  // Seen only by the minimap: an arrow over the bus.
  auto markerMat = NewMaterial("MapMarker", {0.1f, 0.9f, 1.0f, 1});
  markerMat->lit = false;
  Add(cube, markerMat, Trs(bus + Vec3(0, 8, 0), Quat(1, 0, 0, 0), {4, 1, 13}), kMapLayer);

  // Route line: ahead in the lane, then across to the left lane.
  route_.width = 1.3f;
  route_.alignment = LineAlignment::Normal;
  route_.normal = {0, 1, 0};
  route_.textureMode = LineTextureMode::Tile;
  route_.tileLength = 1.6f;
  route_.color = {1, 1, 1, 1};
  // Eight points from z = 7 to 56 keep to the bus's lane; the next, at z = 76, slants the line
  // over to x = -3.
  for (float z = 7; z <= 56; z += 7) route_.points.push_back({bus.x, 0.06f, z});
  route_.points.push_back({-3.0f, 0.06f, 76});
  for (float z = 90; z <= 200; z += 10) route_.points.push_back({-3.0f, 0.06f, z});
  routeMaterial_ = NewMaterial("RouteLine", {0.25f, 0.95f, 1.0f, 0.9f});
  routeMaterial_->texture = chevronTex;
  routeMaterial_->blend = BlendMode::Alpha;
  routeMaterial_->lit = false;
  routeMaterial_->emissive = {0.05f, 0.2f, 0.25f, 1};

  // Smoke: bus exhaust and a chimney plume that leans in the wind.
  ParticleSettings ex;
  ex.rate = 28;
  ex.lifetimeMin = 1.2f;
  ex.lifetimeMax = 2.0f;
  ex.velocity = {0.3f, 0.5f, -1.6f};
  ex.velocityJitter = {0.3f, 0.25f, 0.3f};
  ex.acceleration = {0.2f, 0.5f, 0};
  ex.sizeOverLife = {{0, 0.25f}, {1, 1.6f}};
  ex.colorOverLife = {{0, {0.25f, 0.25f, 0.26f, 0.75f}}, {0.5f, {0.42f, 0.42f, 0.43f, 0.4f}}, {1, {0.55f, 0.55f, 0.56f, 0}}};
  ex.seed = 7;
  exhaust_ = ParticleEmitter(ex);
  exhaustPos_ = bus + Vec3(0.8f, 0.35f, -6.2f);
  ParticleSettings ch;
  ch.rate = 18;
  ch.lifetimeMin = 5;
  ch.lifetimeMax = 7;
  ch.velocity = {0, 2.2f, 0};
  ch.velocityJitter = {0.35f, 0.3f, 0.35f};
  ch.acceleration = {0.55f, 0.15f, -0.1f};
  ch.drag = 0.25f;
  ch.emitRadius = 0.3f;
  ch.sizeOverLife = {{0, 1.4f}, {0.4f, 4.0f}, {1, 8.0f}};
  // Alpha starts at 0 and peaks at 6% of the life, 0.3 to 0.42 s after birth, so puffs fade in at
  // the mouth; it ends at 0 so that they don't vanish abruptly.
  ch.colorOverLife = {{0, {0.95f, 0.95f, 0.95f, 0.0f}}, {0.06f, {0.92f, 0.92f, 0.92f, 0.85f}}, {0.6f, {0.86f, 0.86f, 0.88f, 0.45f}}, {1, {0.8f, 0.8f, 0.82f, 0}}};
  // Above the steady count: 18 a second living at most 7 s is about 126 particles.
  ch.maxParticles = 160;
  ch.seed = 3;
  chimney_ = ParticleEmitter(ch);
  exhaustMaterial_ = NewMaterial("Exhaust", {1, 1, 1, 1});
  exhaustMaterial_->texture = r.SmokeTexture();
  exhaustMaterial_->blend = BlendMode::Alpha;
  exhaustMaterial_->lit = true;
  chimneyMaterial_ = NewMaterial("ChimneySmoke", {1, 1, 1, 1});
  chimneyMaterial_->texture = r.SmokeTexture();
  chimneyMaterial_->blend = BlendMode::Alpha;
  chimneyMaterial_->lit = true;

  // Lighting presets.
  materials_.Add(MakeDaySkyMaterial());
  materials_.Add(MakeNightSkyMaterial());
  sun_.type = LightType::Directional;
  sun_.direction = glm::normalize(Vec3(-0.55f, -0.62f, 0.56f));
  sun_.color = {1.0f, 0.95f, 0.86f, 1};
  sun_.intensity = 1.0f;
  day_.ambientIntensity = 1;
  day_.ambientSky = {0.50f, 0.56f, 0.66f, 1};
  day_.ambientGround = {0.34f, 0.32f, 0.30f, 1};
  day_.sky = materials_.Get("DaySky");
  // A light's direction is the way its rays travel, while the disc's points to where they come
  // from, hence the sign.
  day_.sky->sky.discDirection = -sun_.direction;
  day_.fog = {true, FogMode::ExponentialSquared, {0.5568628f, 0.6627451f, 0.69803923f, 1}, 0.0042f, 0, 300};
  nightEnvironment_.ambientIntensity = 0.5f;
  nightEnvironment_.ambientSky = {0.26f, 0.32f, 0.48f, 1};
  nightEnvironment_.ambientGround = {0.16f, 0.15f, 0.16f, 1};
  nightEnvironment_.sky = materials_.Get("NightSky");
  nightEnvironment_.sky->sky.discDirection = glm::normalize(Vec3(-0.07f, 0.23f, 0.97f));
  nightEnvironment_.fog = {true, FogMode::ExponentialSquared, {0.13333334f, 0.13333334f, 0.13333334f, 1}, 0.0065f, 0, 300};

  // Cameras: a chase view behind the bus and a top-down map into a texture.
  mainCamera.position = bus + Vec3(-1.2f, 6.8f, -17.0f);
  mainCamera.rotation = EulerToQuat({13, 3, 0});
  mainCamera.fieldOfView = 58;
  mainCamera.farClip = 600;
  mainCamera.cullingMask = kDefaultLayer;
  minimap = r.CreateRenderTarget(256, 256, error);
  if (!minimap) return false;
  mapCamera.position = {bus.x, 70, bus.z + 18};
  mapCamera.rotation = EulerToQuat({90, 0, 0});
  mapCamera.orthographic = true;
  mapCamera.orthographicSize = 42;
  mapCamera.farClip = 200;
  mapCamera.clear = ClearMode::SolidColor;
  mapCamera.clearColor = {0.12f, 0.14f, 0.16f, 1};
  // The map camera hangs 70 m up and would otherwise see the street through the fog.
  mapCamera.fog = false;
  mapCamera.cullingMask = kDefaultLayer | kMapLayer;
  mapCamera.target = minimap;
  mapCamera.depth = -1;
  return true;
}

// Changes materials at once but only records the choice of lights and environment, which the next
// Submit reads. Before Build the material lists are empty, so only the flag would take effect.
void StreetScene::SetNight(bool night) {
  night_ = night;
  for (auto& m : windowMaterials_) m->emissive = night ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
  for (auto& m : lampMaterials_) m->emissive = night ? Color{1.0f, 0.88f, 0.66f, 1} : Color{0, 0, 0, 1};
}

void StreetScene::Update(float dt) {
  time_ += dt;
  exhaust_.Update(dt, exhaustPos_);
  chimney_.Update(dt, chimneyPos_);
  // The route scrolls toward where it leads.
  routeMaterial_->textureOffset.x = -time_ * 1.2f;
}

// Belongs between the renderer's BeginFrame and Render, once per frame. It replaces the
// environment as a whole, so changes made there during an earlier frame don't carry over.
void StreetScene::Submit(Renderer& r) {
  r.Environment() = night_ ? nightEnvironment_ : day_;
  for (const Item& it : items_) r.Submit(*it.mesh, *it.material, it.model, it.layers);
  // Night has no directional light: 30 lamps and 2 headlights replace the sun.
  if (night_) {
    for (const Item& it : nightOnly_) r.Submit(*it.mesh, *it.material, it.model, it.layers);
    for (const Light& l : lampLights_) r.AddLight(l);
    r.AddLight(headlights_[0]);
    r.AddLight(headlights_[1]);
  } else {
    r.AddLight(sun_);
  }
  r.SubmitLine(route_, *routeMaterial_);
  r.SubmitParticles(exhaust_, *exhaustMaterial_);
  r.SubmitParticles(chimney_, *chimneyMaterial_);
}

}  // namespace ks::demo

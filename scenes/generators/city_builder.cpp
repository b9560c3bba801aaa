#include "scenes/generators/city_builder.h"

#include <map>
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/clone.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "scenes/generators/by_class_name.h"

namespace ks::gen {

namespace {

// Plans are in whole millimetres; each value turns into metres by one division, so a plan
// gives the same floats everywhere (no multiply-add a compiler could fuse differently).
float M(int mm) { return float(mm) / 1000.0f; }
Vec3 At(Mm p, float y) { return {M(p.x), y, M(p.z)}; }
float Yaw(Heading h) { return float(YawDegrees(h)); }

// Heights of the flat things on the ground, a few centimetres apart so that they do not
// flicker into each other in a far view (the depth buffer's steps grow with distance).
// Physically the ground is the terrain box, its top at y = 0.
constexpr float kRoadTop = 0.02f;
constexpr float kRoadThickness = 0.1f;
constexpr float kForecourtTop = 0.06f;
constexpr float kMarkingY = 0.06f;
constexpr float kOutlineY = 0.09f;
constexpr float kPadY = 0.11f;
// The corner map's markers: on a render layer of their own, which the map camera draws and the
// driving cameras leave out, and above the tallest roof.
constexpr int kMapLayer = 8;
constexpr float kMapIconHeight = 48;

class Builder {
public:
  Builder(const CityPlan& plan, AssetStore* assets) : p_(plan), assets_(assets) {}

  bool Finish(std::string& error) {
    if (make_.ok()) return true;
    error = make_.error();
    return false;
  }

  void City(Object& root) {
    Ground(root);
    Roads(*Add(root, "Roads"));
    Markings(*Add(root, "Markings"));
    Blocks(*Add(root, "Blocks"));
    // Made one by one: the order of a call's arguments is the compiler's choice.
    Object* posts = Add(root, "StreetLamps");
    Object* lights = Add(root, "Lights", {}, 0, false);
    Lamps(*posts, *lights);
    Object* pumps = Add(root, "PumpsAndWorkshops");
    Object* garages = Add(root, "Garages");
    Sites(*pumps, *garages);
    Traffic(*Add(root, "Traffic"));
    Pedestrians(*Add(root, "Pedestrians"));
    Positions(*Add(root, "Positions"));
    Stops(*Add(root, "Stops"));
    Guide(root);
  }

  void Lesson(Object& root) {
    const Spot& s = p_.practice;
    Object* zone = Add(root, "PracticeZone", At(s.at, 0), Yaw(s.heading));
    Box(*zone, {0, 1.5f, 0}, {M(kZoneWidth), 3, 6}, true);
    make_.Optional(*zone, "PracticeTrigger", {});
    Outline(*Add(*zone, "Border"), M(kZoneWidth), 6, "CityPractice");
  }

private:
  // ---- objects and components

  Object* Add(Object& parent, std::string name, Vec3 position = {}, float yaw = 0, bool active = true) {
    Object* o = parent.AddChild(std::make_unique<Object>(std::move(name)));
    o->SetLocalPosition(position);
    if (yaw != 0) o->SetLocalEulerAngles({0, yaw, 0});
    if (!active) o->SetActive(false);
    return o;
  }

  // A drawn shape: a unit primitive scaled to `size`, centred at `center` of the parent.
  Object* Shape(Object& parent, std::string name, const char* primitive, Vec3 center, Vec3 size, const std::string& material,
                Vec3 euler = {}) {
    Object* o = Add(parent, std::move(name), center);
    if (euler != Vec3(0)) o->SetLocalEulerAngles(euler);
    o->SetLocalScale(size);
    Draw(*o, primitive, material);
    return o;
  }

  void Draw(Object& o, const char* primitive, const std::string& material) {
    std::shared_ptr<Asset> m = Material(material);
    if (m)
      make_.Optional(o, "MeshRenderer", {{"primitive", primitive}, {"sharedMaterial", AssetValue{m}}});
    else
      make_.Optional(o, "MeshRenderer", {{"primitive", primitive}});
  }

  std::shared_ptr<Asset> Material(const std::string& name) {
    if (!assets_ || !ComponentMaker::Has("MeshRenderer")) return nullptr;
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second;
    std::string why;
    std::shared_ptr<Asset> m = assets_->Get("Material", name, &why);
    // One line per missing material: the city is still built, drawn in plain white there.
    if (!m) Log::Warning("city: material '", name, "' cannot be loaded: ", why);
    materials_[name] = m;
    return m;
  }

  void Box(Object& o, Vec3 center, Vec3 size, bool trigger = false) {
    if (trigger)
      make_.Required(o, "BoxCollider", {{"center", center}, {"size", size}, {"isTrigger", true}});
    else
      make_.Required(o, "BoxCollider", {{"center", center}, {"size", size}});
  }

  void Nav(Object& o, const char* kind, Vec3 size) { make_.Required(o, "NavMeshSource", {{"kind", kind}, {"size", size}}); }
  // A walkable source in a navigation area: the route line keeps to "Road", walkers go anywhere.
  void Nav(Object& o, const char* kind, Vec3 size, const char* area) {
    make_.Required(o, "NavMeshSource", {{"kind", kind}, {"size", size}, {"area", area}});
  }

  // Four thin bars around a w x l rectangle on the road.
  void Outline(Object& o, float w, float l, const std::string& material) {
    const float bar = 0.2f;
    Shape(o, "Left", "Cube", {-w / 2, kOutlineY, 0}, {bar, 0.01f, l}, material);
    Shape(o, "Right", "Cube", {w / 2, kOutlineY, 0}, {bar, 0.01f, l}, material);
    Shape(o, "Near", "Cube", {0, kOutlineY, -l / 2}, {w, 0.01f, bar}, material);
    Shape(o, "Far", "Cube", {0, kOutlineY, l / 2}, {w, 0.01f, bar}, material);
  }

  // ---- the parts of the city

  void Ground(Object& root) {
    const Rect& g = p_.ground;
    Object* terrain = Add(root, "Terrain", At(g.Center(), 0));
    terrain->SetTag("Terrain");
    Box(*terrain, {0, -0.5f, 0}, {M(g.SizeX()), 1, M(g.SizeZ())});
    // Grass only where the city is not: drawn under the roads it would flicker through them.
    const Rect& in = p_.city;
    const Rect strips[] = {{g.x0, g.z0, g.x1, in.z0}, {g.x0, in.z1, g.x1, g.z1}, {g.x0, in.z0, in.x0, in.z1}, {in.x1, in.z0, g.x1, in.z1}};
    const char* names[] = {"GrassSouth", "GrassNorth", "GrassWest", "GrassEast"};
    const Mm gc = g.Center();
    for (int k = 0; k < 4; ++k) {
      const Mm sc = strips[k].Center();
      Shape(*terrain, names[k], "Cube", {M(sc.x - gc.x), -0.05f, M(sc.z - gc.z)}, {M(strips[k].SizeX()), 0.1f, M(strips[k].SizeZ())},
            "CityGrass");
    }
    Add(root, "EnvironmentBase", {0, 0, 0});

    Object* sun = Add(root, "DirectionalLight", {0, 80, 0});
    sun->SetLocalEulerAngles({50, 330, 0});
    make_.Optional(*sun, "Light", {{"lightType", "Directional"}, {"color", Color(1.0f, 0.96f, 0.88f)}, {"intensity", 1.0f}});

    Object* walls = Add(root, "Boundary");
    const float h = 12, t = 1, sx = M(g.SizeX()), sz = M(g.SizeZ());
    const Vec3 c = At(g.Center(), h / 2);
    struct Wall {
      const char* name;
      Vec3 at, size;
    };
    const Wall sides[] = {{"South", {c.x, h / 2, M(g.z0) - t / 2}, {sx + 2 * t, h, t}},
                          {"North", {c.x, h / 2, M(g.z1) + t / 2}, {sx + 2 * t, h, t}},
                          {"West", {M(g.x0) - t / 2, h / 2, c.z}, {t, h, sz}},
                          {"East", {M(g.x1) + t / 2, h / 2, c.z}, {t, h, sz}}};
    for (const Wall& w : sides) {
      Object* o = Add(*walls, w.name, w.at);
      o->SetTag("EnvBoundary");
      Box(*o, {0, 0, 0}, w.size);
    }
  }

  void Roads(Object& roads) {
    auto slab = [&](std::string name, const Rect& r) {
      Object* o = Add(roads, std::move(name), At(r.Center(), kRoadTop - kRoadThickness / 2));
      o->SetLocalScale({M(r.SizeX()), kRoadThickness, M(r.SizeZ())});
      Draw(*o, "Cube", "CityAsphalt");
      Nav(*o, "Walkable", {1, 1, 1}, "Road");
    };
    for (const Segment& s : p_.segments) slab(Cat(s.alongX ? "RoadX" : "RoadZ", s.line, "_", s.index), s.rect);
    const int nx = p_.d.blocksX;
    for (std::size_t k = 0; k < p_.crossings.size(); ++k)
      slab(Cat("Crossing", int(k) % (nx + 1), "_", int(k) / (nx + 1)), p_.crossings[k]);
  }

  void Markings(Object& marks) {
    int dashes = 0, stripes = 0;
    const int w = p_.roadWidth;
    for (const Segment& s : p_.segments) {
      const int len = s.Length();
      const Mm c = s.rect.Center();
      // Position `along` the segment and `across` from its middle line, in mm.
      auto place = [&](int along, int across) -> Mm {
        return s.alongX ? Mm{s.rect.x0 + along, c.z + across} : Mm{c.x + across, s.rect.z0 + along};
      };
      auto size = [&](float alongM, float acrossM) {
        return s.alongX ? Vec3(alongM, 0.01f, acrossM) : Vec3(acrossM, 0.01f, alongM);
      };
      // Zebra crossings at both ends: bars along the road, 1.2 m apart across it.
      const int n = (w - 1000) / 1200;
      for (int end = 0; end < 2; ++end) {
        const int along = end == 0 ? 2000 : len - 2000;
        for (int k = 0; k < n; ++k)
          Shape(marks, Cat("Zebra", stripes++), "Cube", At(place(along, (2 * k - (n - 1)) * 600), kMarkingY), size(3, 0.5f),
                "CityLaneWhite");
      }
      // A dashed centre line between them: 3 m dashes, 8 m apart.
      const int free = len - 10000;
      const int count = std::max(0, free / 8000);
      for (int k = 0; k < count; ++k)
        Shape(marks, Cat("Dash", dashes++), "Cube", At(place(5000 + free * (2 * k + 1) / (2 * count), 0), kMarkingY),
              size(3, 0.15f), "CityLaneWhite");
    }
  }

  void Blocks(Object& blocks) {
    const float kerb = M(p_.kerb);
    std::vector<Object*> made;
    for (const Block& b : p_.blocks) {
      Object* o = Add(blocks, Cat("Block", b.i, "_", b.j), At(b.rect.Center(), kerb / 2));
      o->SetTag("Terrain");
      const Vec3 size{M(b.rect.SizeX()), kerb, M(b.rect.SizeZ())};
      Box(*o, {0, 0, 0}, size);
      Nav(*o, "Walkable", size, "Pavement");
      Shape(*o, "Pavement", "Cube", {0, 0, 0}, size, "CityPavement");
      if (b.park) {
        const Rect lawn = b.rect.Inset(p_.pavement);
        Object* grass = Shape(*o, "Lawn", "Cube", {0, kerb / 2 + 0.04f, 0}, {M(lawn.SizeX()), 0.02f, M(lawn.SizeZ())}, "CityGrass");
        // Laid on the block's walkable top, the lawn's own floor makes that part of it park.
        Nav(*grass, "Walkable", {1, 1, 1}, "Park");
      }
      made.push_back(o);
    }
    std::vector<int> perBlock(p_.blocks.size(), 0);
    for (std::size_t k = 0; k < p_.buildings.size(); ++k) {
      const Building& bld = p_.buildings[k];
      const int bi = p_.buildingBlock[k];
      const Block& b = p_.blocks[std::size_t(bi)];
      const Mm fc = bld.footprint.Center(), bc = b.rect.Center();
      const float h = M(bld.height);
      Object* o = Add(*made[std::size_t(bi)], Cat("Building", perBlock[std::size_t(bi)]++),
                      {M(fc.x - bc.x), kerb / 2 + h / 2, M(fc.z - bc.z)});
      o->SetTag("Building");
      const Vec3 size{M(bld.footprint.SizeX()), h, M(bld.footprint.SizeZ())};
      Box(*o, {0, 0, 0}, size);
      Nav(*o, "Obstacle", size);
      Shape(*o, "Body", "Cube", {0, 0, 0}, size, Cat("CityFacade", bld.facade));
      Shape(*o, "Roof", "Cube", {0, h / 2 + 0.25f, 0}, {size.x - 0.8f, 0.5f, size.z - 0.8f}, "CityRoof");
    }
    Object* trees = Add(blocks, "Trees");
    for (std::size_t k = 0; k < p_.trees.size(); ++k) {
      const Tree& t = p_.trees[k];
      const float th = M(t.trunkHeight), r = M(t.crownRadius);
      Object* o = Add(*trees, Cat("Tree", k), At(t.at, kerb));
      Box(*o, {0, th / 2, 0}, {0.5f, th, 0.5f});
      Nav(*o, "Obstacle", {0.6f, th, 0.6f});
      Shape(*o, "Trunk", "Cylinder", {0, th / 2, 0}, {0.35f, th, 0.35f}, "CityTrunk");
      Shape(*o, "Crown", "Sphere", {0, M(t.trunkHeight + t.crownRadius * 7 / 10), 0}, {2 * r, 1.8f * r, 2 * r}, "CityLeaves");
    }
  }

  void Lamps(Object& posts, Object& lights) {
    const float kerb = M(p_.kerb);
    for (std::size_t k = 0; k < p_.lamps.size(); ++k) {
      const Lamp& l = p_.lamps[k];
      Object* o = Add(posts, Cat("Lamp", k), At(l.at, kerb), Yaw(l.facing));
      Box(*o, {0, 3, 0}, {0.22f, 6, 0.22f});
      Shape(*o, "Pole", "Cylinder", {0, 3, 0}, {0.16f, 6, 0.16f}, "CityLampPole");
      Shape(*o, "Arm", "Cube", {0, 5.9f, 0.75f}, {0.08f, 0.08f, 1.5f}, "CityLampPole");
      Shape(*o, "Head", "Cube", {0, 5.85f, 1.4f}, {0.3f, 0.12f, 0.6f}, "CityLampHead");
      // The light hangs under the head; it lives under "Lights" so that the director's
      // night switch turns it (and its glow) on and off while the post stays.
      const Mm d = Direction(l.facing);
      Object* light = Add(lights, Cat("StreetLight", k), At({l.at.x + d.x * 1400, l.at.z + d.z * 1400}, kerb + 5.72f));
      make_.Optional(*light, "Light",
                     {{"lightType", "Point"}, {"color", Color(1.0f, 0.84f, 0.62f)}, {"intensity", 1.6f}, {"range", 18.0f}});
      Shape(*light, "Glow", "Sphere", {0, 0, 0}, {0.34f, 0.12f, 0.5f}, "CityLampGlow");
    }
  }

  // A site's frame: +z along the road, +x away from it (see Site).
  void Sites(Object& pumps, Object& garages) {
    int fuel = 0, shops = 0, sheds = 0;
    Value::List fuelMarkers, shopMarkers;
    for (const Site& s : p_.sites) {
      const float len = M(s.length);
      Object& parent = s.kind == SiteKind::Garage ? garages : pumps;
      const char* kind = s.kind == SiteKind::FuelStation ? "FuelStation" : s.kind == SiteKind::Workshop ? "Workshop" : "Garage";
      const int n = s.kind == SiteKind::FuelStation ? fuel++ : s.kind == SiteKind::Workshop ? shops++ : sheds++;
      Object* site = Add(parent, Cat(kind, n), At(s.origin, 0), Yaw(s.heading));
      // The forecourt lies at road level beside the kerbless outer ring road.
      Object* yard = Shape(*site, "Forecourt", "Cube", {8, kForecourtTop - kRoadThickness / 2, 0}, {16, kRoadThickness, len - 4},
                           "CityForecourt");
      Nav(*yard, "Walkable", {1, 1, 1}, "Forecourt");
      const Vec3 zoneAt{M(kZoneWidth) / 2 + 2, M(kZoneHeight) / 2, 0};
      const Vec3 zoneSize{M(kZoneWidth), M(kZoneHeight), M(kZoneLength)};
      switch (s.kind) {
        case SiteKind::FuelStation: {
          Object* station = Add(*site, "Pumps");
          Object* trigger = Add(*station, "Trigger", zoneAt);
          Box(*trigger, {0, 0, 0}, zoneSize, true);
          make_.Optional(*trigger, "BorderChange", {{"isFuelPump", true}});
          if (Component* script = make_.Optional(*trigger, "FuelScript", {})) SetTemplate(*script, "FuelCanvas", "FuelCanvas");
          Shape(*station, "Island", "Cube", {7.4f, 0.125f, 0}, {1.2f, 0.25f, 10}, "CityConcrete");
          for (int k = 0; k < 2; ++k) {
            Object* pump = Shape(*station, Cat("Pump", k), "Cube", {7.4f, 1.15f, k == 0 ? -3.0f : 3.0f}, {0.8f, 1.8f, 0.6f}, "CityPump");
            Box(*pump, {0, 0, 0}, {1, 1, 1});
          }
          Shape(*site, "Canopy", "Cube", {5, 5.5f, 0}, {9, 0.5f, 16}, "CityCanopy");
          for (int k = 0; k < 2; ++k) {
            Object* pillar = Add(*site, Cat("Pillar", k), {9.2f, 2.625f, k == 0 ? -6.0f : 6.0f});
            Box(*pillar, {0, 0, 0}, {0.4f, 5.25f, 0.4f});
            Shape(*pillar, "Post", "Cube", {0, 0, 0}, {0.4f, 5.25f, 0.4f}, "CityConcrete");
          }
          Hall(*site, {23, 0, 0}, {10, 5, 16}, "CityStationShop");
          fuelMarkers.push_back(Value(ObjectValue{MapMarker(*site, {zoneAt.x, 0.1f, 0}, Yaw(s.heading), true)}));
          break;
        }
        case SiteKind::Workshop: {
          // The service object goes away while the workshop rests; the hall stays.
          Object* service = Add(*site, "Service");
          Object* trigger = Add(*service, "Trigger", zoneAt);
          Box(*trigger, {0, 0, 0}, zoneSize, true);
          make_.Optional(*trigger, "BorderChange", {{"isWorkshop", true}});
          if (Component* script = make_.Optional(*trigger, "HealScript", {})) SetTemplate(*script, "HealthCanvas", "HealthCanvas");
          Shape(*service, "Pad", "Cube", {zoneAt.x, kPadY, 0}, {zoneSize.x, 0.01f, zoneSize.z}, "CityServicePad");
          Shape(*service, "Sign", "Cube", {7.4f, 1.5f, -7.8f}, {0.2f, 3, 1.6f}, "CityServiceSign");
          Hall(*site, {23, 0, 0}, {12, 7, 20}, "CityWorkshopHall");
          shopMarkers.push_back(Value(ObjectValue{MapMarker(*site, {zoneAt.x, 0.1f, 0}, Yaw(s.heading), false)}));
          break;
        }
        case SiteKind::Garage: Garage(*site); break;
      }
    }
    // The map shows the nearest station and workshop to the bus (found by its tag).
    make_.Optional(pumps, "MapDistanceManger", {{"FuelPump", Value(std::move(fuelMarkers))}, {"Workshop", Value(std::move(shopMarkers))}});
  }

  // A site's marker on the corner map: an icon high above the site (over every roof and the
  // fuel canopy), drawn on the map layer only and turned north-up whatever the site's heading.
  Object* MapMarker(Object& site, Vec3 at, float siteYaw, bool fuel) {
    Object* marker = Add(site, "MapMarker", at);
    Object* icon = Add(*marker, "Icon", {0, kMapIconHeight - at.y, 0}, -siteYaw);
    const std::string disc = fuel ? "MapMarkerFuel" : "MapMarkerWorkshop";
    MapShape(*icon, "Rim", "Cylinder", {0, -0.1f, 0}, {22, 0.1f, 22}, "MapMarkerSymbol");
    MapShape(*icon, "Disc", "Cylinder", {0, 0, 0}, {20, 0.2f, 20}, disc);
    if (fuel) {
      // A pump seen from the front: its body with a window, and the hose to the nozzle.
      MapShape(*icon, "Body", "Cube", {-1.5f, 0.3f, -0.6f}, {6, 0.3f, 9}, "MapMarkerSymbol");
      MapShape(*icon, "Window", "Cube", {-1.5f, 0.35f, 1.6f}, {3.8f, 0.3f, 2.6f}, disc);
      MapShape(*icon, "Hose", "Cube", {3.3f, 0.3f, -0.4f}, {1.1f, 0.3f, 6.4f}, "MapMarkerSymbol");
      MapShape(*icon, "Nozzle", "Cube", {2.6f, 0.3f, 2.9f}, {2.5f, 0.3f, 1.1f}, "MapMarkerSymbol");
    } else {
      // A wrench across the disc, its open jaw to the top right.
      MapShape(*icon, "Handle", "Cube", {-0.8f, 0.3f, -0.8f}, {2.2f, 0.3f, 11}, "MapMarkerSymbol", {0, 45, 0});
      MapShape(*icon, "Head", "Cylinder", {2.6f, 0.3f, 2.6f}, {5.6f, 0.3f, 5.6f}, "MapMarkerSymbol");
      MapShape(*icon, "Jaw", "Cube", {3.6f, 0.35f, 3.6f}, {2.0f, 0.3f, 3.6f}, disc, {0, 45, 0});
      MapShape(*icon, "Tail", "Cylinder", {-4.6f, 0.3f, -4.6f}, {3.2f, 0.3f, 3.2f}, "MapMarkerSymbol");
    }
    return marker;
  }

  void MapShape(Object& icon, std::string name, const char* primitive, Vec3 center, Vec3 size, const std::string& material,
                Vec3 euler = {}) {
    Object* o = Shape(icon, std::move(name), primitive, center, size, material, euler);
    if (Component* r = o->GetComponent("MeshRenderer")) make_.Set(*r, {"layer", kMapLayer});
  }

  // The animation a station's zone creates, when the game's templates can be loaded.
  void SetTemplate(Component& script, const char* field, const std::string& prefab) {
    auto it = templates_.find(prefab);
    if (it == templates_.end()) {
      std::string why = "no asset store";
      std::shared_ptr<Asset> t = assets_ ? assets_->Get("Prefab", prefab, &why) : nullptr;
      // One line per template: the station is built, and refuses to serve without it.
      if (!t) Log::Warning("city: template '", prefab, "' cannot be loaded: ", why);
      it = templates_.emplace(prefab, t).first;
    }
    if (it->second) make_.Set(script, {field, AssetValue{it->second}});
  }

  // A building of a site on the ground at `base` (its centre at ground level).
  void Hall(Object& site, Vec3 base, Vec3 size, const std::string& material) {
    Object* o = Add(site, "Building", {base.x, size.y / 2, base.z});
    o->SetTag("Building");
    Box(*o, {0, 0, 0}, size);
    Nav(*o, "Obstacle", size);
    Shape(*o, "Body", "Cube", {0, 0, 0}, size, material);
  }

  // A drive-through shed along the road: the bus comes in at its -z end, through the door.
  void Garage(Object& site) {
    const float inner = 7, length = 20, height = 5, wall = 0.4f, x = 7;
    auto part = [&](const char* name, Vec3 at, Vec3 size) {
      Object* o = Add(site, name, at);
      o->SetTag("Building");
      Box(*o, {0, 0, 0}, size);
      Nav(*o, "Obstacle", size);
      Shape(*o, "Body", "Cube", {0, 0, 0}, size, "CityGarageWall");
    };
    part("WallNear", {x - inner / 2 - wall / 2, height / 2, 0}, {wall, height, length});
    part("WallFar", {x + inner / 2 + wall / 2, height / 2, 0}, {wall, height, length});
    part("Roof", {x, height + 0.2f, 0}, {inner + 2 * wall, 0.4f, length});
    // The zone reaches 14 m out in front of the door, so the door is open before the bus
    // gets there, and ends at the far opening.
    const float zoneStart = -length / 2 - 14, zoneEnd = length / 2;
    Object* trigger = Add(site, "Trigger", {x, 2, (zoneStart + zoneEnd) / 2});
    Box(*trigger, {0, 0, 0}, {inner, 4, zoneEnd - zoneStart}, true);
    make_.Optional(*trigger, "GarageScript", {});
    // The door's local z points down from the top of the opening, so scaling it along z
    // rolls it up (1 closed, 0 open).
    const float top = height - 0.1f;
    Object* door = Add(*trigger, "Door", {0, top - 2, -length / 2 - (zoneStart + zoneEnd) / 2});
    door->SetLocalEulerAngles({90, 0, 0});
    Shape(*door, "Panel", "Cube", {0, 0, (top - 0.1f) / 2}, {inner - 0.2f, 0.15f, top - 0.1f}, "CityGarageDoor");
  }

  void Traffic(Object& traffic) {
    std::vector<std::vector<Object*>> routes;
    for (std::size_t k = 0; k < p_.trafficLoops.size(); ++k) {
      Object* route = Add(traffic, Cat("Route", k));
      std::vector<Object*> points;
      for (std::size_t n = 0; n < p_.trafficLoops[k].points.size(); ++n)
        points.push_back(Add(*route, Cat("P", n), At(p_.trafficLoops[k].points[n], 0)));
      routes.push_back(std::move(points));
    }
    for (std::size_t k = 0; k < p_.cars.size(); ++k) {
      const Car& c = p_.cars[k];
      const auto& pts = p_.trafficLoops[std::size_t(c.loop)].points;
      const int next = (c.startPoint + 1) % int(pts.size());
      const Mm from = pts[std::size_t(c.startPoint)], to = pts[std::size_t(next)];
      // Cars start on a straight stretch, so the way ahead is one of the four headings.
      const Heading h = to.x > from.x ? Heading::East : to.x < from.x ? Heading::West : to.z > from.z ? Heading::North : Heading::South;
      Object* car = Add(traffic, Cat("Car", k), At(from, 0), Yaw(h));
      make_.Required(*car, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}, {"mass", 1200.0f}});
      Box(*car, {0, 0.85f, 0}, {1.9f, 1.3f, 4.4f});
      Value::List waypoints;
      for (Object* o : routes[std::size_t(c.loop)]) waypoints.push_back(Value(ObjectValue{o}));
      make_.Required(*car, "PathTween", {{"waypoints", Value(std::move(waypoints))}, {"speed", float(c.speed) / 1000.0f},
                                         {"loop", true}, {"orientToPath", true}, {"nextIndex", next}});
      make_.Optional(*car, "VehiclesAI", {});
      Box(*Add(*car, "Front", {0, 0, 4.3f}), {0, 1.0f, 0}, {1.8f, 1.4f, 4.0f}, true);
      Object* back = Add(*car, "Back", {0, 0, -2.0f});
      back->SetTag("CarBack");
      Box(*back, {0, 0.9f, 0}, {1.8f, 1.0f, 0.5f}, true);
      Shape(*car, "Body", "Cube", {0, 0.7f, 0}, {1.9f, 0.8f, 4.4f}, Cat("CityCar", c.colour));
      Shape(*car, "Cabin", "Cube", {0, 1.4f, -0.3f}, {1.7f, 0.6f, 2.3f}, "CityCarGlass");
    }
  }

  void Pedestrians(Object& people) {
    const float kerb = M(p_.kerb);
    for (std::size_t k = 0; k < p_.walkers.size(); ++k) {
      const Walker& w = p_.walkers[k];
      const Loop& loop = p_.walkLoops[std::size_t(w.loop)];
      Object* path = Add(people, Cat("Path", k));
      Value::List positions;
      for (std::size_t n = 0; n < loop.points.size(); ++n)
        positions.push_back(Value(ObjectValue{Add(*path, Cat("W", n), At(loop.points[n], kerb))}));
      Object* walker = Add(people, Cat("Walker", k), At(loop.points[0], kerb));
      Component* agent = make_.Required(*walker, "NavMeshAgent", {{"radius", 0.3f}, {"height", 1.8f}, {"speed", float(w.speed) / 1000.0f}});
      if (agent) make_.Optional(*walker, "NPCmove", {{"Agent", Value(ComponentValue{agent})}, {"Positions", Value(std::move(positions))}});
      Shape(*walker, "Figure", "Capsule", {0, 0.9f, 0}, {0.5f, 0.9f, 0.5f}, "CityPedestrian");
    }
  }

  void Positions(Object& positions) {
    for (const Marker& m : p_.markers) {
      Object* o = Add(positions, m.name, At(m.spot.at, 0), Yaw(m.spot.heading));
      if (!m.destination) continue;
      const Vec3 size{M(kZoneWidth), M(kZoneHeight), M(kZoneLength)};
      Object* zone = Add(*o, "Zone");
      Box(*zone, {0, size.y / 2, 0}, size, true);
      make_.Optional(*zone, "TriggerCheck", {});
      make_.Optional(*zone, "BorderChange", {});
      Object* arrow = Add(*o, "Arrow", {0, 3.6f, 0});
      Shape(*arrow, "Sign", "Cube", {0, 0, 0}, {1.0f, 1.0f, 0.2f}, "CityZoneArrow", {0, 0, 45});
      Outline(*Add(*o, "OrangeBorder"), size.x, size.z, "CityZoneOrange");
      Outline(*Add(*o, "BlueBorder", {}, 0, false), size.x, size.z, "CityZoneBlue");
      // The destination on the corner map: a green pin the director shows for the level played.
      Object* icon = Add(*o, "MapIcon", {0, kMapIconHeight, 0}, 0, false);
      MapShape(*icon, "Rim", "Cylinder", {0, -0.1f, 0}, {20, 0.1f, 20}, "MapMarkerSymbol");
      MapShape(*icon, "Pin", "Cylinder", {0, 0, 0}, {15, 0.1f, 15}, "MapMarkerDestination");
      make_.Optional(*o, "MapMarker", {});
    }
  }

  // The passenger trips' stops: each an inactive stop object in the stop's frame holding a
  // copy of its prefab, whose PickUpPessangers the trip links (a pick-up to its drop, a drop
  // to the pick-up it hands on to). Without the game's prefabs the stop objects stay empty.
  void Stops(Object& stops) {
    std::vector<Object*> made;
    for (const BusStop& s : p_.stops) made.push_back(Add(stops, s.name, At(s.spot.at, 0), Yaw(s.spot.heading), false));
    for (std::size_t k = 0; k < p_.stops.size(); ++k) {
      const BusStop& s = p_.stops[k];
      const std::shared_ptr<Prefab> t = std::dynamic_pointer_cast<Prefab>(StopTemplate(s.pick ? "BusStop" : "BusStopDrop"));
      if (!t) continue;
      Object* copy = made[k]->AddChild(CloneDetached(t->root()));
      if (s.next < 0) continue;
      Component* stop = copy->GetComponent("PickUpPessangers");
      if (!stop) {
        Log::Warning("city: the stop template of ", made[k]->name(), " has no PickUpPessangers; its trip ends there");
        continue;
      }
      make_.Set(*stop, {s.pick ? "NextDestination" : "NextPickupLocation", Value(ObjectValue{made[std::size_t(s.next)]})});
    }
  }

  // A stop prefab, when the game's templates can be loaded (they carry the game's components:
  // a program without them, such as the navigation baker, gets empty stop objects).
  std::shared_ptr<Asset> StopTemplate(const std::string& prefab) {
    if (!ComponentMaker::Has("PickUpPessangers")) return nullptr;
    auto it = templates_.find(prefab);
    if (it == templates_.end()) {
      std::string why = "no asset store";
      std::shared_ptr<Asset> t = assets_ ? assets_->Get("Prefab", prefab, &why) : nullptr;
      if (!t) Log::Warning("city: template '", prefab, "' cannot be loaded: ", why);
      it = templates_.emplace(prefab, t).first;
    }
    return it->second;
  }

  void Guide(Object& root) {
    Object* guide = Add(root, "toRoad", At(p_.guide.at, 0), Yaw(p_.guide.heading), false);
    Shape(*guide, "Shaft", "Cube", {0, kOutlineY, -0.6f}, {0.6f, 0.01f, 3}, "CityGuide");
    Shape(*guide, "Head", "Cube", {0, kOutlineY, 1.2f}, {1.4f, 0.01f, 1.4f}, "CityGuide", {0, 45, 0});
  }

  const CityPlan& p_;
  AssetStore* assets_;
  ComponentMaker make_;
  std::map<std::string, std::shared_ptr<Asset>> materials_;
  std::map<std::string, std::shared_ptr<Asset>> templates_;
};

}  // namespace

bool BuildCity(const CityPlan& plan, Object& root, AssetStore* assets, std::string& error) {
  Builder b(plan, assets);
  b.City(root);
  return b.Finish(error);
}

bool BuildLessonArea(const CityPlan& plan, Object& root, AssetStore* assets, std::string& error) {
  Builder b(plan, assets);
  b.Lesson(root);
  return b.Finish(error);
}

}  // namespace ks::gen

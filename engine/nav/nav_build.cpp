// The Recast bake: geometry -> voxels -> regions -> polygons -> Detour tiles, one tile at a
// time so a city never needs one huge voxel grid.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/core/log.h"
#include "engine/nav/nav_detail.h"

namespace ks::nav_detail {

namespace {

// Keeps Recast's error lines so a failed bake can say why.
class Context : public rcContext {
public:
  Context() : rcContext(true) {}
  std::string errors;

protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, std::size_t(std::max(len, 0)));
  }
};

struct HeightfieldFree { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactFree { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContoursFree { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshFree { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailFree { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

// Every triangle to rasterize, obstacles included, with its Recast area.
struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
};

// The slope test runs before the obstacle boxes are appended, so box triangles keep RC_NULL_AREA
// however flat their tops are. RecastArea then replaces the plain walkable mark on the triangles
// that passed the test.
Soup MakeSoup(const NavGeometry& g, float maxSlope, Context& ctx) {
  Soup soup;
  soup.verts = g.verts;
  soup.tris = g.tris;
  soup.areas.assign(g.tris.size() / 3, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, maxSlope, soup.verts.data(), g.VertexCount(), soup.tris.data(),
                          g.TriangleCount(), soup.areas.data());
  // Each walkable triangle takes its source's area. Where two sources' floors meet within
  // a climb of each other Recast keeps the higher area id, so a lawn laid on a block wins.
  for (int t = 0; t < g.TriangleCount(); ++t) {
    unsigned char& a = soup.areas[std::size_t(t)];
    if (a != RC_NULL_AREA) a = RecastArea(g.AreaOf(t));
  }
  // Obstacles are rasterized as solid so they block, then their voxels are cleared
  // (MarkObstacles); rasterizing alone could leave a walkable roof.
  NavGeometry boxes;
  for (const NavBox& b : g.obstacles) boxes.AddBox(b);
  const int base = int(soup.verts.size() / 3);
  soup.verts.insert(soup.verts.end(), boxes.verts.begin(), boxes.verts.end());
  for (int i : boxes.tris) soup.tris.push_back(base + i);
  soup.areas.resize(soup.tris.size() / 3, RC_NULL_AREA);
  if (!soup.verts.empty()) rcCalcBounds(soup.verts.data(), int(soup.verts.size() / 3), soup.bmin, soup.bmax);
  return soup;
}

struct Grid {
  rcConfig cfg{};
  int tilesX = 0, tilesZ = 0;
  float tileWorld = 0;
  int maxPolysPerTile = 0;
};

// Smallest number of bits whose power of two is at least v: 1 gives 0, 5 gives 3, 4096 gives 12.
int NextPow2Bits(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

struct TileInput {
  std::vector<int> tris;       // indices into the soup's triangles
  std::vector<int> obstacles;  // indices into geometry.obstacles
};

// Footprint bounds on x/z of every triangle and obstacle, spread into the tiles they touch
// (with the border each tile voxelizes around itself).
std::vector<TileInput> Bucket(const Soup& soup, const NavGeometry& g, const Grid& grid) {
  std::vector<TileInput> tiles(std::size_t(grid.tilesX) * std::size_t(grid.tilesZ));
  const float pad = float(grid.cfg.borderSize) * grid.cfg.cs;
  // Adds a footprint to the tiles whose bordered area it may touch. With the origin at 0, 32 m
  // tiles and a 2 m pad, x from 33 to 40 widens to 31 to 42 and lands in tiles 0 and 1. The clamp
  // keeps what is padded past the far edge in the last tile.
  auto forRange = [&](float x0, float z0, float x1, float z1, auto&& add) {
    auto cell = [&](float v, float origin, int count) {
      return std::clamp(int(std::floor((v - origin) / grid.tileWorld)), 0, count - 1);
    };
    const int tx0 = cell(x0 - pad, soup.bmin[0], grid.tilesX), tx1 = cell(x1 + pad, soup.bmin[0], grid.tilesX);
    const int tz0 = cell(z0 - pad, soup.bmin[2], grid.tilesZ), tz1 = cell(z1 + pad, soup.bmin[2], grid.tilesZ);
    for (int tz = tz0; tz <= tz1; ++tz)
      for (int tx = tx0; tx <= tx1; ++tx) add(tiles[std::size_t(tz) * std::size_t(grid.tilesX) + std::size_t(tx)]);
  };
  const int nt = int(soup.tris.size() / 3);
  for (int t = 0; t < nt; ++t) {
    float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* v = &soup.verts[std::size_t(soup.tris[std::size_t(t) * 3 + std::size_t(k)]) * 3];
      x0 = std::min(x0, v[0]), x1 = std::max(x1, v[0]);
      z0 = std::min(z0, v[2]), z1 = std::max(z1, v[2]);
    }
    forRange(x0, z0, x1, z1, [t](TileInput& tile) { tile.tris.push_back(t); });
  }
  for (std::size_t i = 0; i < g.obstacles.size(); ++i) {
    Vec3 c[8];
    g.obstacles[i].Corners(c);
    float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
    for (const Vec3& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    forRange(x0, z0, x1, z1, [i](TileInput& tile) { tile.obstacles.push_back(int(i)); });
  }
  return tiles;
}

// Clears walkable voxels inside each obstacle, roof included, before erosion keeps agents
// a radius away from what is left.
void MarkObstacles(Context& ctx, const NavGeometry& g, const TileInput& in, float ch, rcCompactHeightfield& chf) {
  for (int i : in.obstacles) {
    const NavBox& b = g.obstacles[std::size_t(i)];
    Vec3 c[8];
    b.Corners(c);
    float footprint[12];
    for (int k = 0; k < 4; ++k) footprint[k * 3] = c[k].x, footprint[k * 3 + 1] = c[k].y, footprint[k * 3 + 2] = c[k].z;
    // The height range reaches one voxel below and above the box, because rounding to voxels can
    // put the rasterized roof slightly over the real one. The outline is the first four corners,
    // so Corners has to give them in order around the box.
    rcMarkConvexPolyArea(&ctx, footprint, 4, b.center.y - b.halfExtents.y - ch, b.center.y + b.halfExtents.y + ch,
                         RC_NULL_AREA, chf);
  }
}

// Holds Detour-allocated bytes as a plain pointer with no destructor: BuildMeshData either passes
// them to the mesh or frees them with dtFree.
struct TileData {
  unsigned char* data = nullptr;
  int size = 0;
  int polys = 0;
};

// One tile; an empty TileData when nothing in it is walkable.
bool BuildTile(Context& ctx, const Soup& soup, const NavGeometry& g, const NavBuildSettings& s, const Grid& grid,
               int tx, int tz, const TileInput& in, TileData* out, std::string* error) {
  *out = {};
  if (in.tris.empty()) return true;
  rcConfig cfg = grid.cfg;
  // The tile's box is widened by the border on its four sides and has to match cfg.width cells.
  // With the origin at 0, 0.3 m cells, 100-cell tiles and a border of 5, tile 1 runs from 30 - 1.5
  // = 28.5 to 60 + 1.5 = 61.5, which is 33 m or 110 cells.
  cfg.bmin[0] = soup.bmin[0] + float(tx) * grid.tileWorld - float(cfg.borderSize) * cfg.cs;
  cfg.bmin[1] = soup.bmin[1];
  cfg.bmin[2] = soup.bmin[2] + float(tz) * grid.tileWorld - float(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] = soup.bmin[0] + float(tx + 1) * grid.tileWorld + float(cfg.borderSize) * cfg.cs;
  cfg.bmax[1] = soup.bmax[1];
  cfg.bmax[2] = soup.bmin[2] + float(tz + 1) * grid.tileWorld + float(cfg.borderSize) * cfg.cs;
  auto fail = [&](const char* step) {
    *error = Cat("nav build: ", step, " failed in tile (", tx, ", ", tz, ")", ctx.errors.empty() ? "" : ": ", ctx.errors);
    return false;
  };

  std::unique_ptr<rcHeightfield, HeightfieldFree> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return fail("heightfield");
  }
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(in.tris.size() * 3);
  areas.reserve(in.tris.size());
  for (int t : in.tris) {
    for (int k = 0; k < 3; ++k) tris.push_back(soup.tris[std::size_t(t) * 3 + std::size_t(k)]);
    areas.push_back(soup.areas[std::size_t(t)]);
  }
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), int(soup.verts.size() / 3), tris.data(), areas.data(),
                            int(areas.size()), *hf, cfg.walkableClimb)) {
    return fail("rasterization");
  }
  // The order matters: the first filter can make a low step such as a kerb walkable again, and the
  // next two take away ledges and places without headroom. A box no higher than the climb may
  // become walkable here too, which MarkObstacles undoes below.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
    return fail("compact heightfield");
  }
  hf.reset();
  MarkObstacles(ctx, g, in, cfg.ch, *chf);
  // Erosion pulls the walkable area back by the agent's radius, so a path can later treat the
  // agent as a point. Region building needs the distance field first, and it keeps the border out
  // of the polygons so that neighbouring tiles do not overlap.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    return fail("contours");
  }
  if (cset->nconts == 0) return true;
  std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
  if (pmesh->npolys == 0) return true;
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    return fail("detail mesh");
  }
  // maxPolysPerTile is what the id bits leave for a tile, and Detour numbers a tile's vertices in
  // 16 bits. Testing here gives a message that says what to change, where Detour would just refuse
  // the tile.
  if (pmesh->npolys > grid.maxPolysPerTile || pmesh->nverts >= 0xffff) {
    *error = Cat("nav build: tile (", tx, ", ", tz, ") has ", pmesh->npolys, " polygons and ", pmesh->nverts,
                 " vertices, over the limit of ", grid.maxPolysPerTile, "; use a smaller tileSize");
    return false;
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Every polygon comes from a walkable region, so its area is one RecastArea gave.
    const int area = int(pmesh->areas[i]) - 1;
    // Recast's area 0 means not walkable, so its ids sit one above NavArea's: Road, 0, is
    // rasterized as 1 and taken back to 0 here.
    if (!ValidNavArea(area)) {
      *error = Cat("nav build: tile (", tx, ", ", tz, ") made a polygon of Recast area ", int(pmesh->areas[i]),
                   ", which no navigation area maps to");
      return false;
    }
    pmesh->areas[i] = static_cast<unsigned char>(area);
    pmesh->flags[i] = AreaFlags(area);
  }

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // These three are in metres, unlike the cell counts of the same names in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = tx;
  p.tileY = tz;
  p.tileLayer = 0;
  // Recast took the border off these bounds when it built the contours, so they are the tile's own
  // box rather than the widened one in cfg.
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &out->data, &out->size)) return fail("Detour tile data");
  out->polys = pmesh->npolys;
  return true;
}

}  // namespace

MeshData::~MeshData() { dtFreeNavMesh(mesh); }

int MeshData::TileCount() const {
  if (!mesh) return 0;
  int n = 0;
  // The const pointer is needed: getTile on a non-const dtNavMesh picks a private overload and
  // would not compile.
  const dtNavMesh* m = mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (t && t->header) ++n;
  }
  return n;
}

// Has to run after the last tile is added, because the bounds come from the tile headers. They
// start inside out so that the first tile replaces them; with no tiles they stay that way.
void MeshData::Finish() {
  boundsMin = Vec3(kMaxCoordinate);
  boundsMax = Vec3(-kMaxCoordinate);
  const dtNavMesh* m = mesh;
  for (int i = 0; m && i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (!t || !t->header) continue;
    boundsMin = glm::min(boundsMin, Vec3(t->header->bmin[0], t->header->bmin[1], t->header->bmin[2]));
    boundsMax = glm::max(boundsMax, Vec3(t->header->bmax[0], t->header->bmax[1], t->header->bmax[2]));
  }
}

// Per axis, a search box is cut to the mesh's size plus 1 m: for a mesh of 50 x 4 x 30, extents of
// 200 become 51, 5 and 31, which still reach the whole mesh from a point inside it. Inside-out
// bounds count as size 0.
Vec3 MeshData::ClampExtents(Vec3 e) const { return glm::min(e, glm::max(boundsMax - boundsMin, Vec3(0)) + Vec3(1)); }

// NaN fails these comparisons, so it is refused along with infinities and far-off coordinates.
bool SanePoint(const Vec3& p) {
  return std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate && std::abs(p.z) <= kMaxCoordinate;
}

int MeshData::PolygonCount() const {
  if (!mesh) return 0;
  int n = 0;
  const dtNavMesh* m = mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (t && t->header) n += t->header->polyCount;
  }
  return n;
}

// Sizes the grid, bakes the tiles in parallel and adds them to one Detour mesh. A failure returns
// null with the reason in *error; a null error is pointed at a local string so that later steps
// can write to it unchecked.
std::shared_ptr<MeshData> BuildMeshData(const NavGeometry& geometry, const NavBuildSettings& s, std::string* error,
                                        int threads) {
  std::string local;
  if (!error) error = &local;
  if (std::string e = ValidateNavGeometry(geometry); !e.empty()) return *error = e, nullptr;
  if (std::string e = ValidateNavBuildSettings(s); !e.empty()) return *error = e, nullptr;
  if (geometry.tris.empty()) return *error = "nav build: the geometry has no triangles", nullptr;

  Context ctx;
  const Soup soup = MakeSoup(geometry, s.agentMaxSlope, ctx);
  if (std::none_of(soup.areas.begin(), soup.areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; })) {
    return *error = "nav build: no triangle is flat enough to walk on", nullptr;
  }

  Grid grid;
  rcConfig& cfg = grid.cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounding errs on the strict side, up for height and radius and down for climb: with a 0.2 m
  // cell height and 0.3 m cells, height 1.7 becomes 9 voxels, climb 0.5 becomes 2 and radius 0.4
  // becomes 2 cells.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = int(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = int(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = int(s.mergeRegionArea / (s.cellSize * s.cellSize));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // A tile is a whole number of cells, at least 8, so its real size can differ from the setting:
  // 32 m at 0.3 m cells rounds to 107 cells, or 32.1 m. Code below therefore uses tileWorld.
  cfg.tileSize = std::max(8, int(std::lround(s.tileSize / s.cellSize)));
  // The border lets erosion near a tile's edge see the ground beyond it; without it tiles would
  // shrink away from their neighbours and leave gaps. A radius of 2 cells gives a border of 5 and,
  // for a 107-cell tile, a width of 117.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  grid.tileWorld = float(cfg.tileSize) * cfg.cs;

  const float spanY = (soup.bmax[1] - soup.bmin[1]) / s.cellHeight;
  // A voxel span has a limited number of bits for its height, and Recast would clamp what lies
  // above, flattening the top of the geometry.
  if (spanY >= float(RC_SPAN_MAX_HEIGHT)) {
    return *error = Cat("nav build: the geometry is ", soup.bmax[1] - soup.bmin[1], " m tall, over ",
                        float(RC_SPAN_MAX_HEIGHT) * s.cellHeight, " m at cellHeight ", s.cellHeight),
           nullptr;
  }
  // Counted in double so that a huge extent meets the limit below before it is cast to int.
  // Geometry with no extent on an axis still gets one tile there.
  const double tilesX = std::ceil(double(soup.bmax[0] - soup.bmin[0]) / grid.tileWorld);
  const double tilesZ = std::ceil(double(soup.bmax[2] - soup.bmin[2]) / grid.tileWorld);
  // Detour's 32-bit polygon ids split 22 bits between tile and polygon; keep at least 1024
  // polygons per tile.
  constexpr int kIdBits = 22, kMinPolyBits = 10;
  const double tileCount = std::max(1.0, tilesX) * std::max(1.0, tilesZ);
  if (tileCount > double(1u << (kIdBits - kMinPolyBits))) {
    return *error = Cat("nav build: the geometry spans ", tilesX, " x ", tilesZ, " tiles of ", grid.tileWorld,
                        " m, more than ", 1u << (kIdBits - kMinPolyBits), "; raise tileSize"),
           nullptr;
  }
  grid.tilesX = std::max(1, int(tilesX));
  grid.tilesZ = std::max(1, int(tilesZ));
  // Bits the tile number does not need go to polygons: 5 x 3 tiles need 4 bits, leaving 18, or
  // 262144 polygons a tile; the full 4096 tiles leave 1024.
  const int tileBits = NextPow2Bits(unsigned(grid.tilesX * grid.tilesZ));
  grid.maxPolysPerTile = 1 << (kIdBits - tileBits);

  auto data = std::make_shared<MeshData>();
  data->agentHeight = s.agentHeight;
  data->agentRadius = s.agentRadius;
  data->agentMaxClimb = s.agentMaxClimb;
  data->mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  // Same origin and tile size as BuildTile uses for its bounds; if they differed, points would be
  // looked up in the wrong tile.
  rcVcopy(params.orig, soup.bmin);
  params.tileWidth = grid.tileWorld;
  params.tileHeight = grid.tileWorld;
  params.maxTiles = grid.tilesX * grid.tilesZ;
  params.maxPolys = grid.maxPolysPerTile;
  if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) return *error = "nav build: Detour mesh init failed", nullptr;

  const std::vector<TileInput> inputs = Bucket(soup, geometry, grid);
  // Tiles are independent: bake them on a few threads, each with its own Recast context,
  // then hand them to Detour in grid order so the mesh is the same however many ran.
  const int count = grid.tilesX * grid.tilesZ;
  // Sized up front and not resized while workers run, so they can write without a lock, each to
  // the slot of the tile index it drew from next.
  std::vector<TileData> built(static_cast<std::size_t>(count));
  std::vector<std::string> errors(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    Context tileCtx;
    for (int i = next++; i < count && !failed; i = next++) {
      // Undoes the row order Bucket uses: with 3 tiles across, index 7 is tx 1, tz 2.
      const int tx = i % grid.tilesX, tz = i / grid.tilesX;
      if (!BuildTile(tileCtx, soup, geometry, s, grid, tx, tz, inputs[std::size_t(i)], &built[std::size_t(i)],
                     &errors[std::size_t(i)])) {
        failed = true;
      }
    }
  };
  if (threads <= 0) threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  threads = std::min(threads, count);
  std::vector<std::thread> pool;
  // The calling thread works too, so the pool holds one thread fewer. The joins have to come
  // before built and errors are read.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  int polys = 0;
  for (int i = 0; i < count; ++i) {
    TileData& tile = built[std::size_t(i)];
    if (failed || !tile.data) continue;
    // On success the mesh owns the bytes; when the tile is refused they stay ours, so data keeps
    // its pointer for the dtFree below.
    if (dtStatusFailed(data->mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      *error = Cat("nav build: Detour refused tile (", i % grid.tilesX, ", ", i / grid.tilesX, ")");
      failed = true;
      continue;
    }
    tile.data = nullptr;  // the mesh owns it now
    polys += tile.polys;
  }
  if (failed) {
    // Tiles already handed over have a null data, which dtFree ignores; their bytes go when the
    // mesh is freed. The first message in grid order is returned, and a refused tile has already
    // set *error.
    for (TileData& tile : built) dtFree(tile.data);
    for (const std::string& e : errors) {
      if (!e.empty()) return *error = e, nullptr;
    }
    return nullptr;
  }
  if (polys == 0) {
    return *error = "nav build: nothing is walkable for this agent (too narrow, too low or too steep)", nullptr;
  }
  data->Finish();
  return data;
}

}  // namespace ks::nav_detail

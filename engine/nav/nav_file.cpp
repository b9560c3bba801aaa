// The baked mesh file. Little-endian throughout (every platform we ship on is):
//   "KSNAVMSH"  u32 format version  u32 Detour tile version  u64 payload size  u32 CRC-32 of payload
//   payload: f32 origin[3], f32 tile width, f32 tile depth, i32 max tiles, i32 max polygons per tile,
//            f32 agent height, f32 agent radius, f32 agent max climb, u32 tile count,
//            then per tile: u32 byte count, the Detour tile data.
// The reader trusts nothing: Detour follows the counts and indices inside tile data blindly,
// so each tile is checked (ValidateTileData) before Detour is given it.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/nav/nav_detail.h"

namespace ks::nav_detail {

static_assert(std::endian::native == std::endian::little, "the baked mesh file is little-endian");

namespace {

constexpr char kMagic[8] = {'K', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// 2: every polygon carries its navigation area and the matching flag bit (nav_area.h). A
// version 1 file has neither (every polygon Road by accident of the old flag), so it is
// refused rather than read as a mesh without pavements or parks.
constexpr std::uint32_t kFormatVersion = 2;
constexpr std::size_t kPreambleSize = 8 + 4 + 4 + 8 + 4;
// A city mesh is a few MiB; this only stops a damaged size field from asking for gigabytes.
constexpr std::uint64_t kMaxPayload = std::uint64_t(1) << 30;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

class Writer {
public:
  std::vector<std::uint8_t> bytes;
  template <class T> void Put(T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void PutBytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
  }
};

class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> b) : bytes_(b) {}
  template <class T> bool Get(T* v) {
    if (bytes_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(v, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool Take(std::size_t n, std::span<const std::uint8_t>* out) {
    if (bytes_.size() - pos_ < n) return false;
    *out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - pos_; }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

bool FiniteAll(const float* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Every vertex inside the tile's bounds, give or take a generous margin (detail heights
// may stray a little above or below).
bool WithinBounds(const dtMeshHeader& h, const float* v, std::size_t count) {
  float lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const float margin = 10.0f + (h.bmax[k] - h.bmin[k]);
    lo[k] = h.bmin[k] - margin;
    hi[k] = h.bmax[k] + margin;
  }
  for (std::size_t i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float c = v[i * 3 + std::size_t(k)];
      if (!(c >= lo[k] && c <= hi[k])) return false;  // also false for NaN
    }
  }
  return true;
}

}  // namespace

std::string ValidateTileData(std::span<const std::uint8_t> tile, int maxPolys) {
  if (tile.size() < sizeof(dtMeshHeader)) return Cat("tile of ", tile.size(), " bytes is smaller than its header");
  if (reinterpret_cast<std::uintptr_t>(tile.data()) % alignof(dtMeshHeader) != 0) return "tile data is misaligned";
  const auto* h = reinterpret_cast<const dtMeshHeader*>(tile.data());
  if (h->magic != DT_NAVMESH_MAGIC) return "tile magic is wrong";
  if (h->version != DT_NAVMESH_VERSION) return Cat("tile version ", h->version, " is not ", DT_NAVMESH_VERSION);
  // Bounds on every count keep the size arithmetic below far from overflow.
  constexpr int kMaxCount = 1 << 24;
  const int counts[] = {h->polyCount, h->vertCount, h->maxLinkCount, h->detailMeshCount, h->detailVertCount,
                        h->detailTriCount, h->bvNodeCount, h->offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > kMaxCount) return Cat("tile has a count of ", c);
  if (h->polyCount < 1 || h->polyCount > maxPolys) return Cat("tile has ", h->polyCount, " polygons (limit ", maxPolys, ")");
  if (h->maxLinkCount < 1) return "tile has no room for links";  // Detour writes links[maxLinkCount - 1]
  if (h->offMeshConCount != 0) return "tile has off-mesh connections, which this engine never bakes";
  if (h->offMeshBase != h->polyCount) return "tile's off-mesh base is not its polygon count";
  if (h->detailMeshCount != h->polyCount) return "tile's detail mesh count is not its polygon count";
  if (h->bvNodeCount > 2 * h->polyCount) return "tile has more bounding-volume nodes than polygons allow";
  if (h->layer < 0) return "tile layer is negative";
  if (!FiniteAll(h->bmin, 3) || !FiniteAll(h->bmax, 3) || !std::isfinite(h->bvQuantFactor) || h->bvQuantFactor <= 0 ||
      !std::isfinite(h->walkableHeight) || !std::isfinite(h->walkableRadius) || !std::isfinite(h->walkableClimb)) {
    return "tile header has a non-finite or invalid value";
  }

  // The same layout Detour derives when it adds the tile.
  const std::size_t headerSize = Align4(sizeof(dtMeshHeader));
  const std::size_t vertsSize = Align4(sizeof(float) * 3 * std::size_t(h->vertCount));
  const std::size_t polysSize = Align4(sizeof(dtPoly) * std::size_t(h->polyCount));
  const std::size_t linksSize = Align4(sizeof(dtLink) * std::size_t(h->maxLinkCount));
  const std::size_t detailMeshesSize = Align4(sizeof(dtPolyDetail) * std::size_t(h->detailMeshCount));
  const std::size_t detailVertsSize = Align4(sizeof(float) * 3 * std::size_t(h->detailVertCount));
  const std::size_t detailTrisSize = Align4(4 * std::size_t(h->detailTriCount));
  const std::size_t bvSize = Align4(sizeof(dtBVNode) * std::size_t(h->bvNodeCount));
  const std::size_t offMeshSize = Align4(sizeof(dtOffMeshConnection) * std::size_t(h->offMeshConCount));
  const std::size_t total = headerSize + vertsSize + polysSize + linksSize + detailMeshesSize + detailVertsSize +
                            detailTrisSize + bvSize + offMeshSize;
  if (total != tile.size()) return Cat("tile counts need ", total, " bytes but the tile has ", tile.size());

  const std::uint8_t* d = tile.data() + headerSize;
  const auto* verts = reinterpret_cast<const float*>(d);
  d += vertsSize;
  const auto* polys = reinterpret_cast<const dtPoly*>(d);
  d += polysSize + linksSize;
  const auto* details = reinterpret_cast<const dtPolyDetail*>(d);
  d += detailMeshesSize;
  const auto* detailVerts = reinterpret_cast<const float*>(d);
  d += detailVertsSize;
  const std::uint8_t* detailTris = d;
  d += detailTrisSize;
  const auto* bv = reinterpret_cast<const dtBVNode*>(d);

  // Coordinates far outside the tile's bounds would overflow Detour's distance arithmetic
  // into NaN, and a NaN distance leaves its nearest-edge search with no edge at all.
  for (int k = 0; k < 3; ++k) {
    if (!(h->bmin[k] <= h->bmax[k]) || std::abs(h->bmin[k]) > kMaxCoordinate || std::abs(h->bmax[k]) > kMaxCoordinate) {
      return "tile bounds are invalid";
    }
  }
  if (!WithinBounds(*h, verts, std::size_t(h->vertCount))) return "tile has a vertex outside its bounds";
  if (!WithinBounds(*h, detailVerts, std::size_t(h->detailVertCount))) return "tile has a detail vertex outside its bounds";
  for (int i = 0; i < h->polyCount; ++i) {
    const dtPoly& p = polys[i];
    if (p.getType() != DT_POLYTYPE_GROUND) return Cat("polygon ", i, " is not a ground polygon");
    if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return Cat("polygon ", i, " has ", int(p.vertCount), " vertices");
    // An area beyond the known ones would index past a filter's costs.
    if (!ValidNavArea(p.getArea())) {
      return Cat("polygon ", i, " has area ", int(p.getArea()), "; the areas are ", NavAreaList());
    }
    if (p.flags != AreaFlags(p.getArea())) {
      return Cat("polygon ", i, " of area ", NavAreaName(p.getArea()), " has flags ", p.flags, ", not its area's bit");
    }
    for (int k = 0; k < p.vertCount; ++k) {
      if (p.verts[k] >= h->vertCount) return Cat("polygon ", i, " uses vertex ", p.verts[k], " of ", h->vertCount);
      const unsigned short n = p.neis[k];
      if (n & DT_EXT_LINK) {
        if ((n & ~DT_EXT_LINK) > 7) return Cat("polygon ", i, " has a portal to side ", n & ~DT_EXT_LINK);
      } else if (n > h->polyCount) {
        return Cat("polygon ", i, " has neighbour ", n, " of ", h->polyCount);
      }
    }
    const dtPolyDetail& pd = details[i];
    if (std::size_t(pd.vertBase) + pd.vertCount > std::size_t(h->detailVertCount) ||
        std::size_t(pd.triBase) + pd.triCount > std::size_t(h->detailTriCount)) {
      return Cat("polygon ", i, "'s detail mesh is out of range");
    }
    // Detour's nearest-point search walks the detail edges flagged as polygon boundary and
    // dereferences the best one unchecked: a polygon must have at least one.
    bool boundary = false;
    for (unsigned t = 0; t < pd.triCount; ++t) {
      const std::uint8_t* tri = detailTris + (std::size_t(pd.triBase) + t) * 4;
      for (int k = 0; k < 3; ++k) {
        if (tri[k] >= p.vertCount + pd.vertCount) return Cat("polygon ", i, "'s detail triangle ", t, " is out of range");
        boundary = boundary || ((tri[3] >> (k * 2)) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      }
    }
    if (!boundary) return Cat("polygon ", i, "'s detail mesh has no boundary edge");
  }
  for (int i = 0; i < h->bvNodeCount; ++i) {
    const int idx = bv[i].i;
    if (idx >= h->polyCount || idx < -h->bvNodeCount) return Cat("bounding-volume node ", i, " is out of range");
  }
  return {};
}

std::vector<std::uint8_t> WriteMeshFile(const MeshData& data) {
  const dtNavMesh* mesh = data.mesh;
  const dtNavMeshParams* params = mesh->getParams();
  std::vector<const dtMeshTile*> tiles;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh->getTile(i);
    if (t && t->header && t->dataSize > 0) tiles.push_back(t);
  }
  Writer payload;
  for (int k = 0; k < 3; ++k) payload.Put<float>(params->orig[k]);
  payload.Put<float>(params->tileWidth);
  payload.Put<float>(params->tileHeight);
  payload.Put<std::int32_t>(params->maxTiles);
  payload.Put<std::int32_t>(params->maxPolys);
  payload.Put<float>(data.agentHeight);
  payload.Put<float>(data.agentRadius);
  payload.Put<float>(data.agentMaxClimb);
  payload.Put<std::uint32_t>(std::uint32_t(tiles.size()));
  for (const dtMeshTile* t : tiles) {
    payload.Put<std::uint32_t>(std::uint32_t(t->dataSize));
    payload.PutBytes(t->data, std::size_t(t->dataSize));
  }
  Writer file;
  file.PutBytes(kMagic, sizeof kMagic);
  file.Put<std::uint32_t>(kFormatVersion);
  file.Put<std::uint32_t>(std::uint32_t(DT_NAVMESH_VERSION));
  file.Put<std::uint64_t>(payload.bytes.size());
  file.Put<std::uint32_t>(Crc32(payload.bytes));
  file.bytes.insert(file.bytes.end(), payload.bytes.begin(), payload.bytes.end());
  return std::move(file.bytes);
}

std::shared_ptr<MeshData> ReadMeshFile(std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [error](const std::string& why) -> std::shared_ptr<MeshData> {
    if (error) *error = why;
    return nullptr;
  };
  if (bytes.size() < kPreambleSize) return fail(Cat("truncated: ", bytes.size(), " bytes, not even a header"));
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("not a baked navigation mesh (bad magic)");
  Reader pre(bytes.subspan(sizeof kMagic));
  std::uint32_t format = 0, detour = 0, crc = 0;
  std::uint64_t size = 0;
  pre.Get(&format), pre.Get(&detour), pre.Get(&size), pre.Get(&crc);
  if (format == 1) {
    return fail(Cat("format version 1 was baked before navigation areas; this build reads version ", kFormatVersion,
                    "; rebake it"));
  }
  if (format != kFormatVersion) return fail(Cat("format version ", format, " is not ", kFormatVersion, "; rebake it"));
  if (detour != std::uint32_t(DT_NAVMESH_VERSION)) {
    return fail(Cat("baked for Detour tile version ", detour, ", this build reads ", DT_NAVMESH_VERSION, "; rebake it"));
  }
  const std::uint64_t have = bytes.size() - kPreambleSize;
  if (size > kMaxPayload || size != have) return fail(Cat("truncated or padded: header says ", size, " bytes, file has ", have));
  const auto payload = bytes.subspan(kPreambleSize);
  if (Crc32(payload) != crc) return fail("checksum mismatch: the file is damaged");

  Reader r(payload);
  dtNavMeshParams params{};
  auto data = std::make_shared<MeshData>();
  std::int32_t maxTiles = 0, maxPolys = 0;
  std::uint32_t tileCount = 0;
  bool ok = r.Get(&params.orig[0]) && r.Get(&params.orig[1]) && r.Get(&params.orig[2]) && r.Get(&params.tileWidth) &&
            r.Get(&params.tileHeight) && r.Get(&maxTiles) && r.Get(&maxPolys) && r.Get(&data->agentHeight) &&
            r.Get(&data->agentRadius) && r.Get(&data->agentMaxClimb) && r.Get(&tileCount);
  if (!ok) return fail("truncated mesh parameters");
  params.maxTiles = maxTiles;
  params.maxPolys = maxPolys;
  const bool originOk = std::abs(params.orig[0]) <= kMaxCoordinate && std::abs(params.orig[1]) <= kMaxCoordinate &&
                        std::abs(params.orig[2]) <= kMaxCoordinate;  // also false for NaN
  if (!originOk || !(params.tileWidth >= 0.01f && params.tileWidth <= kMaxCoordinate) ||
      !(params.tileHeight >= 0.01f && params.tileHeight <= kMaxCoordinate)) {
    return fail("mesh origin or tile size is invalid");
  }
  // The baker never makes more than 4096 tiles; a larger limit would only make Detour
  // allocate a huge tile table.
  if (maxTiles < 1 || maxTiles > (1 << 12) || maxPolys < 1 || maxPolys > (1 << 22) ||
      std::bit_width(std::uint32_t(maxTiles - 1)) + std::bit_width(std::uint32_t(maxPolys - 1)) > 22) {
    return fail(Cat("mesh limits are invalid: ", maxTiles, " tiles of ", maxPolys, " polygons"));
  }
  if (tileCount > std::uint32_t(maxTiles)) return fail(Cat("file holds ", tileCount, " tiles, over its limit of ", maxTiles));
  if (!(data->agentHeight > 0) || !std::isfinite(data->agentHeight) || !(data->agentRadius >= 0) ||
      !std::isfinite(data->agentRadius) || !(data->agentMaxClimb >= 0) || !std::isfinite(data->agentMaxClimb)) {
    return fail("agent dimensions are invalid");
  }
  data->mesh = dtAllocNavMesh();
  if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) return fail("Detour refused the mesh parameters");
  for (std::uint32_t i = 0; i < tileCount; ++i) {
    std::uint32_t n = 0;
    std::span<const std::uint8_t> tile;
    if (!r.Get(&n) || !r.Take(n, &tile)) return fail(Cat("tile ", i, " is truncated"));
    // Detour reads the tile in place: give it its own aligned block (dtAlloc is malloc).
    auto* copy = static_cast<unsigned char*>(dtAlloc(std::max<std::size_t>(n, 1), DT_ALLOC_PERM));
    if (!copy) return fail(Cat("out of memory for tile ", i));
    std::memcpy(copy, tile.data(), n);
    if (std::string why = ValidateTileData({copy, n}, maxPolys); !why.empty()) {
      dtFree(copy);
      return fail(Cat("tile ", i, ": ", why));
    }
    if (dtStatusFailed(data->mesh->addTile(copy, int(n), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(copy);
      return fail(Cat("tile ", i, " was refused by Detour (duplicate position?)"));
    }
  }
  if (r.Left() != 0) return fail(Cat(r.Left(), " stray bytes after the last tile"));
  if (data->TileCount() == 0) return fail("the mesh has no tiles");
  data->Finish();
  return data;
}

}  // namespace ks::nav_detail

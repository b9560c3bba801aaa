/*
 * Wraps baked mesh data and a Detour query object, and answers path and nearest-point questions on
 * them. Build and Deserialize each obtain the mesh data first and pass it to the private
 * constructor, which sets up the query; Save and Load add file handling around Serialize and
 * Deserialize. The CalculatePath overloads all end in one search function that works in buffers
 * kept in Impl. Path queries are const for the caller yet write to those buffers, so two must not
 * run on one NavMesh at once.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMeshQuery.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/nav/nav_detail.h"

namespace ks {

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
using nav_detail::SanePoint;

struct QueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

}  // namespace

// The query keeps a raw pointer to data's mesh. Members are destroyed in reverse order, so
// declaring data first means the query is freed before the mesh can go.
struct NavMesh::Impl {
  std::shared_ptr<nav_detail::MeshData> data;
  std::unique_ptr<dtNavMeshQuery, QueryFree> query;
  dtQueryFilter all;     // every area at cost 1: Detour's default filter
  dtQueryFilter custom;  // set from a NavAreaFilter for one query
  Vec3 extents{2, 4, 2};
  int polygons = 0;
  // Reused between queries; a path query allocates nothing once these have grown.
  std::vector<dtPolyRef> path;
  std::vector<float> straight;

  bool FindPath(Vec3 from, Vec3 to, const dtQueryFilter& filter, Path* out);
  bool Snap(const Vec3& p, const Vec3& halfExtents, const dtQueryFilter& filter, dtPolyRef* ref, Vec3* onMesh) const {
    *ref = 0;
    if (!SanePoint(p)) return false;
    const Vec3 e = data->ClampExtents(halfExtents);
    float pt[3] = {p.x, p.y, p.z}, ext[3] = {e.x, e.y, e.z}, nearest[3];
    // Detour reports success with a zero ref when the box holds no polygon the filter accepts, so
    // both are tested.
    if (dtStatusFailed(query->findNearestPoly(pt, ext, &filter, ref, nearest)) || *ref == 0) return false;
    *onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
  }
};

NavMesh::NavMesh(std::shared_ptr<nav_detail::MeshData> data) : impl_(std::make_unique<Impl>()) {
  impl_->data = std::move(data);
  impl_->polygons = impl_->data->PolygonCount();
  impl_->query.reset(dtAllocNavMeshQuery());
  // Enough search nodes to visit every polygon, so a long path is never cut short for lack
  // of nodes (Detour's node index is 16 bits).
  const int nodes = std::clamp(impl_->polygons + 1, 2048, 65535);
  // 300 polygons give 2048 nodes, 5000 give 5001. If the setup fails the object still exists but
  // has a null query, and then FindPath and SamplePosition return false.
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->data->mesh, nodes))) {
    Log::Error("nav: could not set up the path query");
    impl_->query.reset();
  }
  impl_->path.resize(std::size_t(std::min(impl_->polygons, 65535) + 1));
  // An agent of radius 1.5 and height 3 gives (3, 6, 3); small agents keep the floor of (2, 4, 2).
  impl_->extents = {std::max(2.0f, 2 * impl_->data->agentRadius), std::max(4.0f, 2 * impl_->data->agentHeight),
                    std::max(2.0f, 2 * impl_->data->agentRadius)};
}

// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
NavMesh::~NavMesh() = default;

const std::shared_ptr<nav_detail::MeshData>& NavMesh::Data() const { return impl_->data; }

std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                        std::string* error, int threads) {
  auto data = nav_detail::BuildMeshData(geometry, settings, error, threads);
  if (!data) return nullptr;
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(data)));
}

std::vector<std::uint8_t> NavMesh::Serialize() const { return nav_detail::WriteMeshFile(*impl_->data); }

std::unique_ptr<NavMesh> NavMesh::Deserialize(std::span<const std::uint8_t> bytes, std::string* error) {
  auto data = nav_detail::ReadMeshFile(bytes, error);
  if (!data) return nullptr;
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(data)));
}

bool NavMesh::Save(const std::filesystem::path& file, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = Cat(file.string(), ": ", why);
    return false;
  };
  const std::vector<std::uint8_t> bytes = Serialize();
  // The temporary file sits next to the target, city.nav.tmp for city.nav, so the rename stays
  // within one directory.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot open for writing");
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the stream is therefore
    // tested afterwards.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(tmp, ignored);
      return fail("write failed");
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fail("cannot replace the file");
  }
  return true;
}

std::unique_ptr<NavMesh> NavMesh::Load(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<NavMesh> {
    if (error) *error = Cat(file.string(), ": ", why);
    return nullptr;
  };
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read the file (" + ec.message() + ")");
  // The limit is 1 GiB, tested before the buffer is allocated.
  if (size > (std::uintmax_t(1) << 30)) return fail(Cat("is ", size, " bytes, too large for a navigation mesh"));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    return fail("cannot read the file");
  }
  // Deserialize gets a local string because the caller's error may be null and the message still
  // needs the file name in front.
  std::string why;
  auto mesh = Deserialize(bytes, &why);
  if (!mesh) return fail(why);
  return mesh;
}

float NavMesh::Path::Length() const {
  float sum = 0;
  // Starting at 1 gives 0 for no corners or just one; (0,0,0), (3,0,0), (3,0,4) sum to 3 + 4 = 7.
  for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

NavMesh::Path NavMesh::CalculatePath(Vec3 from, Vec3 to) const {
  Path path;
  CalculatePath(from, to, &path);
  return path;
}

NavMesh::Path NavMesh::CalculatePath(Vec3 from, Vec3 to, const NavAreaFilter& filter) const {
  Path path;
  CalculatePath(from, to, filter, &path);
  return path;
}

bool NavMesh::CalculatePath(Vec3 from, Vec3 to, Path* out) const { return impl_->FindPath(from, to, impl_->all, out); }

bool NavMesh::CalculatePath(Vec3 from, Vec3 to, const NavAreaFilter& filter, Path* out) const {
  // out is reset before the refusal is returned, so a caller that reuses it does not go on with
  // its previous path.
  if (std::string why = ValidateNavAreaFilter(filter); !why.empty()) {
    out->found = out->complete = false;
    out->corners.clear();
    Log::Warning("nav: path not searched: ", why);
    return false;
  }
  Impl& m = *impl_;
  // custom is shared by successive calls, so the flags and the cost of each area are all set anew
  // and nothing carries over from the previous filter.
  m.custom.setIncludeFlags(static_cast<unsigned short>(filter.areaMask));
  m.custom.setExcludeFlags(0);
  for (int a = 0; a < kNavAreaCount; ++a) m.custom.setAreaCost(a, filter.costs[std::size_t(a)]);
  return m.FindPath(from, to, m.custom, out);
}

// Snaps both ends, asks Detour for the corridor of polygons between them, then pulls that corridor
// tight into corners. out is cleared first and found is set last, so each early return leaves
// found false and no corners.
bool NavMesh::Impl::FindPath(Vec3 from, Vec3 to, const dtQueryFilter& filter, Path* out) {
  Impl& m = *this;
  out->found = false;
  out->complete = false;
  out->corners.clear();
  if (!m.query || !SanePoint(from) || !SanePoint(to)) return false;
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  if (!m.Snap(from, m.extents, filter, &startRef, &start) || !m.Snap(to, m.extents, filter, &endRef, &end)) return false;

  int count = 0;
  const dtStatus status = m.query->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end), &filter, m.path.data(), &count,
                                            int(m.path.size()));
  if (dtStatusFailed(status) || count == 0) return false;
  // When the end polygon cannot be reached, findPath still succeeds with a corridor leading
  // towards it, so the last polygon decides and not the status.
  bool complete = m.path[std::size_t(count) - 1] == endRef;
  if (!complete) {
    // The target is out of reach: lead to the point of the last polygon nearest to it.
    float nearest[3];
    if (dtStatusFailed(m.query->closestPointOnPoly(m.path[std::size_t(count) - 1], glm::value_ptr(end), nearest, nullptr))) return false;
    end = {nearest[0], nearest[1], nearest[2]};
  }
  // A straight path has at most one point per portal, plus its two ends.
  m.straight.resize((std::size_t(count) + 2) * 3);
  // For example, three polygons are joined by two portals and need at most four points; the buffer
  // has room for five, 15 floats.
  int corners = 0;
  const dtStatus s = m.query->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), m.path.data(), count, m.straight.data(), nullptr,
                                               nullptr, &corners, count + 2);
  if (dtStatusFailed(s) || corners == 0) return false;
  if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) complete = false;
  out->corners.reserve(std::size_t(corners));
  for (int i = 0; i < corners; ++i) {
    const float* c = &m.straight[std::size_t(i) * 3];
    out->corners.emplace_back(c[0], c[1], c[2]);
  }
  out->found = true;
  out->complete = complete;
  return true;
}

bool NavMesh::SamplePosition(Vec3 p, float maxDistance, Vec3* out) const { return SamplePosition(p, maxDistance, out, nullptr); }

bool NavMesh::SamplePosition(Vec3 p, float maxDistance, Vec3* out, NavArea* area) const {
  if (!impl_->query || !SanePoint(p) || !std::isfinite(maxDistance) || maxDistance <= 0) return false;
  dtPolyRef ref = 0;
  Vec3 nearest;
  if (!impl_->Snap(p, Vec3(maxDistance), impl_->all, &ref, &nearest)) return false;
  // Snap searches a box, whose corners reach past the sphere: with maxDistance 2, a point offset
  // by (1.5, 0, 1.5) is about 2.12 away and is refused.
  if (glm::distance(p, nearest) > maxDistance) return false;
  // area and out are written only once nothing can fail any more, so on false both keep their old
  // values.
  unsigned char a = 0;
  if (area && dtStatusFailed(impl_->data->mesh->getPolyArea(ref, &a))) return false;
  if (area) *area = NavArea(a);  // the bake and the file check give known areas only
  if (out) *out = nearest;
  return true;
}

void NavMesh::SetQueryExtents(Vec3 halfExtents) {
  if (!Finite(halfExtents) || halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) {
    Log::Warning("nav: query extents (", halfExtents.x, ", ", halfExtents.y, ", ", halfExtents.z,
                 ") must be positive; kept the old ones");
    return;
  }
  // Stored as given; Snap clamps it at each use. SamplePosition does not read it, as it brings its
  // own distance.
  impl_->extents = halfExtents;
}

Vec3 NavMesh::QueryExtents() const { return impl_->extents; }
float NavMesh::AgentRadius() const { return impl_->data->agentRadius; }
float NavMesh::AgentHeight() const { return impl_->data->agentHeight; }
float NavMesh::AgentMaxClimb() const { return impl_->data->agentMaxClimb; }
int NavMesh::TileCount() const { return impl_->data->TileCount(); }
int NavMesh::PolygonCount() const { return impl_->polygons; }

}  // namespace ks

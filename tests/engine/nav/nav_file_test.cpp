// The baked file: a round trip keeps every path; a damaged file is refused, never trusted.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <fstream>
#include <random>

#include "engine/nav/nav_detail.h"
#include "engine/nav/nav_mesh.h"
#include "tests/engine/nav/nav_test_world.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and a newly baked mesh, so files and damage from one test can't
// affect another.
class NavFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder carries the running test's name, which keeps tests apart even when they run at
    // the same time in separate processes.
    dir_ = fs::path(KS_BINARY_DIR) / "nav_file_test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run left, since an old file could otherwise satisfy or spoil a check
    // on what exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    mesh_ = NavMesh::Build(navtest::ObstacleCourse(), NavBuildSettings{}, &error);
    ASSERT_NE(mesh_, nullptr) << error;
  }
  // Binary mode keeps the bytes as they are, without newline translation. The stream closes when
  // the function returns, so a Load that follows sees the whole file; an empty vector gives a file
  // of length 0.
  void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  fs::path dir_;
  std::unique_ptr<NavMesh> mesh_;
};

TEST_F(NavFileTest, SaveAndLoadGiveTheSamePaths) {
  const fs::path file = dir_ / "course.navmesh";
  std::string error;
  ASSERT_TRUE(mesh_->Save(file, &error)) << error;
  // After a successful save no temporary file may remain beside the real one.
  EXPECT_FALSE(fs::exists(dir_ / "course.navmesh.tmp"));
  auto loaded = NavMesh::Load(file, &error);
  ASSERT_NE(loaded, nullptr) << error;
  EXPECT_EQ(loaded->TileCount(), mesh_->TileCount());
  EXPECT_EQ(loaded->PolygonCount(), mesh_->PolygonCount());
  EXPECT_FLOAT_EQ(loaded->AgentRadius(), mesh_->AgentRadius());
  // One way round the obstacle, one long diagonal and one partial path to the island, so found and
  // complete are compared in more than one combination.
  const std::pair<Vec3, Vec3> queries[] = {
      {{-15, 0, 1}, {15, 0, -1}}, {{-18, 0, -18}, {18, 0, 18}}, {{-15, 0, 0}, navtest::kIslandCenter}};
  for (const auto& [from, to] : queries) {
    const NavMesh::Path a = mesh_->CalculatePath(from, to), b = loaded->CalculatePath(from, to);
    EXPECT_EQ(a.found, b.found);
    EXPECT_EQ(a.complete, b.complete);
    // Compared exactly, without tolerance: the same tile data must give the same corners to the
    // last bit.
    EXPECT_EQ(a.corners, b.corners);
  }
  // Saving again over the file replaces it.
  ASSERT_TRUE(loaded->Save(file, &error)) << error;
  auto again = NavMesh::Load(file, &error);
  ASSERT_NE(again, nullptr) << error;
  // This mesh has been through two saves and two loads, so any value that changed on the way would
  // show as a differing byte.
  EXPECT_EQ(again->Serialize(), mesh_->Serialize());
}

TEST_F(NavFileTest, SaveToAnUnwritablePlaceFails) {
  std::string error;
  // None of the parent folders exist, and Save must report that instead of creating them.
  EXPECT_FALSE(mesh_->Save(dir_ / "no" / "such" / "folder" / "x.navmesh", &error));
  EXPECT_NE(error.find("x.navmesh"), std::string::npos) << error;
}

// damage takes its bytes by value, so it edits a private copy. mentions is a piece of text the
// error must contain, which ties each case to the check meant to catch it and not to some other
// failure.
struct CorruptCase {
  const char* name;
  std::vector<std::uint8_t> (*damage)(std::vector<std::uint8_t>);
  const char* mentions;
};

// Offsets in the file: magic 0..7, format version 8..11, Detour version 12..15, payload
// size 16..23, checksum 24..27, payload from 28.
TEST_F(NavFileTest, DamagedFilesAreRefusedWithAReason) {
  // Each lambda uses the comma operator to edit the bytes and then return them. The length must
  // fit exactly: one byte less is "truncated", one more is "padded". Byte 23 is the top byte of
  // the payload size, so 0x7f there claims about 9 * 10^18 bytes. The flipped byte changes neither
  // length nor header, so only the checksum can notice it.
  const CorruptCase cases[] = {
      {"empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }, "truncated"},
      {"header only", [](std::vector<std::uint8_t> b) { return b.resize(28), b; }, "truncated"},
      {"cut in half", [](std::vector<std::uint8_t> b) { return b.resize(b.size() / 2), b; }, "truncated"},
      {"one byte short", [](std::vector<std::uint8_t> b) { return b.pop_back(), b; }, "truncated"},
      {"trailing bytes", [](std::vector<std::uint8_t> b) { return b.push_back(0), b; }, "padded"},
      {"bad magic", [](std::vector<std::uint8_t> b) { return b[0] = 'X', b; }, "magic"},
      {"format version", [](std::vector<std::uint8_t> b) { return b[8] = 99, b; }, "format version"},
      {"Detour version", [](std::vector<std::uint8_t> b) { return b[12] = 99, b; }, "Detour tile version"},
      {"huge payload size", [](std::vector<std::uint8_t> b) { return b[23] = 0x7f, b; }, "truncated"},
      {"flipped payload byte", [](std::vector<std::uint8_t> b) { return b[b.size() / 2] ^= 0x10, b; }, "checksum"},
      {"random bytes",
       [](std::vector<std::uint8_t> b) {
         // A fixed seed gives the same bytes on every run. The magic is overwritten too, and the
         // expected message shows it is checked ahead of the other fields.
         std::mt19937 rng(7);
         for (auto& x : b) x = std::uint8_t(rng());
         return b;
       },
       "magic"},
      {"random bytes after a good magic",
       [](std::vector<std::uint8_t> b) {
         std::mt19937 rng(11);
         // Starts at 8 to keep the magic intact, so the random version fields are the next thing
         // to be refused.
         for (std::size_t i = 8; i < b.size(); ++i) b[i] = std::uint8_t(rng());
         return b;
       },
       "version"},
  };
  const std::vector<std::uint8_t> good = mesh_->Serialize();
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "damaged.navmesh";
    Write(file, c.damage(good));
    // A new string per case, so a message from the previous case can't satisfy the checks below.
    std::string error;
    EXPECT_EQ(NavMesh::Load(file, &error), nullptr);
    EXPECT_NE(error.find("damaged.navmesh"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(NavMesh::Load(dir_ / "missing.navmesh", &error), nullptr);
  EXPECT_NE(error.find("missing.navmesh"), std::string::npos) << error;
}

// Past the checksum, the tile checks are what stands between a damaged (or deliberately
// made) file and Detour reading out of bounds.
class NavTileCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    data_ = nav_detail::BuildMeshData(navtest::ObstacleCourse(), NavBuildSettings{}, &error);
    ASSERT_NE(data_, nullptr) << error;
    const dtNavMesh* mesh = data_->mesh;
    // Some tile slots may be empty, without a header, and are skipped. The first tile with at
    // least three polygons is copied, because the tests damage polygons 0 and 1. The loop ends as
    // soon as tile_ is filled.
    for (int i = 0; i < mesh->getMaxTiles() && tile_.empty(); ++i) {
      const dtMeshTile* t = mesh->getTile(i);
      if (t && t->header && t->header->polyCount > 2) tile_.assign(t->data, t->data + t->dataSize);
    }
    ASSERT_FALSE(tile_.empty());
    // The polygon limit per tile comes from the mesh, and Check passes it on, so the tile is
    // judged by the limit it was built for.
    maxPolys_ = mesh->getParams()->maxPolys;
  }

public:
  // These helpers are public because the mutations call them through a reference to this base
  // class, which protected members wouldn't allow. They point into the vector, so a write changes
  // the tile, and resizing the vector makes the pointers invalid.
  dtMeshHeader* Header(std::vector<std::uint8_t>& t) { return reinterpret_cast<dtMeshHeader*>(t.data()); }
  // Where each array of a tile starts, as Detour lays them out.
  static std::size_t A4(std::size_t n) { return (n + 3) & ~std::size_t(3); }
  // Arrays start at multiples of 4: A4(13) = 16 & ~3 = 16, and A4(16) = 19 & ~3 = 16.
  float* Verts(std::vector<std::uint8_t>& t) { return reinterpret_cast<float*>(t.data() + A4(sizeof(dtMeshHeader))); }
  dtPoly* Polys(std::vector<std::uint8_t>& t) {
    // A vertex is three floats, 12 bytes. The count is read from the tile's own header, so
    // damaging it first would shift this address.
    return reinterpret_cast<dtPoly*>(reinterpret_cast<std::uint8_t*>(Verts(t)) + A4(12 * std::size_t(Header(t)->vertCount)));
  }
  std::uint8_t* DetailTris(std::vector<std::uint8_t>& t) {
    const dtMeshHeader* h = Header(t);
    // Steps over the polygons, links, detail meshes and detail vertices in turn. What follows is 4
    // bytes per triangle: three vertex indices and a byte of edge flags.
    return reinterpret_cast<std::uint8_t*>(Polys(t)) + A4(sizeof(dtPoly) * std::size_t(h->polyCount)) +
           A4(sizeof(dtLink) * std::size_t(h->maxLinkCount)) + A4(sizeof(dtPolyDetail) * std::size_t(h->detailMeshCount)) +
           A4(12 * std::size_t(h->detailVertCount));
  }

protected:
  // An empty string means the tile is accepted; otherwise it holds the reason for refusing it.
  std::string Check(const std::vector<std::uint8_t>& t) { return nav_detail::ValidateTileData(t, maxPolys_); }
  std::shared_ptr<nav_detail::MeshData> data_;
  std::vector<std::uint8_t> tile_;
  int maxPolys_ = 0;
};

TEST_F(NavTileCheckTest, RefusesInconsistentTiles) {
  // The untouched tile must pass, or the refusals below would prove nothing.
  ASSERT_EQ(Check(tile_), "");
  struct Mutation {
    const char* name;
    std::function<void(NavTileCheckTest&, std::vector<std::uint8_t>&)> apply;
  };
  // Each entry spoils one property and leaves the rest of the tile alone. Detour polygons hold at
  // most six vertices, hence seven. Neighbour 0x7ff0 lacks the top bit that marks a link to
  // another tile, so it is read as a polygon of this one, far out of range.
  const Mutation mutations[] = {
      {"polygon count one more", [](auto& f, auto& t) { f.Header(t)->polyCount++; }},
      {"negative vertex count", [](auto& f, auto& t) { f.Header(t)->vertCount = -1; }},
      {"huge link count", [](auto& f, auto& t) { f.Header(t)->maxLinkCount = 1 << 30; }},
      {"off-mesh connections", [](auto& f, auto& t) { f.Header(t)->offMeshConCount = 1; }},
      {"wrong Detour magic", [](auto& f, auto& t) { f.Header(t)->magic = 0; }},
      {"polygon vertex out of range", [](auto& f, auto& t) { f.Polys(t)[0].verts[0] = 0xfff0; }},
      {"neighbour out of range", [](auto& f, auto& t) { f.Polys(t)[1].neis[0] = 0x7ff0; }},
      {"seven vertices", [](auto& f, auto& t) { f.Polys(t)[0].vertCount = 7; }},
      {"vertex far outside the tile", [](auto& f, auto& t) { f.Verts(t)[0] = 1e30f; }},
      {"vertex not a number", [](auto& f, auto& t) { f.Verts(t)[4] = std::numeric_limits<float>::quiet_NaN(); }},
      // Detour's nearest-point search would dereference a null edge.
      {"detail mesh without boundary edges",
       [](auto& f, auto& t) {
         // The fourth byte of each triangle marks which of its edges lie on the polygon's
         // boundary; 0 in all of them leaves no boundary edge.
         for (int i = 0; i < f.Header(t)->detailTriCount; ++i) f.DetailTris(t)[i * 4 + 3] = 0;
       }},
      {"truncated tile", [](auto&, auto& t) { t.resize(t.size() - 4); }},
      {"too small for a header", [](auto&, auto& t) { t.resize(8); }},
  };
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.name);
    std::vector<std::uint8_t> t = tile_;
    m.apply(*this, t);
    // Only a refusal is required here, not a particular wording.
    EXPECT_NE(Check(t), "");
  }
}

TEST_F(NavTileCheckTest, RandomlyDamagedTilesThatPassAreSafeToQuery) {
  // Whatever the check lets through must be usable by Detour without reading out of
  // bounds (run under the sanitizer build to see a miss).
  std::mt19937 rng(3);
  int accepted = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> t = tile_;
    // Up to four bytes change per round; a position may be hit twice or receive the value it
    // already had.
    for (int k = 0; k < 4; ++k) t[rng() % t.size()] = std::uint8_t(rng());
    if (!Check(t).empty()) continue;
    ++accepted;
    dtNavMesh* mesh = dtAllocNavMesh();
    ASSERT_TRUE(dtStatusSucceed(mesh->init(data_->mesh->getParams())));
    // Allocated with dtAlloc because DT_TILE_FREE_DATA lets the mesh free the tile through
    // Detour's own allocator.
    auto* copy = static_cast<unsigned char*>(dtAlloc(int(t.size()), DT_ALLOC_PERM));
    std::memcpy(copy, t.data(), t.size());
    if (dtStatusFailed(mesh->addTile(copy, int(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      // A failed addTile doesn't take over the buffer, so it has to be freed here, apart from the
      // mesh.
      dtFree(copy);
      dtFreeNavMesh(mesh);
      continue;
    }
    auto md = std::make_shared<nav_detail::MeshData>();
    md->mesh = mesh;
    // Writing a new file gives the damaged tile a matching checksum, so Deserialize gets past that
    // and on to the tile itself.
    std::vector<std::uint8_t> file = nav_detail::WriteMeshFile(*md);
    std::string error;
    auto loaded = NavMesh::Deserialize(file, &error);
    if (!loaded) continue;
    // Seven queries across the floor, from x = -18 to 18 in steps of 6. Their results are ignored,
    // since only the memory they read matters.
    for (float x = -18; x <= 18; x += 6) loaded->CalculatePath({x, 0, -18}, {-x, 0, 18});
  }
  // Without one accepted tile the loop would never have reached a query and the test would pass
  // for nothing.
  EXPECT_GT(accepted, 0) << "damage only in vertex data should pass the check";
}

}  // namespace
}  // namespace ks

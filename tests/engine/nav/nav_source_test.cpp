// The bake description (JSON and OBJ) and the ks_navbake tool end to end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_source.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

// Wipes and recreates one directory per test under the build tree, so files left by an earlier run
// can't satisfy a check. Two tests must not share a name, since the second call would delete the
// first one's files.
fs::path TestDir(const char* name) {
  const fs::path dir = fs::path(KS_BINARY_DIR) / "nav_source_test" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps line ends exactly as given. The stream closes on return, so the text is on
// disk before a reader opens the file.
void WriteText(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Two floors joined by nothing but a box step, a wall across the first, a mesh from OBJ.
constexpr std::string_view kScene = R"({
  "settings": { "agentRadius": 0.4, "tileSize": 24 },
  "quads": [ { "center": [0, 0, 0], "size": [30, 20] },
             { "center": [40, 0, 0], "size": [20, 20], "yaw": 45 } ],
  "boxes": [ { "center": [22, 0.1, 0], "size": [16, 0.2, 4] } ],
  "obstacles": [ { "center": [0, 1.5, 0], "size": [1, 3, 16], "yaw": 0 } ],
  "meshes": [ "ramp.obj" ]
})";
// The second face counts back from the latest vertex: with four vertices read, -4, -1 and -2 mean
// 1, 4 and 3. Together with 1, 3, 2 it covers the rectangle, and both triangles are wound to face
// up (+y).
constexpr std::string_view kRampObj =
    "# a 10 x 10 floor beyond the second quad, as one quad face with slashed indices\n"
    "v 50 0 -5\nv 62 0 -5\nv 62 0 5\nv 50 0 5\n"
    "vn 0 1 0\n"
    "f 1//1 3//1 2//1\n"
    "f -4 -1 -2\n";

TEST(NavSource, ReadsEveryKindOfEntryAndBakes) {
  const fs::path dir = TestDir("reads");
  WriteText(dir / "scene.json", kScene);
  WriteText(dir / "ramp.obj", kRampObj);
  NavGeometry g;
  NavBuildSettings s;
  std::string error;
  ASSERT_TRUE(ReadNavSource(dir / "scene.json", &g, &s, &error)) << error;
  EXPECT_FLOAT_EQ(s.agentRadius, 0.4f);
  EXPECT_FLOAT_EQ(s.tileSize, 24);
  EXPECT_FLOAT_EQ(s.cellSize, NavBuildSettings{}.cellSize) << "unnamed fields keep their defaults";
  // Two quads give 2 triangles each, the box 12 (six sides of two) and the OBJ 2, so 18. The
  // obstacle adds none; it is kept in its own list.
  EXPECT_EQ(g.TriangleCount(), 2 + 2 + 12 + 2);
  ASSERT_EQ(g.obstacles.size(), 1u);
  // Obstacles are stored by half extents: size 1 x 3 x 16 becomes 0.5, 1.5, 8.
  EXPECT_EQ(g.obstacles[0].halfExtents, Vec3(0.5f, 1.5f, 8));

  auto mesh = NavMesh::Build(g, s, &error);
  ASSERT_NE(mesh, nullptr) << error;
  // The wall at x = 0 covers z -8 to 8 of a floor reaching -10 to 10, which leaves a 2 m gap at
  // each end. The box spans x 14 to 30, the turned quad about 25.9 to 54.1 and the OBJ floor 50 to
  // 62, so each piece overlaps the next.
  const NavMesh::Path path = mesh->CalculatePath({-10, 0, 0}, {58, 0, 0});
  EXPECT_TRUE(path.found);
  EXPECT_TRUE(path.complete) << "floor, box step, turned floor and OBJ floor all connect";
  // A straight path has two corners, its start and its end, so a third one proves a turn.
  EXPECT_GE(path.corners.size(), 3u) << "the wall forces a turn";
}

struct BadSource {
  const char* name;
  std::string_view json;
  const char* mentions;
};

// Each case holds one fault. The message must contain both the source name passed in and the
// case's fragment, so a refusal for another reason fails the test.
TEST(NavSource, BadDescriptionsNameTheEntryAndField) {
  const BadSource cases[] = {
      {"not JSON", "{ quads: ", "not valid JSON"},
      {"not an object", "[1, 2]", "(top)"},
      {"unknown top field", R"({"quad": []})", "unknown field \"quad\""},
      {"list expected", R"({"quads": {}})", "quads: is not a list"},
      {"unknown item field", R"({"quads": [{"center": [0,0,0], "size": [1,1], "colour": 1}]})", "quads[0]: unknown field"},
      {"missing size", R"({"obstacles": [{"center": [0,0,0]}]})", "obstacles[0]: missing field \"size\""},
      {"short vector", R"({"boxes": [{"center": [0,0], "size": [1,1,1]}]})", "boxes[0].center"},
      {"text for a number", R"({"quads": [{"center": [0,"a",0], "size": [1,1]}]})", "quads[0].center[1]"},
      {"negative size", R"({"obstacles": [{"center": [0,0,0], "size": [1,-1,1]}]})", "size must be positive"},
      {"absurd coordinate", R"({"quads": [{"center": [1e30,0,0], "size": [1,1]}]})", "finite"},
      {"unknown setting", R"({"settings": {"cellsize": 0.3}})", "settings: unknown field \"cellsize\""},
      {"bad setting", R"({"settings": {"cellSize": -1}})", "cellSize"},
      {"missing OBJ", R"({"meshes": ["nowhere.obj"]})", "meshes[0]"},
      {"OBJ name not text", R"({"meshes": [3]})", "meshes[0]"},
  };
  for (const BadSource& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh outputs for every case, so a message left by the one before can't match.
    NavGeometry g;
    NavBuildSettings s;
    std::string error;
    EXPECT_FALSE(ParseNavSourceJson(c.json, fs::path(KS_BINARY_DIR), "bad.json", &g, &s, &error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// Line numbers in messages count from 1. With three vertices read, the valid face indices are 1 to
// 3 and -3 to -1, so 4, 0 and -4 are all refused.
TEST(NavSource, BadObjLinesNameTheLine) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"v 0 0\n", "bad.obj:1"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 4\n", "bad.obj:4"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "three vertices"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 0\n", "\"0\""},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 -4\n", "\"-4\""},
  };
  for (const auto& [text, mentions] : cases) {
    SCOPED_TRACE(text);
    NavGeometry g;
    std::string error;
    EXPECT_FALSE(ParseObj(text, "bad.obj", &g, &error));
    EXPECT_NE(error.find(mentions), std::string::npos) << error;
  }
}

TEST(NavBake, TheToolWritesAMeshTheGameCanLoad) {
  const fs::path dir = TestDir("bake");
  WriteText(dir / "scene.json", kScene);
  WriteText(dir / "ramp.obj", kRampObj);
  WriteText(dir / "broken.json", R"({"quads": 3})");
  const fs::path tool = KS_NAVBAKE;
  // Tells a tool that was not built apart from one that runs and fails.
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const std::string run = tool.string() + " " + (dir / "scene.json").string() + " " + (dir / "out.navmesh").string();
  ASSERT_EQ(std::system((run + " --quiet").c_str()), 0);
  std::string error;
  auto mesh = NavMesh::Load(dir / "out.navmesh", &error);
  ASSERT_NE(mesh, nullptr) << error;
  // The same route as in the direct bake above, now on a mesh that went through the tool and a
  // file. The radius check shows that the settings travel with it.
  EXPECT_TRUE(mesh->CalculatePath({-10, 0, 0}, {58, 0, 0}).complete);
  EXPECT_FLOAT_EQ(mesh->AgentRadius(), 0.4f);

  const std::string broken = tool.string() + " " + (dir / "broken.json").string() + " " + (dir / "x.navmesh").string();
  // A non-zero status is what a calling build step would see. The redirect only hides the expected
  // message.
  EXPECT_NE(std::system((broken + " 2>/dev/null").c_str()), 0);
  // A failed bake must leave no output behind. The check means something because TestDir emptied
  // the directory first.
  EXPECT_FALSE(fs::exists(dir / "x.navmesh"));
  EXPECT_NE(std::system((tool.string() + " 2>/dev/null").c_str()), 0) << "usage";
}

}  // namespace
}  // namespace ks

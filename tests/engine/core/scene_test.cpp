// Scenes: a reader that builds templates, switching at the end of the frame, objects kept
// alive across a switch, asynchronous loads, and unknown scenes.
#include "probe.h"

namespace ks::test {
namespace {

using Lines = std::vector<std::string>;

// Checks scene loading frame by frame, with a fixture whose reader builds small templates in
// memory. The fixture registers the build list and the reader, loads Menu, runs one frame and
// clears the journal, so a test starts from a settled Menu with one read counted. Tests then
// request a load, step frames, and compare the journal, the active scene and the objects found by
// name. The two coroutines run on probes kept alive across the switch, so their journal entries
// show whether a sequence outlives the scene it was started in.
Coroutine TickEveryFrame(Probe* p) {
  for (;;) {
    p->Record("tick");
    co_await NextFrame();
  }
}

// Takes its own share of the operation, so the operation lives as long as the coroutine waits. The
// scene name is read only after the wait ends, so the entry shows which scene was active when the
// waiter resumed.
Coroutine AwaitLoad(Probe* p, std::shared_ptr<AsyncOperation> op) {
  co_await Await(op);
  p->Record("loaded " + p->engine().scenes().activeScene());
}

class SceneTest : public CoreTest {
protected:
  SceneTest() {
    // Position in this list is the build index: Menu is 0 and Level is 1, so index 7 is out of
    // range.
    engine.scenes().SetBuildList({"Menu", "Level"});
    engine.scenes().SetReader([this](const std::string& name, std::string& error) -> std::unique_ptr<SceneTemplate> {
      ++reads;
      auto t = std::make_unique<SceneTemplate>();
      if (name == "Menu") {
        t->roots.push_back(Template("Canvas"));
        t->roots.push_back(std::make_unique<Object>("Camera"));
      } else if (name == "Level") {
        // The director's fields point at another root of the same scene.
        auto director = Template("Director");
        // Director is the first root and Spawn the second, so a lookup made in Awake succeeds only
        // if both were created beforehand.
        director->AddComponent<Finder>()->LookFor = "Spawn";
        auto spawn = Template("Spawn");
        // These raw pointers aim at template objects and stay valid through the moves below, which
        // hand over ownership without relocating the objects. A loaded scene has to replace them
        // with pointers to its own copies.
        ProbeOf(director.get())->Target = spawn.get();
        ProbeOf(director.get())->Peer = ProbeOf(spawn.get());
        ProbeOf(spawn.get())->Count = 3;
        t->roots.push_back(std::move(director));
        t->roots.push_back(std::move(spawn));
      } else {
        // This text comes back through LoadNow's error argument and ends the log line of a failed
        // load.
        error = "no such scene";
        return nullptr;
      }
      return t;
    });
    std::string error;
    EXPECT_TRUE(engine.scenes().LoadNow("Menu", &error)) << error;
    // Gets Menu's first callbacks out of the way before the journal is cleared. It also brings
    // game time to 1/60 s, just short of one 0.02 s fixed step.
    Frames(1);
    journal.Clear();
  }
  int reads = 0;
};

TEST_F(SceneTest, LoadNowBuildsTheSceneFromItsTemplate) {
  EXPECT_NE(engine.Find("Canvas"), nullptr);
  EXPECT_NE(engine.Find("Camera"), nullptr);
  EXPECT_EQ(engine.scenes().activeScene(), "Menu");
  EXPECT_EQ(engine.scenes().activeBuildIndex(), 0);
  EXPECT_EQ(engine.scenes().BuildIndexOf("Level"), 1);
  EXPECT_EQ(engine.scenes().BuildIndexOf("Nowhere"), -1);
}

TEST_F(SceneTest, LoadSceneSwitchesAtTheEndOfTheFrame) {
  Probe* canvas = ProbeOf(engine.Find("Canvas"));
  canvas->hooks["Update"] = [](Probe& p) {
    p.engine().scenes().LoadScene("Level");
    EXPECT_EQ(p.engine().scenes().activeScene(), "Menu");
  };
  engine.Frame(1.0 / 60);
  // The fixture's frame and this one add up to 2/60 s, about 0.033, which holds one 0.02 s step,
  // hence the single FixedUpdate. LateUpdate and OnGUI still reach the old scene after the
  // request, and teardown comes last.
  EXPECT_EQ(journal.Of("Canvas"), (Lines{"Canvas.FixedUpdate", "Canvas.Update", "Canvas.LateUpdate", "Canvas.OnGUI",
                                          "Canvas.OnDisable", "Canvas.OnDestroy"}));
  EXPECT_EQ(journal.Of("Director"), (Lines{"Director.Awake", "Director.OnEnable"}));
  EXPECT_EQ(engine.Find("Canvas"), nullptr);
  EXPECT_EQ(engine.Find("Camera"), nullptr);
  EXPECT_EQ(engine.scenes().activeScene(), "Level");
  EXPECT_EQ(engine.scenes().activeBuildIndex(), 1);
  journal.Clear();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(journal.Only({"Start"}), (Lines{"Director.Start", "Spawn.Start"}));
}

TEST_F(SceneTest, ReferencesBetweenRootsOfASceneAreRemappedAndEveryRootExistsBeforeAwake) {
  engine.scenes().LoadScene("Level");
  Frames(1);
  Object* director = engine.Find("Director");
  Object* spawn = engine.Find("Spawn");
  ASSERT_TRUE(director && spawn);
  EXPECT_EQ(ProbeOf(director)->Target.get(), spawn);
  EXPECT_EQ(ProbeOf(director)->Peer.get(), ProbeOf(spawn));
  EXPECT_TRUE(director->GetComponent<Finder>()->found) << "Awake can find a later root of its scene";
}

TEST_F(SceneTest, EachLoadIsAFreshCopyOfOneTemplateRead) {
  engine.scenes().LoadScene("Level");
  Frames(1);
  // Changes the live copy only. If loading handed out the template's own objects, the next load
  // would show 99 instead of 3.
  ProbeOf(engine.Find("Spawn"))->Count = 99;
  engine.scenes().LoadScene("Level");
  Frames(1);
  EXPECT_EQ(ProbeOf(engine.Find("Spawn"))->Count, 3);
  EXPECT_EQ(reads, 2) << "Menu and Level, each read once";
  engine.scenes().LoadScene(0);
  Frames(1);
  EXPECT_EQ(engine.scenes().activeScene(), "Menu");
}

TEST_F(SceneTest, KeptAliveObjectsSurviveWithTheirCallsAndSequences) {
  Probe* music = Make("Music");
  Probe* track = Make("Track", music->gameObject());
  engine.DontDestroyOnLoad(track->gameObject());  // keeps its whole root
  music->InvokeRepeating("Ping", 0, 0.01f);  // shorter than a frame: once a frame
  music->StartCoroutine(TickEveryFrame(music));
  Frames(1);
  engine.scenes().LoadScene("Level");
  Frames(3);
  EXPECT_EQ(engine.Find("Music"), music->gameObject());
  EXPECT_EQ(engine.Find("Music/Track"), track->gameObject());
  EXPECT_EQ(journal.Count("Music.OnDestroy"), 0);
  EXPECT_EQ(journal.Count("Music.OnDisable"), 0);
  // One frame before the request and three from it on, with one call in each.
  EXPECT_EQ(journal.Count("Music.Ping"), 4);
  // StartCoroutine runs the body up to its first wait at once, which gives one tick before any
  // frame; the four frames add the rest.
  EXPECT_EQ(journal.Count("Music.tick"), 5);
  EXPECT_NE(engine.Find("Director"), nullptr);
}

TEST_F(SceneTest, AsyncLoadReportsProgressOverFramesAndThenIsDone) {
  Probe* loader = Make("Loader");
  // The loader has to outlive Menu, or its waiting coroutine would go with it and never record the
  // result.
  engine.DontDestroyOnLoad(loader->gameObject());
  auto op = engine.scenes().LoadSceneAsync("Level");
  loader->StartCoroutine(AwaitLoad(loader, op));
  EXPECT_EQ(op->progress, 0);
  EXPECT_FALSE(op->isDone);
  std::vector<float> progress;
  // The bound of four keeps a load that never finishes from hanging the test; the isDone check
  // after the loop reports it instead.
  for (int i = 0; i < 4 && !op->isDone; ++i) {
    engine.Frame(1.0 / 60);
    progress.push_back(op->progress);
    if (!op->isDone) {
      EXPECT_EQ(engine.scenes().activeScene(), "Menu");
    }
  }
  ASSERT_GE(progress.size(), 2u) << "an asynchronous load takes more than one frame";
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(progress.back(), 1.0f);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_GT(progress.front(), 0.0f);
  EXPECT_LT(progress.front(), 1.0f);
  EXPECT_EQ(engine.scenes().activeScene(), "Level");
  // One more frame lets the waiting coroutine resume, wherever in the previous frame the load
  // finished.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(journal.Count("Loader.loaded Level"), 1);
}

TEST_F(SceneTest, AsyncLoadWaitsWhileActivationIsHeldBack) {
  auto op = engine.scenes().LoadSceneAsync("Level");
  op->allowSceneActivation = false;
  Frames(5);
  EXPECT_FALSE(op->isDone);
  EXPECT_LT(op->progress, 1.0f);
  EXPECT_EQ(engine.scenes().activeScene(), "Menu");
  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine.scenes().activeScene(), "Level");
}

TEST_F(SceneTest, AnUnknownSceneIsLoggedAndTheCurrentOneStays) {
  engine.scenes().LoadScene("Nowhere");
  Frames(1);
  engine.scenes().LoadScene(7);
  Frames(1);
  auto op = engine.scenes().LoadSceneAsync("Nowhere");
  Frames(2);
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadNow("Nowhere", &error));
  EXPECT_EQ(error, "no such scene");
  // Three lines, because LoadScene, LoadSceneAsync and LoadNow each log the failure once.
  EXPECT_EQ(LogCount("scene 'Nowhere' cannot be loaded: no such scene"), 3);
  EXPECT_EQ(LogCount("no scene with build index 7"), 1);
  // A failed load still finishes, so isDone alone does not mean that the scene was switched;
  // progress below 1 tells the two apart.
  EXPECT_TRUE(op->isDone);
  EXPECT_LT(op->progress, 1.0f) << "nothing was loaded";
  EXPECT_EQ(engine.scenes().activeScene(), "Menu");
  EXPECT_NE(engine.Find("Canvas"), nullptr);
  EXPECT_EQ(journal.Count("Canvas.OnDestroy"), 0);
}

}  // namespace
}  // namespace ks::test

// Prefab copies: a deep copy whose references into the copied tree point at the copy and
// whose references outside it are kept, in plain, list and record fields.
#include "probe.h"

namespace ks::test {
namespace {

// Bus (Probe)
//   Body (Probe)
//     Seat
//   Wheel (inactive, Probe disabled)
class InstantiateTest : public CoreTest {
protected:
  InstantiateTest() {
    depot = engine.CreateObject("Depot");
    outsideProbe = depot->AddComponent<Probe>();
    // Depot is live, so its probe has already written Awake and OnEnable. Dropping those lines
    // lets tests read just what the copy caused. Depot's Start is still pending and shows up in
    // the first frame a test runs.
    journal.Clear();

    prefab = Template("Bus");
    Object* body = prefab->AddChild(Template("Body"));
    Object* seat = body->AddChild(std::make_unique<Object>("Seat"));
    Object* wheel = prefab->AddChild(Template("Wheel"));
    // Both switches are off on Wheel, so that a copy can be checked for each flag separately.
    wheel->SetActive(false);
    ProbeOf(wheel)->SetEnabled(false);
    prefab->SetTag("Player");
    prefab->SetLocalPosition({1, 2, 3});
    body->SetLocalEulerAngles({0, 90, 0});
    body->SetLocalScale({2, 2, 2});

    Probe* p = ProbeOf(prefab.get());
    p->Label = "bus";
    p->Count = 7;
    p->Speed = 2.5f;
    p->Gear = Mode::Fly;
    p->Target = seat;                       // inside
    p->Peer = ProbeOf(body);                // inside, a component
    p->Targets = {body, depot, prefab.get(), nullptr};  // inside, outside, the root itself, empty
    p->Home = Stop{"home", wheel, 1.5f};
    p->Route = {Stop{"a", seat, 1}, Stop{"b", depot, 2}};
    ProbeOf(body)->Target = depot;          // outside
    ProbeOf(body)->Peer = outsideProbe;     // outside, a component
    ProbeOf(body)->Label = "body";
    ProbeOf(wheel)->Label = "wheel";
  }

  Object* depot;
  Probe* outsideProbe;
  // Owned by the fixture and kept out of the world, so its probes write nothing to the journal
  // when they are added. As a member of the derived fixture it is destroyed before the engine in
  // CoreTest.
  std::unique_ptr<Object> prefab;
};

TEST_F(InstantiateTest, CopiesTheTreeAndRemapsReferencesInsideIt) {
  Object* bus = engine.Instantiate(*prefab);
  ASSERT_NE(bus, nullptr);
  Object* body = bus->Find("Body");
  Object* seat = bus->Find("Body/Seat");
  Object* wheel = bus->Find("Wheel");
  ASSERT_TRUE(body && seat && wheel);
  EXPECT_EQ(bus->name(), "Bus") << "a template keeps its name";
  EXPECT_EQ(bus->tag(), "Player");
  EXPECT_EQ(bus->localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(body->localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(body->localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(wheel->activeSelf());
  EXPECT_FALSE(ProbeOf(wheel)->enabled());
  // Depot plus the copy's Bus, Body, Seat and Wheel make 5; the template's four objects are not
  // counted.
  EXPECT_EQ(engine.objectCount(), 5u);

  Probe* p = ProbeOf(bus);
  EXPECT_NE(p, ProbeOf(prefab.get()));
  EXPECT_EQ(p->Label, "bus");
  EXPECT_EQ(p->Count, 7);
  EXPECT_EQ(p->Speed, 2.5f);
  EXPECT_EQ(p->Gear, Mode::Fly);
  EXPECT_EQ(p->Target.get(), seat);
  EXPECT_EQ(p->Peer.get(), ProbeOf(body));
  // Each entry keeps its index: Body and the root become the copies, Depot stays the same object
  // and the empty slot stays null.
  EXPECT_EQ(p->Targets, (std::vector<Ref<Object>>{body, depot, bus, nullptr}));
  EXPECT_EQ(p->Home.Name, "home");
  EXPECT_EQ(p->Home.Marker.get(), wheel);
  EXPECT_EQ(p->Home.Wait, 1.5f);
  ASSERT_EQ(p->Route.size(), 2u);
  EXPECT_EQ(p->Route[0].Marker.get(), seat);
  EXPECT_EQ(p->Route[1].Marker.get(), depot);
  EXPECT_EQ(ProbeOf(body)->Target.get(), depot);
  EXPECT_EQ(ProbeOf(body)->Peer.get(), outsideProbe);

  // The template is untouched.
  Probe* tp = ProbeOf(prefab.get());
  // Remapping must write to the copy alone, so the template's Target still leads to its own Seat.
  EXPECT_EQ(tp->Target.get(), prefab->Find("Body/Seat"));
  EXPECT_FALSE(prefab->inWorld());
  EXPECT_FALSE(prefab->activeInHierarchy());
}

TEST_F(InstantiateTest, AwakeAndEnableRunAtOnceForActivePartsOnly) {
  engine.Instantiate(*prefab);
  // Each probe gets Awake and OnEnable as a pair, parent before child, rather than all Awakes
  // first. Wheel is inactive and Seat has no probe, so neither adds a line.
  EXPECT_EQ(journal.lines(), (std::vector<std::string>{"bus.Awake", "bus.OnEnable", "body.Awake", "body.OnEnable"}));
  journal.Clear();
  Frames(1);
  // Depot.Start comes first because its probe was made before the copy and no frame had run until
  // now.
  EXPECT_EQ(journal.Only({"Start"}), (std::vector<std::string>{"Depot.Start", "bus.Start", "body.Start"}));
}

// Notes in its Awake what its fields hold then.
class AwakeReader : public Component {
  KS_COMPONENT(AwakeReader, Component)

public:
  int Count = 0;
  Ref<Object> Target;
  // Not registered in Reflect. The start value tells the outcomes apart: -1 means Awake never ran,
  // 0 that it ran before the fields were copied, 7 that it saw the template's value.
  int countAtAwake = -1;
  Object* targetAtAwake = nullptr;
  void Awake() override {
    countAtAwake = Count;
    targetAtAwake = Target.get();
  }
};
void AwakeReader::Reflect(ClassBuilder<AwakeReader>& c) { c.Field("Count", &AwakeReader::Count).Field("Target", &AwakeReader::Target); }
KS_DEFINE_COMPONENT(AwakeReader)

TEST_F(InstantiateTest, AwakeSeesTheCopiedAndRemappedFields) {
  auto* r = prefab->AddComponent<AwakeReader>();
  r->Count = 7;
  // Points into the template. Awake must already see the copy's own Seat, so remapping has to be
  // finished before Awake runs.
  r->Target = prefab->Find("Body/Seat");
  Object* bus = engine.Instantiate(*prefab);
  auto* copy = bus->GetComponent<AwakeReader>();
  EXPECT_EQ(copy->countAtAwake, 7);
  EXPECT_EQ(copy->targetAtAwake, bus->Find("Body/Seat"));
}

TEST_F(InstantiateTest, CopyingALiveObjectNamesTheCloneAndRemapsIntoIt) {
  Object* first = engine.Instantiate(*prefab);
  // A live source follows the same rules as a template except for the name, which gains "(Clone)".
  // The second copy must point into itself, not back at the first.
  Object* second = engine.Instantiate(*first);
  EXPECT_EQ(second->name(), "Bus(Clone)");
  EXPECT_EQ(ProbeOf(second)->Target.get(), second->Find("Body/Seat"));
  EXPECT_EQ(ProbeOf(second)->Peer.get(), ProbeOf(second->Find("Body")));
  EXPECT_EQ(ProbeOf(second)->Targets[2].get(), second);
  EXPECT_EQ(ProbeOf(second->Find("Body"))->Target.get(), depot);
  EXPECT_EQ(ProbeOf(first)->Target.get(), first->Find("Body/Seat")) << "the original is untouched";
}

TEST_F(InstantiateTest, PlacesTheCopyInWorldSpaceUnderAParent) {
  Object* parent = engine.CreateObject("Parent");
  parent->SetPosition({10, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  // Position and rotation are world values and replace the template's own. World yaw 90 under a
  // parent yawed 90 leaves local yaw 0; taken as a local value, it would give a world yaw of 180.
  Object* bus = engine.Instantiate(*prefab, Vec3(10, 0, 5), EulerToQuat({0, 90, 0}), parent);
  EXPECT_EQ(bus->parent(), parent);
  const Vec3 wp = bus->position();
  EXPECT_NEAR(wp.x, 10, 1e-4);
  EXPECT_NEAR(wp.z, 5, 1e-4);
  EXPECT_NEAR(bus->localEulerAngles().y, 0, 1e-3);
  EXPECT_NEAR(bus->eulerAngles().y, 90, 1e-3);
}

TEST_F(InstantiateTest, UnderAnInactiveParentNothingIsAwokenUntilItIsActivated) {
  Object* parent = engine.CreateObject("Parent");
  parent->SetActive(false);
  engine.Instantiate(*prefab, parent);
  EXPECT_EQ(journal.lines(), std::vector<std::string>{});
  parent->SetActive(true);
  // Wheel's own active flag is off, so switching the parent on does not wake it.
  EXPECT_EQ(journal.Only({"Awake"}), (std::vector<std::string>{"bus.Awake", "body.Awake"}));
}

TEST_F(InstantiateTest, ReferencesToADestroyedOutsideObjectReadNull) {
  Object* bus = engine.Instantiate(*prefab);
  // Depot is held as an object reference, through a component reference and as entry 1 of a list.
  // The list keeps its length and the entry reads null. The raw `depot` and `outsideProbe`
  // pointers must not be used after the next frame.
  engine.Destroy(depot);
  Frames(1);
  EXPECT_FALSE(ProbeOf(bus->Find("Body"))->Target);
  EXPECT_FALSE(ProbeOf(bus->Find("Body"))->Peer);
  EXPECT_FALSE(ProbeOf(bus)->Targets[1]);
}

}  // namespace
}  // namespace ks::test

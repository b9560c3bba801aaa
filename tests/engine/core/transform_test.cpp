// Transforms: kept world values must never go stale (whatever changes above an object, in
// whatever order reads and changes come), versions must move on after every change someone
// could have missed, and a TransformWatch must list every watched object that moved.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform_watch.h"

namespace ks {
namespace {

// World values worked out from the local ones, as if nothing were kept.
Mat4 FreshMatrix(const Object& o) {
  const Mat4 local = glm::translate(Mat4(1.0f), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                     glm::scale(Mat4(1.0f), o.localScale());
  return o.parent() ? FreshMatrix(*o.parent()) * local : local;
}
Vec3 FreshPosition(const Object& o) {
  return o.parent() ? Vec3(FreshMatrix(*o.parent()) * Vec4(o.localPosition(), 1)) : o.localPosition();
}
Quat FreshRotation(const Object& o) {
  return o.parent() ? glm::normalize(FreshRotation(*o.parent()) * o.localRotation()) : o.localRotation();
}
Vec3 FreshScale(const Object& o) { return o.parent() ? FreshScale(*o.parent()) * o.localScale() : o.localScale(); }

// Exactly equal, not nearly: a kept value is the value worked out, or it is stale.
void ExpectFresh(const Object& o) {
  SCOPED_TRACE(o.Path());
  EXPECT_EQ(o.position(), FreshPosition(o));
  EXPECT_EQ(o.rotation(), FreshRotation(o));
  EXPECT_EQ(o.lossyScale(), FreshScale(o));
  EXPECT_EQ(o.localToWorld(), FreshMatrix(o));
  EXPECT_EQ(o.worldToLocal(), glm::inverse(FreshMatrix(o)));
  for (std::size_t i = 0; i < o.childCount(); ++i) ExpectFresh(*o.GetChild(i));
}

void ReadAll(const Object& o) {
  (void)o.position();
  (void)o.rotation();
  (void)o.lossyScale();
  (void)o.worldToLocal();
  (void)o.transformVersion();
  for (std::size_t i = 0; i < o.childCount(); ++i) ReadAll(*o.GetChild(i));
}

// Root > Arm > Hand > Finger, and a Stand beside the arm; every value set to something that
// is not the identity, so a missed parent shows.
class TransformTest : public ::testing::Test {
public:  // the cases below reach in
  TransformTest() {
    root = Make("Root", nullptr, {1, 2, 3}, {0, 30, 0}, {2, 2, 2});
    arm = Make("Arm", root, {0, 1, 0}, {10, 0, 5}, {1, 0.5f, 1});
    hand = Make("Hand", arm, {0, 0, 2}, {0, -20, 0}, {1, 1, 3});
    finger = Make("Finger", hand, {0.5f, 0, 0}, {45, 0, 0}, {1, 1, 1});
    stand = Make("Stand", root, {-4, 0, 0}, {0, 0, 90}, {1, 2, 1});
  }
  Object* Make(const char* name, Object* parent, const Vec3& p, const Vec3& euler, const Vec3& s) {
    Object* o = engine.CreateObject(name, parent);
    o->SetLocalPosition(p);
    o->SetLocalEulerAngles(euler);
    o->SetLocalScale(s);
    return o;
  }
  Engine engine;
  Object *root, *arm, *hand, *finger, *stand;
};

struct StaleCase {
  const char* name;
  std::function<void(TransformTest&)> change;
};

class StaleReads : public TransformTest, public ::testing::WithParamInterface<StaleCase> {};

// Each change comes after every value was read (all kept), then everything is read again.
TEST_P(StaleReads, EveryWorldValueFollowsTheChange) {
  ReadAll(*root);
  GetParam().change(*this);
  ExpectFresh(*root);
}

using T = TransformTest;
INSTANTIATE_TEST_SUITE_P(
    Changes, StaleReads,
    ::testing::Values(
        StaleCase{"RootMoved", [](T& t) { t.root->SetPosition({9, 9, 9}); }},
        StaleCase{"ParentScaledThenGrandchildRead",
                  [](T& t) {
                    t.arm->SetLocalScale({3, 1, 0.25f});
                    EXPECT_EQ(t.finger->lossyScale(), FreshScale(*t.finger));
                  }},
        StaleCase{"ParentTurnedThenGrandchildRead",
                  [](T& t) {
                    t.arm->SetLocalEulerAngles({0, 0, 60});
                    EXPECT_EQ(t.finger->rotation(), FreshRotation(*t.finger));
                  }},
        StaleCase{"MovedTwiceWithoutARead",
                  [](T& t) {
                    t.root->SetLocalPosition({5, 0, 0});
                    t.root->SetLocalPosition({6, 0, 0});
                  }},
        StaleCase{"MovedReadHalfwayAndMovedAgain",
                  [](T& t) {
                    t.arm->SetLocalPosition({0, 3, 0});
                    (void)t.hand->position();  // Hand kept again, Finger still stale
                    t.root->SetLocalEulerAngles({0, 90, 0});
                  }},
        StaleCase{"ReparentedKeepingItsPlace", [](T& t) { t.hand->SetParent(t.stand, true); }},
        StaleCase{"ReparentedKeepingItsLocalValues", [](T& t) { t.hand->SetParent(t.stand, false); }},
        StaleCase{"ReparentedUnderAStaleParentThatMovesAgain",
                  [](T& t) {
                    t.stand->SetLocalPosition({0, 0, 7});  // Stand stale; Hand kept
                    t.hand->SetParent(t.stand, false);
                    t.stand->SetLocalPosition({0, 0, 8});
                  }},
        StaleCase{"MadeARoot", [](T& t) { t.hand->SetParent(nullptr); }},
        StaleCase{"WorldPositionOfAChildOfAMovedParent",
                  [](T& t) {
                    t.arm->SetLocalPosition({2, 2, 2});  // not read before the child is placed
                    t.hand->SetPosition({10, 0, 0});
                    EXPECT_LT(glm::distance(t.hand->position(), Vec3(10, 0, 0)), 1e-4f);
                  }},
        StaleCase{"WorldRotationOfAChildOfATurnedParent",
                  [](T& t) {
                    t.arm->SetLocalEulerAngles({0, 45, 0});
                    t.hand->SetRotation(EulerToQuat({0, 10, 0}));
                    EXPECT_LT(glm::length(t.hand->eulerAngles() - Vec3(0, 10, 0)), 1e-3f);
                  }},
        StaleCase{"TranslateRotateAndLookAt",
                  [](T& t) {
                    t.hand->Translate({1, 0, 0}, true);
                    t.finger->Rotate({0, 15, 0}, true);
                    t.arm->Rotate({5, 0, 0});
                    t.stand->LookAt(t.finger->position());
                  }},
        StaleCase{"DeactivatedAndMovedThenActivated",
                  [](T& t) {
                    t.arm->SetActive(false);
                    t.root->SetPosition({0, -3, 0});
                    t.arm->SetActive(true);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Templates are built and taken apart with AddChild and DetachChild directly.
TEST(TemplateTransforms, SubtreesAddedOrDetachedFollowTheirNewParent) {
  auto holder = std::make_unique<Object>("Holder");
  holder->SetLocalPosition({0, 10, 0});
  holder->SetLocalEulerAngles({0, 90, 0});
  auto wheel = std::make_unique<Object>("Wheel");
  wheel->SetLocalPosition({1, 0, 0});
  Object* hub = wheel->AddChild(std::make_unique<Object>("Hub"));
  hub->SetLocalPosition({0, 0, 1});
  ReadAll(*wheel);  // kept as a tree of its own
  Object* w = holder->AddChild(std::move(wheel));
  ExpectFresh(*holder);
  std::unique_ptr<Object> back = holder->DetachChild(w);
  ExpectFresh(*back);
}

TEST_F(TransformTest, SetPositionAndRotationGivesWhatTheTwoSettersGive) {
  Object* a = engine.CreateObject("A", hand);
  Object* b = engine.CreateObject("B", hand);
  const Vec3 p{3, -1, 2};
  const Quat q = glm::normalize(EulerToQuat({12, 34, 56}));
  a->SetPositionAndRotation(p, q);
  b->SetRotation(q);
  b->SetPosition(p);
  EXPECT_EQ(a->localPosition(), b->localPosition());
  EXPECT_EQ(a->localRotation(), b->localRotation());
}

TEST_F(TransformTest, PointsAndDirectionsUseTheCurrentPose) {
  ReadAll(*root);
  const Vec3 p{1, 2, 3};
  arm->SetLocalPosition({0, 5, 0});
  EXPECT_EQ(hand->TransformPoint(p), Vec3(FreshMatrix(*hand) * Vec4(p, 1)));
  EXPECT_EQ(hand->InverseTransformPoint(p), Vec3(glm::inverse(FreshMatrix(*hand)) * Vec4(p, 1)));
  root->SetLocalEulerAngles({0, 0, 0});
  EXPECT_EQ(finger->TransformDirection(kForward), FreshRotation(*finger) * kForward);
  EXPECT_EQ(finger->forward(), FreshRotation(*finger) * kForward);
}

// ---- versions ---------------------------------------------------------------------------------

TEST_F(TransformTest, VersionMovesOnAfterEveryChangeSinceItWasRead) {
  const uint64_t v0 = finger->transformVersion();
  EXPECT_EQ(finger->transformVersion(), v0) << "reading alone changes nothing";
  (void)finger->position();
  stand->SetLocalPosition({1, 1, 1});  // beside it
  EXPECT_EQ(finger->transformVersion(), v0);

  root->SetLocalPosition({0, 0, 1});
  const uint64_t v1 = finger->transformVersion();
  EXPECT_NE(v1, v0);
  // The root is stale and its change unread; Finger's read must not let the root's next
  // change stop above it.
  root->SetLocalPosition({0, 0, 2});
  EXPECT_NE(finger->transformVersion(), v1);

  // A change read by nobody, then another: still one that Finger's reader has not seen.
  const uint64_t v2 = finger->transformVersion();
  arm->SetLocalPosition({0, 2, 0});
  arm->SetLocalPosition({0, 3, 0});
  EXPECT_NE(finger->transformVersion(), v2);

  const uint64_t v3 = finger->transformVersion();
  finger->SetParent(stand);
  EXPECT_NE(finger->transformVersion(), v3) << "reparenting";
}

TEST_F(TransformTest, ReadersOfDifferentObjectsEachSeeTheChange) {
  const uint64_t armSeen = arm->transformVersion();
  const uint64_t fingerSeen = finger->transformVersion();
  root->SetLocalPosition({4, 4, 4});
  EXPECT_NE(arm->transformVersion(), armSeen);
  root->SetLocalPosition({5, 5, 5});  // Finger unread since the first change
  EXPECT_NE(finger->transformVersion(), fingerSeen);
}

TEST_F(TransformTest, ChangesBelowCountOnlyWhatMovesInsideTheSubtree) {
  uint64_t seen = arm->changesBelow();
  auto movedInside = [&] {
    const bool moved = arm->changesBelow() != seen;
    seen = arm->changesBelow();
    return moved;
  };
  arm->SetLocalPosition({0, 9, 0});
  root->SetLocalEulerAngles({0, 5, 0});
  arm->SetLocalScale({2, 2, 2});
  stand->SetLocalPosition({3, 3, 3});
  EXPECT_FALSE(movedInside()) << "the arm itself, its parent and a sibling";
  finger->SetLocalEulerAngles({1, 2, 3});
  EXPECT_TRUE(movedInside());
  finger->SetParent(stand);
  EXPECT_TRUE(movedInside()) << "leaving";
  stand->SetLocalPosition({4, 4, 4});  // moves the finger, elsewhere now
  EXPECT_FALSE(movedInside());
  finger->SetParent(hand, false);
  EXPECT_TRUE(movedInside()) << "coming back";
}

// ---- watching ---------------------------------------------------------------------------------

class Watching : public TransformTest {
protected:
  ~Watching() override {
    for (Object* o : watched) watch.Unwatch(*o);
  }
  void Watch(Object* o) {
    watch.Watch(*o);
    watched.push_back(o);
  }
  std::vector<Object*> Take() {
    std::vector<Object*> out;
    watch.Take(out);
    return out;
  }
  TransformWatch watch;
  std::vector<Object*> watched;
};

TEST_F(Watching, ListsEachMovedObjectOnceUntilTaken) {
  Watch(finger);
  Watch(stand);
  EXPECT_TRUE(watch.empty());
  hand->SetLocalPosition({0, 0, 3});
  hand->SetLocalPosition({0, 0, 4});
  finger->SetLocalScale({2, 2, 2});
  EXPECT_EQ(Take(), std::vector<Object*>{finger});
  EXPECT_TRUE(watch.empty());

  (void)finger->position();  // read or not, the next change lists it again
  root->SetLocalEulerAngles({0, 1, 0});
  EXPECT_EQ(Take(), (std::vector<Object*>{finger, stand}));
  hand->SetParent(stand);
  EXPECT_EQ(Take(), std::vector<Object*>{finger});
  EXPECT_TRUE(Take().empty());
}

TEST_F(Watching, AnObjectChangedBeforeItWasWatchedIsListedAtTheNextChange) {
  root->SetLocalPosition({0, 7, 0});  // everything stale and unread
  Watch(finger);
  root->SetLocalPosition({0, 8, 0});
  EXPECT_EQ(Take(), std::vector<Object*>{finger});
}

TEST_F(Watching, CountedAndDroppedWhenUnwatchedOrDestroyed) {
  watch.Watch(*finger);
  watch.Watch(*finger);
  watch.Unwatch(*finger);
  hand->SetLocalPosition({1, 0, 0});
  EXPECT_EQ(Take(), std::vector<Object*>{finger}) << "still watched once";
  hand->SetLocalPosition({2, 0, 0});
  watch.Unwatch(*finger);
  EXPECT_TRUE(watch.empty());
  EXPECT_TRUE(Take().empty());

  Object* ring = engine.CreateObject("Ring", finger);
  watch.Watch(*ring);
  Watch(stand);
  root->SetLocalPosition({3, 0, 0});
  engine.Destroy(ring);
  engine.Frame(0.02);  // destroyed at the end of the frame, still listed
  EXPECT_EQ(Take(), std::vector<Object*>{stand});

  Log::SetEcho(false);
  Log::Clear();
  TransformWatch other;
  other.Watch(*stand);  // refused: one watch at a time
  EXPECT_TRUE(Log::Contains("watched for another module"));
  stand->SetLocalPosition({0, 1, 0});
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(Take(), std::vector<Object*>{stand});
}

}  // namespace
}  // namespace ks

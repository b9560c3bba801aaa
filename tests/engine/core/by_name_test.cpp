// NameLink: fields of each kind read and written by name, the number conversion, operations
// with and without an argument, statics, UI texts found on and below an object, the
// descendant search, and every miss answered without a throw and logged once per key.
#include "engine/core/by_name.h"

#include "probe.h"

namespace ks::test {

// A component of "another module": only ever reached by name below.
class LinkTarget : public Component {
  KS_COMPONENT(LinkTarget, Component)

public:
  int Count = 0;
  float Level = 0;
  bool Lit = false;
  std::string text;
  Ref<Object> Target;
  int pings = 0;
  // Statics outlive a test, so the fixture resets these three.
  static int Shown;
  static Ref<LinkTarget> instance;
  static Ref<Object> home;

  void Ping() { ++pings; }
  void Add(int n) { Count += n; }
  void Break() { Target->SetName("unreachable"); }  // throws: Target is null
};
int LinkTarget::Shown = 0;
Ref<LinkTarget> LinkTarget::instance;
Ref<Object> LinkTarget::home;
// The tests reach members by the strings given here. pings is left out and is read directly.
void LinkTarget::Reflect(ClassBuilder<LinkTarget>& c) {
  c.Field("Count", &LinkTarget::Count)
      .Field("Level", &LinkTarget::Level)
      .Field("Lit", &LinkTarget::Lit)
      .Field("text", &LinkTarget::text)
      .Field("Target", &LinkTarget::Target)
      .Op("Ping", &LinkTarget::Ping)
      .Op("Add", &LinkTarget::Add)
      .Op("Break", &LinkTarget::Break)
      .Static("Shown", &LinkTarget::Shown)
      .Static("instance", &LinkTarget::instance)
      .Static("home", &LinkTarget::home);
}
KS_DEFINE_COMPONENT(LinkTarget)

// Found by its base class's name.
class LinkTargetPlus : public LinkTarget {
  KS_COMPONENT(LinkTargetPlus, LinkTarget)
};
// Registers nothing of its own; the tests still expect LinkTarget's fields to be found on it by
// name.
void LinkTargetPlus::Reflect(ClassBuilder<LinkTargetPlus>&) {}
KS_DEFINE_COMPONENT(LinkTargetPlus)

// A field named "text" that is not a string: never taken for a UI label.
class LinkCounter : public Component {
  KS_COMPONENT(LinkCounter, Component)

public:
  int text = 0;
};
void LinkCounter::Reflect(ClassBuilder<LinkCounter>& c) { c.Field("text", &LinkCounter::text); }
KS_DEFINE_COMPONENT(LinkCounter)

namespace {

class NameLinkTest : public CoreTest {
protected:
  NameLinkTest() {
    obj = engine.CreateObject("Bus");
    target = obj->AddComponent<LinkTarget>();
    LinkTarget::Shown = 0;
    LinkTarget::instance.reset();
    LinkTarget::home.reset();
  }
  // Runs before CoreTest's own destructor, so the static references are dropped before the base
  // fixture is torn down.
  ~NameLinkTest() override {
    LinkTarget::instance.reset();
    LinkTarget::home.reset();
  }
  int Warnings() const {
    int n = 0;
    // The comparison adds 1 for a warning and 0 for any other level.
    for (const auto& l : Log::Lines()) n += l.level == LogLevel::Warning;
    return n;
  }

  // The name is the prefix of this link's log lines. Each test gets a new link, so its record of
  // misses already logged starts empty.
  NameLink link{"Tester"};
  Object* obj = nullptr;
  LinkTarget* target = nullptr;
};

TEST_F(NameLinkTest, FieldsOfEachKindAreReadAndWrittenByName) {
  Object* other = engine.CreateObject("Depot");
  struct Case {
    const char* field;
    Value value;
  };
  for (const Case& c : {Case{"Count", Value(7)}, Case{"Level", Value(2.5f)}, Case{"Lit", Value(true)},
                        Case{"text", Value("Depot")}, Case{"Target", Value(ObjectValue{other})}}) {
    SCOPED_TRACE(c.field);
    EXPECT_TRUE(link.Set(target, c.field, c.value));
    const std::optional<Value> back = link.Get(target, c.field);
    ASSERT_TRUE(back);
    // Compared as text so that one loop covers all five kinds. The pointer check after the loop
    // settles that Target is the very same object.
    EXPECT_EQ(ToString(*back), ToString(c.value));
  }
  EXPECT_EQ(target->Target.get(), other);
  EXPECT_EQ(link.GetNumber(target, "Count"), 7.0);
  EXPECT_EQ(link.GetNumber(target, "Level"), 2.5);
  EXPECT_EQ(link.GetBool(target, "Lit"), true);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(NameLinkTest, AWrongOrMissingFieldAnswersNothingAndLeavesTheComponentAlone) {
  target->Count = 3;
  EXPECT_FALSE(link.Set(target, "Count", Value("three")));  // the field's own type check
  EXPECT_FALSE(link.Set(target, "Fuel", Value(1)));
  EXPECT_FALSE(link.Get(target, "Fuel"));
  // Reading does not convert between kinds: a bool is not a number, and an int is not a bool.
  EXPECT_FALSE(link.GetNumber(target, "Lit"));
  EXPECT_FALSE(link.GetBool(target, "Count"));
  EXPECT_EQ(target->Count, 3);
  EXPECT_EQ(LogCount("Tester: cannot set LinkTarget.Count"), 1);
  EXPECT_EQ(LogCount("LinkTarget.Lit is not a number"), 1);
  EXPECT_EQ(LogCount("LinkTarget.Count is not a bool"), 1);
  // A null component has had its own lookup logged already.
  Log::Clear();
  EXPECT_FALSE(link.Set(nullptr, "Count", Value(1)));
  EXPECT_FALSE(link.GetNumber(nullptr, "Count"));
  EXPECT_FALSE(link.Call(nullptr, "Ping"));
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(NameLinkTest, SetNumberConvertsToTheFieldsTypeTruncatingTowardZero) {
  struct Case {
    const char* field;
    double x;
    double want;
  };
  // Rounding down would turn -2.9 into -3, so that row pins truncation. Level is a float, so 2.9
  // comes back as 2.9f widened to double, which is not equal to the double 2.9.
  for (const Case& c : {Case{"Count", 2.9, 2}, Case{"Count", -2.9, -2}, Case{"Count", 100, 100},
                        Case{"Level", 2.9, double(2.9f)}, Case{"Level", -40, -40}}) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.x);
    EXPECT_TRUE(link.SetNumber(target, c.field, c.x));
    EXPECT_EQ(link.GetNumber(target, c.field), c.want);
  }
  // A bool is not a numeric target, so 1 does not become true.
  EXPECT_FALSE(link.SetNumber(target, "Lit", 1));
  EXPECT_FALSE(target->Lit);
}

TEST_F(NameLinkTest, OperationsRunWithAndWithoutAnArgument) {
  EXPECT_TRUE(link.Call(target, "Ping"));
  EXPECT_TRUE(link.Call(target, "Add", Value(4)));
  EXPECT_EQ(target->pings, 1);
  EXPECT_EQ(target->Count, 4);
  EXPECT_TRUE(NameLink::TakesArgument(target, "Add"));
  EXPECT_FALSE(NameLink::TakesArgument(target, "Ping"));
  // False does not tell an operation without an argument from an unknown one or a null component.
  EXPECT_FALSE(NameLink::TakesArgument(target, "Honk"));
  EXPECT_FALSE(NameLink::TakesArgument(nullptr, "Add"));

  EXPECT_FALSE(link.Call(target, "Add"));  // the argument is missing
  EXPECT_FALSE(link.Call(target, "Honk"));
  // The exception thrown inside Break comes back as false and does not reach the caller.
  EXPECT_FALSE(link.Call(target, "Break"));  // fails inside; the engine has it reported too
  EXPECT_EQ(target->Count, 4);
  EXPECT_EQ(LogCount("LinkTarget.Add failed"), 1);
  EXPECT_EQ(LogCount("LinkTarget.Honk failed: no operation"), 1);
  EXPECT_EQ(LogCount("LinkTarget.Break failed"), 1);

  // Finds the component by class name on the object and then runs the operation, taking Count from
  // 4 to 5.
  EXPECT_TRUE(link.CallOn(obj, "LinkTarget", "Add", Value(1)));
  EXPECT_EQ(target->Count, 5);
}

TEST_F(NameLinkTest, ComponentsAreFoundByClassNameBaseClassesIncluded) {
  Object* plus = engine.CreateObject("Plus");
  auto* derived = plus->AddComponent<LinkTargetPlus>();
  EXPECT_EQ(link.Find(obj, "LinkTarget"), target);
  // This object has only a LinkTargetPlus, so the match must come through its base class.
  EXPECT_EQ(link.Find(plus, "LinkTarget"), derived);
  EXPECT_EQ(link.Find(obj, "LinkCounter"), nullptr);
  EXPECT_EQ(link.Find(nullptr, "LinkTarget"), nullptr);
  EXPECT_EQ(LogCount("Tester: no LinkCounter on /Bus"), 1);
  EXPECT_EQ(LogCount("Tester: no object to find LinkTarget on"), 1);
  // Searches by field name alone, without the caller knowing the class; Lit is declared in the
  // base.
  EXPECT_EQ(link.WithField(plus, "Lit"), derived);
  EXPECT_EQ(link.WithField(plus, "Fuel"), nullptr);
  EXPECT_EQ(LogCount("nothing with a field \"Fuel\" on /Plus"), 1);
}

TEST_F(NameLinkTest, StaticsAreReadWrittenAndFollowedToTheirComponent) {
  LinkTarget::Shown = 2;
  EXPECT_EQ(link.GetStaticInt("LinkTarget", "Shown"), 2);
  EXPECT_TRUE(link.SetStatic("LinkTarget", "Shown", Value(1)));
  EXPECT_EQ(LinkTarget::Shown, 1);
  // The wrong type is refused and Shown keeps the 1 set above.
  EXPECT_FALSE(link.SetStatic("LinkTarget", "Shown", Value("one")));
  EXPECT_EQ(LinkTarget::Shown, 1);

  EXPECT_EQ(link.StaticComponent("LinkTarget", "instance"), nullptr);  // empty reference
  LinkTarget::instance.reset(target);
  EXPECT_EQ(link.StaticComponent("LinkTarget", "instance"), target);
  // An object reference stands for its component of that class.
  LinkTarget::home.reset(obj);
  EXPECT_EQ(link.StaticComponent("LinkTarget", "home"), target);

  struct Miss {
    const char* cls;
    const char* name;
  };
  // One miss is an unknown static on a known class, the other an unknown class.
  for (const Miss& m : {Miss{"LinkTarget", "Hidden"}, Miss{"NoSuchClass", "Shown"}}) {
    SCOPED_TRACE(testing::Message() << m.cls << "." << m.name);
    EXPECT_FALSE(link.GetStaticInt(m.cls, m.name));
    EXPECT_FALSE(link.SetStatic(m.cls, m.name, Value(1)));
    EXPECT_EQ(link.StaticComponent(m.cls, m.name), nullptr);
  }
  // The static exists and is set by now, so it is its type that is refused, with a message of its
  // own.
  EXPECT_FALSE(link.GetStaticInt("LinkTarget", "instance"));
  EXPECT_EQ(LogCount("LinkTarget.instance is not an int"), 1);
  // Three different calls missed NoSuchClass.Shown in the loop, and together they log one line.
  EXPECT_EQ(LogCount("no static NoSuchClass.Shown"), 1);
}

TEST_F(NameLinkTest, TextsAreFoundOnAnObjectOrTheFirstLabelBelowIt) {
  // Panel (an int "text") / Row / Label (a string "text"), and a second label further on.
  Object* panel = engine.CreateObject("Panel");
  panel->AddComponent<LinkCounter>();
  Object* row = engine.CreateObject("Row", panel);
  Object* label = engine.CreateObject("Label", row);
  auto* first = label->AddComponent<LinkTarget>();
  auto* second = engine.CreateObject("Later", panel)->AddComponent<LinkTarget>();

  // The panel's own "text" is an int and is passed over, and Row has none, so Label is the first
  // match. The search stops there, which leaves the later label empty.
  EXPECT_TRUE(link.SetTextBelow(panel, "Hello"));
  EXPECT_EQ(first->text, "Hello");
  EXPECT_EQ(second->text, "");
  EXPECT_EQ(panel->GetComponent<LinkCounter>()->text, 0);

  // Unlike SetTextBelow, this looks at the given object only and does not go on to its children.
  EXPECT_FALSE(link.SetText(panel, "Hello"));
  EXPECT_EQ(LogCount("Tester: no text on /Panel"), 1);
  EXPECT_TRUE(link.SetText(label, "Bye"));
  EXPECT_EQ(link.GetText(label), "Bye");
  EXPECT_FALSE(link.GetText(panel));
  EXPECT_FALSE(link.SetTextBelow(nullptr, "x"));
  EXPECT_FALSE(link.SetTextBelow(engine.CreateObject("Empty"), "x"));
  EXPECT_EQ(LogCount("no text on or below /Empty"), 1);
}

TEST_F(NameLinkTest, ChildrenByIndexOrNameAndTheNearestDescendantByName) {
  // Root / A / Sign (deeper, but first in order), Root / Sign (inactive, nearer).
  Object* root = engine.CreateObject("Root");
  Object* a = engine.CreateObject("A", root);
  Object* deep = engine.CreateObject("Sign", a);
  Object* nearer = engine.CreateObject("Sign", root);
  nearer->SetActive(false);

  // Depth decides, not sibling order: A/Sign comes earlier in the tree but lies one level deeper.
  // Being inactive does not hide an object from the search.
  EXPECT_EQ(NameLink::FindBelow(root, "Sign"), nearer);
  EXPECT_EQ(NameLink::FindBelow(a, "Sign"), deep);
  // The search starts below the given object, so root does not match its own name.
  EXPECT_EQ(NameLink::FindBelow(root, "Root"), nullptr);
  EXPECT_EQ(NameLink::FindBelow(nullptr, "Sign"), nullptr);

  // The index is zero-based and picks the child. The name beside it only labels the log line:
  // "sign" does not match the child's "Sign", yet the child is returned.
  EXPECT_EQ(link.Child(root, 1, "sign"), nearer);
  EXPECT_EQ(link.Child(root, "A"), a);
  EXPECT_EQ(link.Child(root, 2, "third"), nullptr);
  EXPECT_EQ(link.Child(nullptr, "A"), nullptr);
  EXPECT_EQ(LogCount("no child 2 (third) under /Root"), 1);
  EXPECT_EQ(LogCount("no child \"A\" under (none)"), 1);
}

TEST_F(NameLinkTest, EachMissIsLoggedOncePerKeyAndLinkAndQuietLookupsNotAtAll) {
  for (int i = 0; i < 3; ++i) {
    link.Get(target, "Fuel");
    link.Find(obj, "LinkCounter");
    link.Call(target, "Honk");
    // The first argument is the key that repeats are recognised by, the second the text that is
    // logged.
    link.Miss("mine", "the caller's own miss");
    link.Find(obj, "Other", /*quiet=*/true);
    link.StaticComponent("LinkTarget", "instance", /*quiet=*/true);
  }
  // Fuel, LinkCounter, Honk and "mine" give one warning each over the three rounds. The two quiet
  // lookups miss as well but add nothing.
  EXPECT_EQ(Warnings(), 4);
  EXPECT_EQ(LogCount("Tester: the caller's own miss"), 1);
  // Another field is another key; another link keeps its own record.
  link.Get(target, "Oil");
  NameLink second("Second");
  second.Get(target, "Fuel");
  // The 4 from before, one for Oil, and one for Fuel from the second link.
  EXPECT_EQ(Warnings(), 6);
  EXPECT_EQ(LogCount("Second: no field LinkTarget.Fuel"), 1);
}

TEST_F(NameLinkTest, CallOnSharesOneKeyPerClassAndOperationWhicheverObjectIsAsked) {
  Object* bare = engine.CreateObject("Bare");
  // The cast gives the list a single element type, which a bare nullptr would not allow. A null
  // object, two different bare ones and a repeat all miss under the same key, so the four failures
  // leave one line.
  for (Object* o : {static_cast<Object*>(nullptr), bare, engine.CreateObject("Bare2"), bare})
    EXPECT_FALSE(link.CallOn(o, "LinkTarget", "Ping"));
  EXPECT_EQ(LogCount("LinkTarget.Ping"), 1);
  // Here the component is found and the operation itself fails, which is logged in different
  // words, again once for two calls.
  EXPECT_FALSE(link.CallOn(obj, "LinkTarget", "Break"));
  EXPECT_FALSE(link.CallOn(obj, "LinkTarget", "Break"));
  EXPECT_EQ(LogCount("Tester: LinkTarget.Break on /Bus failed"), 1);
  // A miss already recorded for Ping only silences the log; the call still runs once an object has
  // the component.
  EXPECT_TRUE(link.CallOn(obj, "LinkTarget", "Ping"));
  EXPECT_EQ(target->pings, 1);
}

}  // namespace
}  // namespace ks::test

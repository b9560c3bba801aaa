// Reflection: fields read and written through Value with type errors, operations with no or
// one argument, statics, execution order and the class registry.
#include <cmath>
#include <limits>

#include "probe.h"

namespace ks::test {
namespace {

class ReflectTest : public CoreTest {
protected:
  // Three sources for conversions: P has a Probe, O has a component of an unrelated class, and
  // Bare has none.
  ReflectTest() {
    probe = Make("P");
    other = engine.CreateObject("O")->AddComponent<Other>();
    bare = engine.CreateObject("Bare");
  }
  bool Set(const std::string& field, const Value& v, std::string& err) {
    const FieldInfo* f = probe->GetClass().FindField(field);
    if (!f) {
      err = "no field";
      return false;
    }
    return f->set(static_cast<Component*>(probe), v, err);
  }
  // Unlike Set, this looks the field up without a null check, so the name must exist.
  std::string Get(const std::string& field) {
    return ToString(probe->GetClass().FindField(field)->get(static_cast<const Component*>(probe)));
  }
  Probe* probe;
  Other* other;
  Object* bare;
};

TEST_F(ReflectTest, FieldsAreWrittenAndReadThroughValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One entry of each accepted kind: an object, nothing, and a component that stands for its
  // object.
  Value::List threeObjects{Value(ObjectValue{bare}), Value(), Value(ComponentValue{other})};
  // Leaves Marker out and gives Wait as an int: the missing field reads null and 2 is accepted for
  // a float.
  RecordValue stop{{{"Name", Value("depot")}, {"Wait", Value(2)}}};
  // The valid Name is listed first, so a write that stored fields as it went would leave a
  // half-changed record.
  RecordValue badStop{{{"Name", Value("x")}, {"Colour", Value(1)}}};
  struct Case {
    const char* field;
    Value value;
    bool ok;
    std::string expect;  // the field's text after the write, or a part of the error
  };
  // The rows run in order on one probe, so a refusal is checked against what the last accepted row
  // left: Count is 4 when 2.5 is refused. Whole floats pass as ints and ints as floats, but a bool
  // does not pass as a float. Gear takes the index of a name, so 1 is Fly and 2 is past the end.
  const std::vector<Case> cases = {
      {"Count", Value(3), true, "3"},
      {"Count", Value(4.0f), true, "4"},
      {"Count", Value(2.5f), false, "expected a whole number"},
      {"Count", Value("3"), false, "expected an int, got a string"},
      {"Count", Value(), false, "expected an int, got nothing"},
      {"Speed", Value(2), true, "2"},
      {"Speed", Value(0.25f), true, "0.25"},
      {"Speed", Value(nan), false, "finite"},
      {"Speed", Value(true), false, "expected a float, got a bool"},
      {"Label", Value("Kerb"), true, "Kerb"},
      {"Label", Value(5), false, "expected a string, got an int"},
      {"Gear", Value(1), true, "1"},
      {"Gear", Value(2), false, "out of range"},
      {"Target", Value(ObjectValue{bare}), true, "/Bare"},
      {"Target", Value(ComponentValue{other}), true, "/O"},  // a component stands for its object
      {"Target", Value(), true, "null"},
      {"Target", Value(3), false, "expected an object, got an int"},
      {"Peer", Value(ComponentValue{probe}), true, "/P:Probe"},
      {"Peer", Value(ObjectValue{probe->gameObject()}), true, "/P:Probe"},
      {"Peer", Value(ObjectValue{bare}), false, "object /Bare has no Probe"},
      {"Peer", Value(ComponentValue{other}), false, "expected a Probe, got a Other"},
      {"Targets", Value(threeObjects), true, "[/Bare, null, /O]"},
      {"Targets", Value(Value::List{Value(1)}), false, "[0]: expected an object"},
      {"Targets", Value(ObjectValue{bare}), false, "expected a list, got an object"},
      {"Home", Value(stop), true, "{Name: depot, Marker: null, Wait: 2}"},
      {"Home", Value(badStop), false, "unknown field 'Colour' of Stop"},
      {"Home", Value(RecordValue{{{"Wait", Value("long")}}}), false, "Wait: expected a float, got a string"},
      {"Route", Value(Value::List{Value(stop)}), true, "[{Name: depot, Marker: null, Wait: 2}]"},
      {"Route", Value(Value::List{Value(stop), Value(badStop)}), false, "[1]: unknown field 'Colour'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + ToString(c.value));
    // Needed for the refused rows. Lists and records are compared as whole text, so when entry 1
    // of Route fails, the valid entry 0 must not have been stored either.
    const std::string before = Get(c.field);
    std::string err;
    EXPECT_EQ(Set(c.field, c.value, err), c.ok) << err;
    if (c.ok) {
      EXPECT_EQ(Get(c.field), c.expect);
    } else {
      EXPECT_NE(err.find(c.expect), std::string::npos) << "error: " << err;
      EXPECT_EQ(Get(c.field), before) << "a refused write changes nothing";
    }
  }
}

TEST_F(ReflectTest, OperationsAreCalledByNameWithNoOrOneArgument) {
  struct Case {
    const char* op;
    Value arg;
    bool ok;
    std::string error;
  };
  // The order matters for the checks after the loop. Ping runs while the label is still empty and
  // is journaled as "P.Ping", and the second Attach replaces Bare with the object of `other`. The
  // refused "four" comes after 4, so Count must still be 4.
  const std::vector<Case> cases = {
      {"Ping", Value(), true, ""},
      {"SetCount", Value(4), true, ""},
      {"SetCount", Value("four"), false, "expected an int, got a string"},
      {"SetLabel", Value("named"), true, ""},
      {"Attach", Value(ObjectValue{bare}), true, ""},
      {"Attach", Value(ComponentValue{other}), true, ""},
      {"Nope", Value(), false, "no operation 'Nope' on Probe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    std::string err;
    EXPECT_EQ(probe->CallOperation(c.op, c.arg, &err), c.ok);
    if (!c.ok) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
  }
  EXPECT_EQ(probe->Count, 4);
  EXPECT_EQ(probe->Label, "named");
  EXPECT_EQ(probe->Target.get(), other->gameObject());
  EXPECT_EQ(journal.Count("named.Ping"), 0);
  EXPECT_EQ(journal.Count("P.Ping"), 1);
  EXPECT_EQ(probe->GetClass().FindOp("SetCount")->arg->kind, Kind::Int);
  // An operation without an argument has a null `arg`, so code that reads the kind must test for
  // that first.
  EXPECT_EQ(probe->GetClass().FindOp("Ping")->arg, nullptr);
}

TEST_F(ReflectTest, AnOperationThatHitsAMissingObjectFailsWithOneLogLine) {
  std::string err;
  EXPECT_FALSE(probe->CallOperation("Fail", Value(), &err));
  // Target is null, so both calls stop at it and return false, but the log gets a single line for
  // the two.
  EXPECT_FALSE(probe->CallOperation("Fail", Value(), &err));
  EXPECT_NE(err.find("missing"), std::string::npos);
  EXPECT_EQ(LogCount("Probe.Fail on /P stopped"), 1);
}

TEST_F(ReflectTest, StaticsAreReadAndWrittenByName) {
  const StaticInfo* s = Probe::StaticClass().FindStatic("Total");
  ASSERT_NE(s, nullptr);
  std::string err;
  // No object is passed here: a static's accessors work on the class-wide value. The refused
  // "many" below must leave it at 12.
  EXPECT_TRUE(s->set(Value(12), err));
  EXPECT_EQ(Probe::Total, 12);
  EXPECT_EQ(ToString(s->get()), "12");
  EXPECT_FALSE(s->set(Value("many"), err));
  EXPECT_EQ(Probe::Total, 12);
  EXPECT_NE(err.find("expected an int"), std::string::npos);
  EXPECT_NE(EarlyProbe::StaticClass().FindStatic("Total"), nullptr) << "found through the base class";
  EXPECT_EQ(Probe::StaticClass().FindStatic("Nope"), nullptr);
  // The value outlives the fixture, so it is put back for tests that run later in the same
  // process.
  Probe::Total = 0;
}

TEST_F(ReflectTest, DerivedClassesSeeBaseDeclarationsAndSetTheirOwnOrder) {
  const ClassInfo& early = EarlyProbe::StaticClass();
  EXPECT_TRUE(early.IsA(Probe::StaticClass()));
  EXPECT_TRUE(early.IsA(Component::StaticClass()));
  EXPECT_FALSE(Probe::StaticClass().IsA(early));
  EXPECT_NE(early.FindField("Count"), nullptr);
  EXPECT_NE(early.FindOp("Ping"), nullptr);
  // The order belongs to the class that sets it: EarlyProbe has -100 while its base stays at 0.
  EXPECT_EQ(early.executionOrder, -100);
  EXPECT_EQ(LateProbe::StaticClass().executionOrder, 100);
  EXPECT_EQ(Probe::StaticClass().executionOrder, 0);
  std::vector<std::string> names;
  // EarlyProbe declares no fields of its own, so the list is Probe's, in the order Probe declares
  // them.
  for (const FieldInfo* f : early.AllFields()) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Label", "Count", "Speed", "Gear", "Target", "Peer", "Targets", "Home", "Route"}));
  // Compares addresses: the registry must hand out the same ClassInfo that StaticClass returns,
  // not an equal copy.
  EXPECT_EQ(ClassRegistry::Find("EarlyProbe"), &early);
  EXPECT_EQ(ClassRegistry::Find("NoSuchClass"), nullptr);
  EXPECT_EQ(Probe::StaticClass().FindField("Gear")->type.enumNames, (std::vector<std::string>{"Drive", "Fly"}));

  // A component found by class name, base names included.
  Object* o = engine.CreateObject("X");
  // Added through a ClassInfo picked at run time instead of a template argument. Lookups by
  // "EarlyProbe", by "Probe" and by type all give this one component, since a lookup for a base
  // class accepts a derived one.
  Component* c = o->AddComponent(early);
  EXPECT_EQ(o->GetComponent("EarlyProbe"), c);
  EXPECT_EQ(o->GetComponent("Probe"), c);
  EXPECT_EQ(o->GetComponent<Probe>(), c);
  EXPECT_EQ(o->GetComponent("Other"), nullptr);
}

TEST_F(ReflectTest, AnAbstractClassCannotBeAdded) {
  // Component itself is abstract, so the call returns null and logs one line; code that adds by
  // ClassInfo must check the result.
  EXPECT_EQ(bare->AddComponent(Component::StaticClass()), nullptr);
  EXPECT_EQ(LogCount("cannot be created"), 1);
}

}  // namespace
}  // namespace ks::test

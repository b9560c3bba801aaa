// The city bus as data: the prefab file holds exactly what BuildCityBus builds, and an
// instance of it stands on its wheels.
#include <filesystem>

#include "engine/core/log.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {
namespace {

const std::filesystem::path kPrefab =
    std::filesystem::path(KS_SOURCE_DIR) / "engine/vehicle/presets/CityBus.prefab.json";

// Every name, transform, component and reflected field of `a` equals that of `b`.
void ExpectSameTree(const Object& a, const Object& b) {
  SCOPED_TRACE(a.Path());
  EXPECT_EQ(a.name(), b.name());
  EXPECT_EQ(a.localPosition(), b.localPosition());
  // The quaternions are compared component by component with a small tolerance. Since q and -q are
  // the same rotation, a flipped sign would count as a difference here.
  EXPECT_LT(
      glm::length(glm::vec4(a.localRotation().x - b.localRotation().x, a.localRotation().y - b.localRotation().y,
                            a.localRotation().z - b.localRotation().z, a.localRotation().w - b.localRotation().w)),
      1e-6f);
  EXPECT_EQ(a.localScale(), b.localScale());
  // An assertion, because the loop indexes both objects with one count. It leaves only this call,
  // so the caller still goes on to the siblings.
  ASSERT_EQ(a.componentCount(), b.componentCount());
  for (std::size_t i = 0; i < a.componentCount(); ++i) {
    const Component* ca = a.componentAt(i);
    const Component* cb = b.componentAt(i);
    // The fields of a's class are used to read cb as well, so the classes must match before the
    // loop below runs.
    ASSERT_EQ(ca->GetClass().name, cb->GetClass().name);
    for (const FieldInfo* f : ca->GetClass().AllFields())
      EXPECT_EQ(ToString(f->get(ca)), ToString(f->get(cb))) << ca->GetClass().name << "." << f->name;
  }
  ASSERT_EQ(a.childCount(), b.childCount());
  // Children are paired by index, so their order matters too.
  for (std::size_t i = 0; i < a.childCount(); ++i) ExpectSameTree(*a.GetChild(i), *b.GetChild(i));
}

class CityBusPrefab : public VehicleTest {
protected:
  std::shared_ptr<Prefab> Read() {
    RegisterPhysicsClasses();
    std::string error;
    auto prefab = ReadPrefabFile(kPrefab, engine.assets(), error);
    // Assertions that return cannot be used in a function with a result, so a failed read is
    // reported here and each caller asserts on the null pointer.
    EXPECT_TRUE(prefab) << error;
    return prefab;
  }
};

TEST_F(CityBusPrefab, HoldsExactlyWhatTheFunctionBuilds) {
  auto prefab = Read();
  ASSERT_TRUE(prefab);
  // The name takes part in the comparison, so it has to match the prefab's root.
  Object built("CityBus");
  ASSERT_NE(BuildCityBus(built), nullptr);
  ExpectSameTree(built, prefab->root());
}

TEST_F(CityBusPrefab, AnInstanceStandsOnItsWheelsAndDrives) {
  auto prefab = Read();
  ASSERT_TRUE(prefab);
  Ground();
  // MakeBus is not used here, so the fixture's pointers are filled by hand before DriveUpTo needs
  // them.
  bus = engine.Instantiate(*prefab, {0, 0.05f, 0}, Quat(1, 0, 0, 0));
  vc = bus->GetComponent<VehicleController>();
  in = bus->GetComponent<VehicleInput>();
  rb = bus->GetComponent<Rigidbody>();
  in->handbrake = 1;
  Step(150);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0.0f, 0.01f);
  const double t = DriveUpTo(50 / 3.6f);
  Measured("0-50 km/h of the prefab", t, "s");
  EXPECT_GT(t, 8.0);
  EXPECT_LT(t, 15.0);
}

TEST_F(VehicleTest, BuildingTheBusTwiceOnOneObjectIsRefused) {
  Object* o = engine.CreateObject("PlayerBus");
  ASSERT_NE(BuildCityBus(*o), nullptr);
  // The refusal is expected, so log echo is off for just this call.
  Log::SetEcho(false);
  EXPECT_EQ(BuildCityBus(*o), nullptr);
  Log::SetEcho(true);
  EXPECT_EQ(o->GetComponents<VehicleController>().size(), 1u);
}

}  // namespace
}  // namespace ks::test

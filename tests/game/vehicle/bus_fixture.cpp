#include "tests/game/vehicle/bus_fixture.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/vehicle/register.h"
#include "tests/game/support/physics_parts.h"

namespace ks::test {

// Both operations are published under their names, which must match the names the bus calls them
// by.
void CanvasControlls::Reflect(ClassBuilder<CanvasControlls>& c) {
  c.Op("UpdateGraphics", &CanvasControlls::UpdateGraphics).Op("ResetDriveGears", &CanvasControlls::ResetDriveGears);
}
KS_DEFINE_COMPONENT(CanvasControlls)

void CanvasControlls::UpdateGraphics() { fake::Calls().Note(*this, "UpdateGraphics"); }

void CanvasControlls::ResetDriveGears() {
  fake::Calls().Note(*this, "ResetDriveGears");
  // As the gear slider does when it lands on drive.
  if (bus) {
    // All four gear flags are written, so whatever was selected before, including the hard hold or
    // neutral, ends as plain drive.
    bus->Reversemode = false;
    bus->Drivemode = true;
    bus->SolidBrake = false;
    bus->NeutralMode = false;
  }
}

void Steering::Reflect(ClassBuilder<Steering>& c) {
  c.Field("maximumSteeringAngle", &Steering::maximumSteeringAngle).Field("wheelAngle", &Steering::wheelAngle);
}
KS_DEFINE_COMPONENT(Steering)

namespace {

Object* Child(Engine& e, Object* parent, const char* name, bool active = true) {
  Object* o = e.CreateObject(name, parent);
  o->SetActive(active);
  return o;
}

// The template's root is created outside the engine and owned by the prefab, so it is not part of
// the running scene. Without a tag the object keeps its default one.
std::shared_ptr<Prefab> Template(const char* name, const char* tag = nullptr) {
  auto root = std::make_unique<Object>(name);
  if (tag) root->SetTag(tag);
  return std::make_shared<Prefab>(std::move(root));
}

}  // namespace

BusTest::BusTest() {
  RegisterGameVehicleClasses();
  fake::RegisterSoundManagerFake();
  CanvasControlls::StaticClass();
  Steering::StaticClass();
  fake::RegisterDirectorFake();
  // Statics and the shared log outlive a single test, so they are put back here. Otherwise a
  // breakdown panel shown in one test would still count as shown in the next.
  SceneHandler::ResetStatics();
  SceneHandler::CurrentStage = 1;
  ear.Clear();
  Bus_Control::DamagePanelShown = false;
  Bus_Control::BusInBound = false;
  world = &engine.AddModule(std::make_unique<PhysicsWorld>(engine));
  input = &engine.AddModule(std::make_unique<Input>());
  input->SetAcceleration({0, 0, -1});  // lying flat: no tilt
}

BusTest::~BusTest() = default;

void BusTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

bool BusTest::IconLit(const char* name) const { return canvas->Find(std::string("DashBoard/") + name)->GetChild(0)->activeSelf(); }

void BusTest::Begin(float fuel, float maxFuel, int health) {
  Build(fuel, maxFuel, health);
  // A failed ASSERT in Build only returns from Build, so this check keeps frames from running on a
  // half-built scene.
  if (HasFatalFailure()) return;
  Step();  // start-up
  Step(100);
}

void BusTest::Build(float fuel, float maxFuel, int health) {
  ground = Ground(engine, 400);

  canvas = engine.CreateObject("Canvas");
  canvas->SetTag("Canvas");
  canvas->AddComponent<SoundManager>();
  auto* hud = canvas->AddComponent<CanvasControlls>();
  wheel = canvas->AddComponent<Steering>();
  Object* dash = Child(engine, canvas, "DashBoard");
  // Each icon gets a dark child named Lit as its first child, which is the one IconLit reads.
  for (const char* icon : {"RightIndicator2", "LeftIndicator2", "DblIndicator2"}) Child(engine, Child(engine, dash, icon), "Lit", false);

  sceneHandler = engine.CreateObject("SceneHandler");
  sceneHandler->AddComponent<SoundManager>();
  sceneHandler->AddComponent<SceneHandler>();

  notices = engine.CreateObject("PopUpNotification");
  // The position matters here: LowFuelWarning takes child 6, so the other seven are only fillers
  // that keep the index right.
  for (int i = 0; i < 8; ++i) Child(engine, notices, i == 6 ? "LowFuel" : "Notice", false);

  damagePanel = Template("DamagePanel", "DamagedCanvas");
  {
    // PanelMessage walks this tree by index: child 1 is Window, its child 0 is Messages, and below
    // that 0 is EmptyTank and 1 is Wrecked. Adding or reordering children breaks that path.
    Object& root = damagePanel->root();
    root.AddChild(std::make_unique<Object>("Background"));
    Object* window = root.AddChild(std::make_unique<Object>("Window"));
    Object* messages = window->AddChild(std::make_unique<Object>("Messages"));
    messages->AddChild(std::make_unique<Object>("EmptyTank"));
    messages->AddChild(std::make_unique<Object>("Wrecked"));
  }
  fuelAnim = Template("FuelAnim");
  healthAnim = Template("HealthAnim");

  bus = engine.CreateObject("PlayerBus");
  bus->SetTag("Player");
  bus->SetPosition({0, 0.05f, 0});
  vc = BuildCityBus(*bus);
  // ASSERT returns from the function on failure, which is why Build has to return void and report
  // through HasFatalFailure.
  ASSERT_NE(vc, nullptr);
  in = bus->GetComponent<VehicleInput>();
  rb = bus->GetComponent<Rigidbody>();
  bus->AddComponent<SoundManager>();
  Child(engine, bus, "Audio");
  Object* light = Child(engine, bus, "Light");
  // Where a bus has them: the headlights and indicators at the front, the rest at the back.
  const std::pair<const char*, Vec3> lamps[] = {{"ReverseLight", {0, 1, -5.95f}}, {"Brake", {0, 1.2f, -5.95f}},
                                                {"Head", {0, 1, 5.95f}}, {"RightInd", {1.1f, 1, 5.9f}},
                                                {"LeftInd", {-1.1f, 1, 5.9f}}};
  for (const auto& [name, at] : lamps) Child(engine, light, name)->SetLocalPosition(at);
  Object* model = Child(engine, Child(engine, bus, "BUS_Updated2"), "BUS");
  for (const char* wing : {"Wing_Right", "Wing_Left"}) Child(engine, model, wing)->AddComponent<Animator>();

  // The controller is added after the lamps, audio and wings exist. The fields below are filled in
  // before the first frame, so the start-up sees the chosen fuel, health, gear and steering
  // scheme.
  bc = bus->AddComponent<Bus_Control>();
  hud->bus = bc;
  bc->Smoke1 = Child(engine, bus, "Smoke1", false);
  bc->Smoke2 = Child(engine, bus, "Smoke2", false);
  bc->Smoke3 = Child(engine, bus, "Smoke3", false);
  bc->jet1 = Child(engine, bus, "jet1");
  bc->jet2 = Child(engine, bus, "jet2");
  bc->DamagePanel = damagePanel;
  bc->FuelAnim = fuelAnim;
  bc->HealthAnim = healthAnim;
  bc->fuel = fuel;
  bc->MaxFuel = maxFuel;
  bc->Health = health;
  bc->Drivemode = true;  // the HUD selects drive at level start
  bc->SteeringControl = true;
}

}  // namespace ks::test

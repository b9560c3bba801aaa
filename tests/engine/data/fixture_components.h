// Component classes for the data module's tests and fuzz target: two that reference each
// other, one with a field of every kind, an operation target and a button with an event.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/binding.h"

namespace ks::fixture {

class FxClip : public Asset {
public:
  static constexpr const char* kAssetType = "FxClip";
  const char* assetType() const override { return kAssetType; }
};

enum class Gear { Park, Drive, Reverse };

struct LevelEntry {
  static constexpr const char* kRecordName = "LevelEntry";
  static void Reflect(RecordBuilder<LevelEntry>& r);
  int LevelXP = 0;
  Ref<Object> StartPosition;
  std::string Label = "none";
};

class Fx_Stop;

class Fx_Driver : public Component {
  KS_COMPONENT(Fx_Driver, Component)
public:
  float Fuel = 100;
  Ref<Fx_Stop> next;
  Ref<Object> Target;
  std::vector<LevelEntry> levels;
  void Awake() override { ++awakeCount; }
  static int awakeCount;
};

class Fx_Stop : public Component {
  KS_COMPONENT(Fx_Stop, Component)
public:
  int Number = 0;
  Ref<Fx_Driver> driver;
  Ref<Object> Sign;
  void Awake() override { ++Fx_Driver::awakeCount; }
};

class Fx_Zoo : public Component {
  KS_COMPONENT(Fx_Zoo, Component)
public:
  int Count = 3;
  float Speed = 1.5f;
  bool On = false;
  std::string Label = "zoo";
  Vec2 V2{0, 0};
  Vec3 V3{0, 0, 0};
  Vec4 V4{0, 0, 0, 0};
  Color Tint{1, 1, 1, 1};
  Quat Turn{1, 0, 0, 0};
  Gear gear = Gear::Park;
  Ref<Object> Other;
  Ref<Fx_Stop> Stop;
  Ref<Component> AnyComponent;
  std::shared_ptr<FxClip> Clip;
  LevelEntry Entry;
  std::vector<int> Numbers;
  std::vector<std::vector<float>> Grid;
  Event onClick;
};

// Records what its operations were called with.
class Fx_Handler : public Component {
  KS_COMPONENT(Fx_Handler, Component)
public:
  int pauses = 0;
  float volume = -1;
  std::string lastName;
  int lastCount = -1;
  Object* focused = nullptr;
  void Pause() { ++pauses; }
  void SetVolume(float v) { volume = v; }
  void Rename(std::string s) { lastName = s; }
  void SetCount(int n) { lastCount = n; }
  void Focus(Object* o) { focused = o; }
  void Explode() { throw std::runtime_error("boom"); }
};

class Fx_Button : public Component {
  KS_COMPONENT(Fx_Button, Component)
public:
  Event onClick;
  Event onValue;
};

class Fx_Abstract : public Component {
  KS_COMPONENT(Fx_Abstract, Component)
public:
  virtual void Must() = 0;
};

// Touches every class so the registry knows them; returns a loader for FxClip assets that
// knows "horn" and "bell".
void RegisterFixtureClasses();
AssetStore::Loader FxClipLoader();

}  // namespace ks::fixture

namespace ks {
template <> struct EnumNames<fixture::Gear> {
  static std::vector<std::string> Get() { return {"Park", "Drive", "Reverse"}; }
};
}  // namespace ks

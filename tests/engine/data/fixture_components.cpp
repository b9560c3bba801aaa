/*
 * Exposes the fixture components to reflection: the Reflect functions pair the names that scene
 * files and bindings use with the members behind them. Each component's Reflect is followed by
 * KS_DEFINE_COMPONENT, while the plain record LevelEntry has only its Reflect. Tests call
 * RegisterFixtureClasses before reading text, so that a "type" in a file finds its class.
 * FxClipLoader is separate and supplies clips without any sound file on disk.
 */
#include "tests/engine/data/fixture_components.h"

namespace ks::fixture {

// Fx_Stop::Awake raises this counter too. It is shared by the whole process, so a test compares it
// before and after instead of expecting a fixed number.
int Fx_Driver::awakeCount = 0;

void LevelEntry::Reflect(RecordBuilder<LevelEntry>& r) {
  r.Field("LevelXP", &LevelEntry::LevelXP).Field("StartPosition", &LevelEntry::StartPosition).Field("Label", &LevelEntry::Label);
}

void Fx_Driver::Reflect(ClassBuilder<Fx_Driver>& c) {
  c.Field("Fuel", &Fx_Driver::Fuel).Field("next", &Fx_Driver::next).Field("Target", &Fx_Driver::Target).Field("levels", &Fx_Driver::levels);
}
KS_DEFINE_COMPONENT(Fx_Driver)

void Fx_Stop::Reflect(ClassBuilder<Fx_Stop>& c) {
  c.Field("Number", &Fx_Stop::Number).Field("driver", &Fx_Stop::driver).Field("Sign", &Fx_Stop::Sign);
}
KS_DEFINE_COMPONENT(Fx_Stop)

void Fx_Zoo::Reflect(ClassBuilder<Fx_Zoo>& c) {
  c.Field("Count", &Fx_Zoo::Count)
      .Field("Speed", &Fx_Zoo::Speed)
      .Field("On", &Fx_Zoo::On)
      .Field("Label", &Fx_Zoo::Label)
      .Field("V2", &Fx_Zoo::V2)
      .Field("V3", &Fx_Zoo::V3)
      .Field("V4", &Fx_Zoo::V4)
      .Field("Tint", &Fx_Zoo::Tint)
      .Field("Turn", &Fx_Zoo::Turn)
      .Field("gear", &Fx_Zoo::gear)
      .Field("Other", &Fx_Zoo::Other)
      .Field("Stop", &Fx_Zoo::Stop)
      .Field("AnyComponent", &Fx_Zoo::AnyComponent)
      .Field("Clip", &Fx_Zoo::Clip)
      .Field("Entry", &Fx_Zoo::Entry)
      .Field("Numbers", &Fx_Zoo::Numbers)
      .Field("Grid", &Fx_Zoo::Grid)
      .Field("onClick", &Fx_Zoo::onClick);
}
KS_DEFINE_COMPONENT(Fx_Zoo)

void Fx_Handler::Reflect(ClassBuilder<Fx_Handler>& c) {
  // Only operations are listed. The members that record the calls are not fields, so a scene file
  // cannot set them.
  c.Op("Pause", &Fx_Handler::Pause)
      .Op("SetVolume", &Fx_Handler::SetVolume)
      .Op("Rename", &Fx_Handler::Rename)
      .Op("SetCount", &Fx_Handler::SetCount)
      .Op("Focus", &Fx_Handler::Focus)
      .Op("Explode", &Fx_Handler::Explode);
}
KS_DEFINE_COMPONENT(Fx_Handler)

void Fx_Button::Reflect(ClassBuilder<Fx_Button>& c) { c.Field("onClick", &Fx_Button::onClick).Field("onValue", &Fx_Button::onValue); }
KS_DEFINE_COMPONENT(Fx_Button)

void Fx_Abstract::Reflect(ClassBuilder<Fx_Abstract>&) {}
// Must stays pure virtual, so no instance can be made; a scene file that names this class is
// refused as abstract.
KS_DEFINE_COMPONENT(Fx_Abstract)

void RegisterFixtureClasses() {
  Fx_Driver::StaticClass();
  Fx_Stop::StaticClass();
  Fx_Zoo::StaticClass();
  Fx_Handler::StaticClass();
  Fx_Button::StaticClass();
  Fx_Abstract::StaticClass();
}

AssetStore::Loader FxClipLoader() {
  return [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    // Each successful call makes a new, empty clip; other names set error and return null.
    if (name == "horn" || name == "bell") return std::make_shared<FxClip>();
    error = "no sound file '" + name + "'";
    return nullptr;
  };
}

}  // namespace ks::fixture

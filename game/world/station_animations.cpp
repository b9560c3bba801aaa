/*
 * Handles the peak event of a refuel or repair animation and then its timed removal. Each event
 * method reads a static flag of SceneHandler, does the emergency or the station work, and
 * schedules the matching ending with Invoke. The endings destroy the animation and, after a
 * station visit in the right lesson, complete the level. Nothing is remembered between the steps
 * except the pending call.
 */
#include "game/world/station_animations.h"

#include "game/world/station_links.h"

namespace ks {

namespace {

// A position, not a name: reordering the children of the layer would bring up a different notice.
constexpr std::size_t kConfirmNotice = 3;  // child of "PopUpNotification"

// An empty optional equals no number, so a static that cannot be read counts as "not in this
// lesson". Stage 0 level 3 matches Lesson(link, 3); stage 1 level 3 does not.
bool Lesson(NameLink& link, int level) {
  return link.GetStaticInt("SceneHandler", "CurrentStage") == 0 && link.GetStaticInt("SceneHandler", "CurrentLevel") == level;
}

void CompleteLevel(NameLink& link, const Engine& engine) {
  Object* director = engine.Find("SceneHandler");
  if (!director) {
    link.Miss("director", "no active object named SceneHandler");
    return;
  }
  link.CallOn(director, "SceneHandler", "LevelComplete");
}

// The notice is shown before its text is looked up, so if the static cannot be read it still
// appears, with the text it already had.
void Confirm(NameLink& link, const Engine& engine, std::string_view textStatic) {
  Object* notice = stations::Notice(link, engine, kConfirmNotice);
  if (!notice) return;
  notice->SetActive(true);
  if (std::optional<std::string> text = link.GetStaticString("SceneHandler", textStatic))
    link.SetTextBelow(notice, *text);
}

// The parent of the animated object: the panel the repair lesson hides before it goes.
Object* Panel(Object& self) { return self.parent() ? self.parent() : &self; }

}  // namespace

// ---- FuelAnimScript ----------------------------------------------------------------------------

void FuelAnimScript::FuelRefilled() {
  // A flag that cannot be read counts as false and takes the station path.
  if (link_.GetStaticBool("SceneHandler", "FuelRefill").value_or(false)) {
    link_.Call(stations::PlayerBus(link_, engine()), "SOS_Function");
    Invoke("SOSFuelAnimOff", kLinger);
    return;
  }
  // The result decides only whether the notice appears. The Invoke below stays outside that
  // condition so the animation is removed either way.
  const bool filled = link_.CallOn(engine().Find("SceneHandler"), "GeneralGameHandler", "FuelRefill");
  if (filled) Confirm(link_, engine(), "FuelRefilledText");
  Invoke("FuelAnimOff", kLinger);
}

// The lesson is checked here, not at the fill, so the level completes only once the animation has
// lingered.
void FuelAnimScript::FuelAnimOff() {
  if (Lesson(link_, 3)) CompleteLevel(link_, engine());
  engine().Destroy(object().root());
}

void FuelAnimScript::SOSFuelAnimOff() { engine().Destroy(object().root()); }

void FuelAnimScript::Reflect(ClassBuilder<FuelAnimScript>& c) {
  c.Op("FuelRefilled", &FuelAnimScript::FuelRefilled)
      .Op("FuelAnimOff", &FuelAnimScript::FuelAnimOff)
      .Op("SOSFuelAnimOff", &FuelAnimScript::SOSFuelAnimOff);
}
KS_DEFINE_COMPONENT(FuelAnimScript)

// ---- HealthAnimScript --------------------------------------------------------------------------

void HealthAnimScript::HealthFilled() {
  if (link_.GetStaticBool("SceneHandler", "HealthRefill").value_or(false)) {
    link_.Call(stations::PlayerBus(link_, engine()), "SOS_Function");
    Invoke("SOSHealthAnimOff", kLinger);
    return;
  }
  const bool repaired = link_.Call(stations::PlayerBus(link_, engine()), "HealthRegain");
  if (repaired) Confirm(link_, engine(), "RepaiedText");
  Invoke("HealthAnimOff", kLinger);
}

// In the lesson the panel is only hidden, because this component must still exist when
// ShowLevelComplete comes due. With the fill at 0 s, the panel hides at 1 s and the level
// completes at 3 s.
void HealthAnimScript::HealthAnimOff() {
  Panel(object())->SetActive(false);
  if (Lesson(link_, 7))
    Invoke("ShowLevelComplete", kLessonPause);  // runs although this object is now inactive
  else
    engine().Destroy(object().root());
}

void HealthAnimScript::SOSHealthAnimOff() { engine().Destroy(object().root()); }

// Destroys the panel, where the other endings destroy the root of the hierarchy.
void HealthAnimScript::ShowLevelComplete() {
  engine().Destroy(Panel(object()));
  CompleteLevel(link_, engine());
}

void HealthAnimScript::Reflect(ClassBuilder<HealthAnimScript>& c) {
  c.Op("HealthFilled", &HealthAnimScript::HealthFilled)
      .Op("HealthAnimOff", &HealthAnimScript::HealthAnimOff)
      .Op("SOSHealthAnimOff", &HealthAnimScript::SOSHealthAnimOff)
      .Op("ShowLevelComplete", &HealthAnimScript::ShowLevelComplete);
}
KS_DEFINE_COMPONENT(HealthAnimScript)

}  // namespace ks

/*
 * Reacts to the bus entering or leaving a zone, either by switching sibling marking objects or by
 * driving the level director through name-based links. Ordinary() picks the branch in each
 * handler: OnEnable sets the starting look, and enter and exit then swap it. For a station zone,
 * entering passes a stage and level check before ShowParkingHint activates the director's
 * instruction group, stores the text, calls the instruction and places the hand. An absent object
 * is handled by an early return, not an exception.
 */
#include "game/world/border_change.h"

#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/level/language_rule.h"

namespace ks {

namespace {

// The parking hints, in the fixed language order of the level's messages (English, Russian,
// Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German).
constexpr std::array<LocalizedMessage, 2> kParkingHints = {{
    // Row 1: a fuel station, stage 0 level 1.
    {"Shift the gear to P (Parking) to refuel.",
     "Сдвиньте передачу на P (Парковка) до заправки",
     "Cambie el engranaje a P (Estacionamiento) para reabastecer",
     "Déplacez l'équipement vers P (Stationnement) pour recharger",
     "将齿轮换到P（停车）加油",
     "تحويل العتاد إلى P (وقوف السيارات) للتزود بالوقود",
     "Mude a engrenagem para P (Estacionamento) para reabastecer",
     "Yakıt ikmal etmek için dişliyi P (Park etme) konumuna getirin.",
     "燃料を補給するためにギアをP（駐車場）にシフトする",
     "Umschalten des Getriebes auf P (Parken) zum Tanken"},
    // Row 2: a workshop, stage 0 level 2.
    {"Shift the gear to P (Parking) to get repaired.",
     "Сдвиньте передачу на P (Парковка), чтобы получить ремонт",
     "Cambie el engranaje a P (Estacionamiento) para repararlo",
     "Déplacez l'équipement vers P (Stationnement) pour réparer",
     "将齿轮换到P（停车）以进行修理",
     "تحويل العتاد إلى P (وقوف السيارات) للحصول على إصلاح",
     "Mude a marcha para P (Estacionamento) para reparar",
     "Onarım almak için dişliyi P (Park etme) konumuna getirin.",
     "修理するにはギアをP（駐車場）に移動します",
     "Umschalten des Getriebes auf P (Parken), um repariert zu werden"},
}};

// Each level pairs with one table row in OnTriggerEnter: level 1 with index 0 (fuel), level 2 with
// index 1 (workshop).
constexpr int kFuelHintLevel = 1;
constexpr int kWorkshopHintLevel = 2;
constexpr const char* kHintTitle = "Now!";

}  // namespace

// Looks the marking up afresh through the parent on each call, so no reference is kept between
// events. A trigger object without a parent is treated like a missing marking.
void BorderChange::Mark(const char* name, bool active) {
  Object* zone = gameObject()->parent();
  Object* marking = zone ? zone->Find(name) : nullptr;
  if (!marking) {
    // The key carries the marking's name, which keeps a missing "Arrow" distinct from a missing
    // "BlueBorder".
    if (Ordinary()) link_.Miss(Cat("mark:", name), Cat("no \"", name, "\" beside ", gameObject()->Path()));
    return;
  }
  marking->SetActive(active);
}

void BorderChange::OnEnable() {
  if (Ordinary()) {
    // The arrow keeps whatever the scene gave it.
    Mark("BlueBorder", false);
    Mark("OrangeBorder", true);
    return;
  }
  // Station zones may have been built with markings, so any present are hidden; absent ones pass
  // silently in Mark.
  Mark("Arrow", false);
  Mark("BlueBorder", false);
  Mark("OrangeBorder", false);
}

void BorderChange::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("BusBase")) return;
  if (Ordinary()) {
    Mark("Arrow", false);
    Mark("BlueBorder", true);
    Mark("OrangeBorder", false);
    return;
  }
  // isFuelPump is tested first, so a zone with both flags set acts as a fuel station.
  const int level = isFuelPump ? kFuelHintLevel : kWorkshopHintLevel;
  // GetStaticInt yields an optional, and an empty one compares unequal to any number, so an
  // unreadable stage or level also means no hint.
  if (link_.GetStaticInt("SceneHandler", "CurrentStage") != 0 || link_.GetStaticInt("SceneHandler", "CurrentLevel") != level)
    return;
  ShowParkingHint(isFuelPump ? 0 : 1);
}

void BorderChange::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("BusBase")) return;
  // Runs before the Ordinary() test, so leaving any kind of zone asks the director to hide its
  // small instruction, whether or not this zone showed one.
  link_.CallOn(engine().Find("SceneHandler"), "SceneHandler", "HideSmallInstruction");
  if (!Ordinary()) return;
  Mark("Arrow", true);
  Mark("BlueBorder", false);
  Mark("OrangeBorder", true);
}

// The steps run from essential to optional: without the director or its group nothing is shown,
// while a missing hand only leaves the hint without its pointer.
void BorderChange::ShowParkingHint(int row) {
  Component* director = link_.Find(engine().Find("SceneHandler"), "SceneHandler");
  if (!director) return;
  const std::optional<Value> field = link_.Get(director, "InstructionGroup");
  // The member arrives as a generic Value; a wrong type, an empty reference and a failed read all
  // end as a null group.
  const ObjectValue* groupRef = field ? field->as<ObjectValue>() : nullptr;
  Object* group = groupRef ? groupRef->object : nullptr;
  if (!group) {
    link_.Miss("group", "the level director has no InstructionGroup");
    return;
  }
  group->SetActive(true);

  // row counts from 0, so 0 selects the entry labelled "Row 1".
  const LocalizedMessage& m = kParkingHints[std::size_t(row)];
  // The enum value is used directly as the array index, so MessageLanguage must keep the order of
  // the table's columns.
  auto s = [&](MessageLanguage l) { return std::string(m[std::size_t(l)]); };
  using L = MessageLanguage;
  // The message travels through the static Task, set before the call below, which passes only the
  // title.
  link_.SetStatic("SceneHandler", "Task",
                  Value(GetTextPerLanguage(s(L::English), s(L::Russian), s(L::Spanish), s(L::French), s(L::Chinese),
                                           s(L::Arabic), s(L::Portuguese), s(L::Turkish), s(L::Japanese), s(L::German))));
  link_.Call(director, "ShowSmallInstruction", Value(std::string(kHintTitle)));

  // The hand points at the HUD's P control as the overlay shows it.
  Object* parking = NameLink::FindBelow(group, "Parking");
  Object* hand = NameLink::FindBelow(group, "HandObject");
  if (!parking || !hand) {
    link_.Miss("hand", Cat("no \"Parking\" or \"HandObject\" under ", group->Path()));
    return;
  }
  // Copied on each showing, so the hand follows the control's current placement.
  hand->SetPosition(parking->position());
  hand->SetEulerAngles(parking->eulerAngles());
  hand->SetLocalScale(parking->localScale());
}

std::string BorderChange::GetTextPerLanguage(const std::string& English, const std::string& Russian,
                                             const std::string& Spanish, const std::string& French,
                                             const std::string& Chinese, const std::string& Arabic,
                                             const std::string& Portuguese, const std::string& Turkish,
                                             const std::string& Japanese, const std::string& German) const {
  // The parameters must stay in the table's language order, because ChooseText receives only
  // positions, not language names.
  const LocalizedMessage texts = {English, Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German};
  return ChooseText(texts, engine().device().systemLanguage());
}

void BorderChange::Reflect(ClassBuilder<BorderChange>& c) {
  c.Field("isFuelPump", &BorderChange::isFuelPump).Field("isWorkshop", &BorderChange::isWorkshop);
}
KS_DEFINE_COMPONENT(BorderChange)

}  // namespace ks

#include "game/world/service_stations.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/station_links.h"

namespace ks {

namespace {

constexpr float kFullPrice = 1000;
constexpr int kHealthyBus = 100;

// Children of "PopUpNotification".
constexpr std::size_t kChargeNotice = 4;
constexpr std::size_t kShortfallNotice = 12;

// Each step is held in a float of its own, as the price is defined in single precision.
int Truncated(float missingShare) {
  const float price = missingShare * kFullPrice;
  return int(price);
}

// The Bus_Control of the collider's root when that root is the player's bus, it is parked and
// the player's bus stands still; null otherwise (also when the scene lacks a part of it).
Component* StandingBus(NameLink& link, const Engine& engine, Collider& other) {
  Object* root = other.gameObject()->root();
  if (!root->CompareTag("Player")) return nullptr;
  Component* bus = link.Find(root, "Bus_Control", /*quiet=*/true);
  if (!bus || !link.GetBool(bus, "Parked").value_or(false)) return nullptr;
  const std::optional<double> speed = link.GetNumber(stations::PlayerBus(link, engine), "Speed");
  if (!speed || *speed != 0) return nullptr;
  return bus;
}

void ShowShortfall(NameLink& link, const Engine& engine, int price) {
  Object* notice = stations::Notice(link, engine, kShortfallNotice);
  if (!notice) return;
  link.SetTextBelow(link.Child(notice, "cash"), Cat(price));
  notice->SetActive(true);
}

void ShowCharge(NameLink& link, const Engine& engine, int price) {
  Object* notice = stations::Notice(link, engine, kChargeNotice);
  if (!notice) return;
  link.SetTextBelow(notice, Cat("-", price));
  notice->SetActive(true);
}

// Charges `price` when the player has it: true when paid.
bool Pay(NameLink& link, const Engine& engine, const char* owner, int price) {
  const int cash = PlayerPrefs::GetInt("TotalCash");
  if (cash < price) {
    ShowShortfall(link, engine, price);
    return false;
  }
  // A charge the store did not keep would hand out the fill for nothing.
  if (!PlayerPrefs::SetInt("TotalCash", cash - price)) {
    Log::Error(owner, ": the charge of ", price, " could not be stored; nothing is sold");
    return false;
  }
  ShowCharge(link, engine, price);
  return true;
}

}  // namespace

int FuelPrice(float fuel, float maxFuel) {
  if (!(maxFuel > 0) || fuel >= maxFuel) return 0;
  if (!(fuel > 0)) return int(kFullPrice);
  const float share = fuel / maxFuel;
  const float missing = 1.0f - share;
  return Truncated(missing);
}

int RepairPrice(int health) {
  if (health >= kHealthyBus) return 0;
  if (health <= 0) return int(kFullPrice);
  const float down = float(health) / -100.0f;
  const float missing = down + 1.0f;
  return Truncated(missing);
}

// ---- FuelScript --------------------------------------------------------------------------------

void FuelScript::OnTriggerStay(Collider& other) {
  if (FuelAnimDone) return;
  Component* bus = StandingBus(link_, engine(), other);
  if (!bus) return;
  // Without its animation the station could take the money and never fill the tank.
  if (!FuelCanvas) {
    link_.Miss("template", Cat(gameObject()->Path(), ": FuelCanvas is not set; the station does not serve"));
    return;
  }
  const std::optional<int> stage = link_.GetStaticInt("SceneHandler", "CurrentStage");
  if (!stage) return;

  if (*stage != 0) {
    const std::optional<double> fuel = link_.GetNumber(bus, "fuel");
    const std::optional<double> maxFuel = link_.GetNumber(bus, "MaxFuel");
    if (!fuel || !maxFuel) return;
    price = FuelPrice(float(*fuel), float(*maxFuel));
    if (Pay(link_, engine(), "FuelScript", price)) engine().Instantiate(*FuelCanvas);
  } else {
    engine().Instantiate(*FuelCanvas);
    if (Object* xp = stations::Notice(link_, engine(), "XpGot")) xp->SetActive(true);
    PlayerPrefs::SetInt("TotalXP", AddClamped(PlayerPrefs::GetInt("TotalXP"), kFreeRefuelXP));
  }
  Invoke("RenewIt", kRestSeconds);
  FuelAnimDone = true;
}

void FuelScript::RenewIt() {
  if (Object* station = gameObject()->parent()) station->SetActive(true);
  FuelAnimDone = false;
}

void FuelScript::Reflect(ClassBuilder<FuelScript>& c) {
  c.Field("FuelCanvas", &FuelScript::FuelCanvas)
      .Field("FuelAnimDone", &FuelScript::FuelAnimDone)
      .Field("price", &FuelScript::price)
      .Op("RenewIt", &FuelScript::RenewIt);
}
KS_DEFINE_COMPONENT(FuelScript)

// ---- HealScript --------------------------------------------------------------------------------

void HealScript::OnTriggerStay(Collider& other) {
  if (HealthAnimDone) return;
  Component* bus = StandingBus(link_, engine(), other);
  if (!bus) return;
  if (!HealthCanvas) {
    link_.Miss("template", Cat(gameObject()->Path(), ": HealthCanvas is not set; the workshop does not serve"));
    return;
  }
  const std::optional<double> health = link_.GetNumber(bus, "Health");
  if (!health) return;
  price = RepairPrice(int(*health));
  if (Pay(link_, engine(), "HealScript", price)) engine().Instantiate(*HealthCanvas);

  // Scheduled before the workshop goes: the call runs while this component is inactive.
  Invoke("RenewIt", kRestSeconds);
  HealthAnimDone = true;
  if (Object* workshop = gameObject()->parent()) workshop->SetActive(false);
}

void HealScript::RenewIt() {
  if (Object* workshop = gameObject()->parent()) workshop->SetActive(true);
  HealthAnimDone = false;
}

void HealScript::Reflect(ClassBuilder<HealScript>& c) {
  c.Field("HealthCanvas", &HealScript::HealthCanvas)
      .Field("HealthAnimDone", &HealScript::HealthAnimDone)
      .Field("price", &HealScript::price)
      .Op("RenewIt", &HealScript::RenewIt);
}
KS_DEFINE_COMPONENT(HealScript)

}  // namespace ks

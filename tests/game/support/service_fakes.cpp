/*
 * Records what the level code asks of the recovery, ad and device services and lets a test supply
 * the outcome. A rewarded video request keeps its receiver, and FinishVideo later passes the
 * result to it by operation name. StartProbe hands out a shared probe, and FinishProbe completes
 * that same object. Ad calls go both to the coordinator's own list and to the shared call log.
 */
#include "tests/game/support/service_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/support/call_log.h"

namespace ks::fake {

void GeneralGameHandler::Reflect(ClassBuilder<GeneralGameHandler>& c) {
  c.Field("renewed", &GeneralGameHandler::renewed)
      .Field("PayCanvas", &GeneralGameHandler::PayCanvas)
      .Field("PauseCanvas", &GeneralGameHandler::PauseCanvas)
      .Op("SOSAndRenew", &GeneralGameHandler::SOSAndRenew)
      .Op("SubtractOneGrandCash", &GeneralGameHandler::SubtractOneGrandCash)
      .Op("ShowControlCanvas", &GeneralGameHandler::ShowControlCanvas)
      .Op("FuelRefill", &GeneralGameHandler::FuelRefill);
}
KS_DEFINE_COMPONENT(GeneralGameHandler)

void GeneralGameHandler::FuelRefill() {
  ++refills;
  Object* player = engine().FindWithTag("Player");
  // The bus is reached by class and operation name, so this does not depend on the controller's
  // C++ type. Without a player or a controller only the count changes.
  if (Component* bus = player ? player->GetComponent("Bus_Control") : nullptr) bus->CallOperation("Fuel_Reset", Value{});
}

Ref<AdManager> AdManager::instance;

void AdManager::Reflect(ClassBuilder<AdManager>& c) {
  c.Static("instance", &AdManager::instance)
      .Op("show_interstitial", &AdManager::show_interstitial)
      .Op("HideWrapperBanner", &AdManager::HideWrapperBanner)
      .Op("ShowWrapperInterstitial", &AdManager::ShowWrapperInterstitial)
      .Op("ShowWrapperRewardedVideo", &AdManager::ShowWrapperRewardedVideo);
}
KS_DEFINE_COMPONENT(AdManager)

void AdManager::FinishVideo(bool watched) {
  Object* receiver = rewardReceiver.get();
  if (!receiver) {
    ADD_FAILURE() << "no video was asked for";
    return;
  }
  // Components are asked in order, and only the first one with the operation hears the outcome.
  for (std::size_t i = 0; i < receiver->componentCount(); ++i)
    if (receiver->componentAt(i)->GetClass().FindOp("RewardAction")) {
      receiver->componentAt(i)->CallOperation("RewardAction", Value(watched));
      return;
    }
  ADD_FAILURE() << receiver->Path() << " has no RewardAction to hear the video's end";
}

int AdManager::Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

void AdManager::Hear(const char* op) {
  calls.push_back(op);
  Calls().Note(*this, op);
}

std::shared_ptr<ConnectionProbe> Platform::StartProbe(const std::string& url) {
  probes.push_back(url);
  // A new probe replaces the pending one, so FinishProbe ends only the latest.
  pending = std::make_shared<ConnectionProbe>();
  return pending;
}

bool Platform::OpenURL(const std::string& url) {
  // A refused link is not recorded.
  if (canOpen) opened.push_back(url);
  return canOpen;
}

void Platform::FinishProbe(bool ok) {
  ASSERT_NE(pending, nullptr) << "no connection probe was started";
  // The result is in place before isDone is raised, so code that waits for isDone can read it.
  pending->failed = !ok;
  pending->progress = 1;
  pending->isDone = true;
}

void RegisterAdManagerFake() { AdManager::StaticClass(); }
void RegisterGameHandlerFake() { GeneralGameHandler::StaticClass(); }

}  // namespace ks::fake

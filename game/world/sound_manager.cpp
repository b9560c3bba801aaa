/*
 * Plays named effects through the one AudioSource that sits on the same object. Nearly all methods
 * hand their clip to OneShot, which fetches the source and layers the clip over what is already
 * playing. The horn and the large scream work on the source itself, so they affect the other
 * sounds on that object. No playing state is kept here; the source holds it all.
 */
#include "game/world/sound_manager.h"

#include "engine/core/log.h"

namespace ks {

// Looks the source up at each call instead of caching it, so a missing AudioSource shows up as an
// exception at the first effect asked for, not when the object is created.
AudioSource& SoundManager::Source() const {
  AudioSource* s = GetComponent<AudioSource>();
  if (!s) throw MissingObject(Cat(gameObject()->Path(), " has no AudioSource to play on"));
  return *s;
}

// A clip the scene left unassigned plays nothing.
void SoundManager::OneShot(const std::shared_ptr<AudioClip>& clip) const { Source().PlayOneShot(clip); }

void SoundManager::PlayCheckPointSound() { OneShot(CheckPoint); }
// Stopping first makes repeated presses restart the horn instead of piling up copies. It also ends
// a large scream in progress.
void SoundManager::PlayHorn() {
  Source().Stop();
  OneShot(horn);
}
void SoundManager::PlayCashLoseSound() { OneShot(Cash); }
void SoundManager::PlaySmallScream() { OneShot(scream1); }
// Played as the source's own clip, not as a one-shot, so a second call starts it over instead of
// layering it. The clip stays assigned afterwards, so a later plain Play on this source would
// sound scream2 again.
void SoundManager::PlayLargeScream() {
  AudioSource& s = Source();
  s.clip = scream2;
  s.Play();
}
void SoundManager::StopLargeScream() { Source().Stop(); }
void SoundManager::PlayFailSound() { OneShot(FailSound); }
void SoundManager::PlayEngineStart1() { OneShot(EngineStart1); }
void SoundManager::PlayEngineOff() { OneShot(EngineOff); }
void SoundManager::PlayEngineOnOff() { OneShot(EngineOnOff); }
void SoundManager::PlayGearSound() { OneShot(gear); }
void SoundManager::PlayReverseSound() { OneShot(ReverseSound); }
void SoundManager::PlayIndicatorSound() { OneShot(IndicatorSound); }
void SoundManager::PlayFuelSound() { OneShot(fuelFill); }
void SoundManager::PlayClickSound() { OneShot(Click); }

// The strings are what scene data and callers by name use. Renaming a member in C++ while keeping
// its string leaves them working; changing the string breaks them.
void SoundManager::Reflect(ClassBuilder<SoundManager>& c) {
  c.Field("Cash", &SoundManager::Cash)
      .Field("horn", &SoundManager::horn)
      .Field("scream1", &SoundManager::scream1)
      .Field("scream2", &SoundManager::scream2)
      .Field("EngineStart1", &SoundManager::EngineStart1)
      .Field("gear", &SoundManager::gear)
      .Field("ReverseSound", &SoundManager::ReverseSound)
      .Field("fuelFill", &SoundManager::fuelFill)
      .Field("Click", &SoundManager::Click)
      .Field("EngineOff", &SoundManager::EngineOff)
      .Field("EngineOnOff", &SoundManager::EngineOnOff)
      .Field("FailSound", &SoundManager::FailSound)
      .Field("IndicatorSound", &SoundManager::IndicatorSound)
      .Field("CheckPoint", &SoundManager::CheckPoint)
      .Op("PlayCheckPointSound", &SoundManager::PlayCheckPointSound)
      .Op("PlayHorn", &SoundManager::PlayHorn)
      .Op("PlayCashLoseSound", &SoundManager::PlayCashLoseSound)
      .Op("PlaySmallScream", &SoundManager::PlaySmallScream)
      .Op("PlayLargeScream", &SoundManager::PlayLargeScream)
      .Op("StopLargeScream", &SoundManager::StopLargeScream)
      .Op("PlayFailSound", &SoundManager::PlayFailSound)
      .Op("PlayEngineStart1", &SoundManager::PlayEngineStart1)
      .Op("PlayEngineOff", &SoundManager::PlayEngineOff)
      .Op("PlayEngineOnOff", &SoundManager::PlayEngineOnOff)
      .Op("PlayGearSound", &SoundManager::PlayGearSound)
      .Op("PlayReverseSound", &SoundManager::PlayReverseSound)
      .Op("PlayIndicatorSound", &SoundManager::PlayIndicatorSound)
      .Op("PlayFuelSound", &SoundManager::PlayFuelSound)
      .Op("PlayClickSound", &SoundManager::PlayClickSound);
}
KS_DEFINE_COMPONENT(SoundManager)

}  // namespace ks

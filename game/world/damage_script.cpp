#include "game/world/damage_script.h"

namespace ks {

void DamageScript::Reflect(ClassBuilder<DamageScript>& c) {
  c.Field("buttonSound", &DamageScript::buttonSound).Op("ButtonClick", &DamageScript::ButtonClick);
}
KS_DEFINE_COMPONENT(DamageScript)

void DamageScript::ButtonClick() {
  // Throws MissingObject (logged once) when the panel was built without its audio source.
  auto* source = GetComponent<AudioSource>();
  if (!source) throw MissingObject(object().Path() + ": DamageScript has no AudioSource beside it");
  source->PlayOneShot(buttonSound);
}

}  // namespace ks

#include "game/world/self_destruct.h"

#include "engine/anim/animator.h"

namespace ks {

void SelfDestruct::OnEnable() {
  // Timers of an earlier showing would cut this one short.
  CancelInvoke("ExitIt");
  CancelInvoke("ExitIt2");
  if (isCash)
    Invoke("ExitIt2", 2.0f);
  else
    Invoke("ExitIt", 1.5f);
}

// The animator keeps its parameters while the notice is hidden: left set, "Exit" would play
// the exit animation the moment the notice is shown again.
void SelfDestruct::OnDisable() {
  if (auto* a = GetComponent<Animator>()) a->SetBool("Exit", false);
}

void SelfDestruct::ExitIt() {
  Animator* a = GetComponent<Animator>();
  if (!a) throw MissingObject("the notice has no Animator for its exit");
  a->SetBool("Exit", true);
  Invoke("ExitIt2", 1.5f);
}

void SelfDestruct::ExitIt2() { gameObject()->SetActive(false); }

void SelfDestruct::Reflect(ClassBuilder<SelfDestruct>& c) {
  c.Field("isCash", &SelfDestruct::isCash).Op("ExitIt", &SelfDestruct::ExitIt).Op("ExitIt2", &SelfDestruct::ExitIt2);
}
KS_DEFINE_COMPONENT(SelfDestruct)

}  // namespace ks

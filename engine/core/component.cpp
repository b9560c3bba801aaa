/*
 * Connects a component to its object and engine: enabling, operations called by name, scheduled
 * calls and timed sequences. Scheduling and sequences are passed on to the engine's scheduler and
 * coroutine runner after an inWorld check, because engine() throws for a component outside a
 * world. Operations are found by name in the class description, both for immediate calls and
 * before scheduling.
 */
#include "engine/core/component.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks {

const ClassInfo& Component::StaticClass() {
  static const ClassInfo& info = [] () -> const ClassInfo& {
    // The function-local static runs this lambda once, so the class is registered a single time
    // and later calls return the same description.
    auto* ci = new ClassInfo;
    ci->name = "Component";
    ci->frameCallbacks = 0;  // its callbacks do nothing
    ClassRegistry::Add(ci);
    return *ci;
  }();
  return info;
}

Component::~Component() = default;

Engine& Component::engine() const {
  if (!object_ || !object_->engine()) throw MissingObject("component is not in a world");
  return *object_->engine();
}

bool Component::inWorld() const { return object_ && object_->engine(); }

void Component::SetEnabled(bool enabled) {
  // Setting the same value again stops here, so the engine hears only of real changes. Outside a
  // world the flag is just stored.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (inWorld()) object_->engine()->ComponentEnabledChanged(this);
}

const std::string& Component::name() const { return object_->name(); }
const std::string& Component::tag() const { return object_->tag(); }
bool Component::CompareTag(std::string_view t) const { return object_->CompareTag(t); }

bool Component::CallOperation(std::string_view name, const Value& arg, std::string* error) {
  const OpInfo* op = GetClass().FindOp(std::string(name));
  std::string err;
  if (!op) {
    err = "no operation '" + std::string(name) + "' on " + GetClass().name;
    if (error) *error = err;
    return false;
  }
  bool ok = false;
  try {
    ok = op->invoke(this, arg, err);
  } catch (const std::exception& e) {
    err = e.what();
    ok = false;
    // An exception is reported to the engine as well as returned to the caller; an operation that
    // merely returns false is not reported.
    if (inWorld()) engine().ReportFailure(this, op->name.c_str(), e.what());
  }
  if (!ok && error) *error = err;
  return ok;
}

namespace {
// A scheduled call has no argument to pass, so only operations without one qualify; the
// check is made once here rather than failing at every repetition.
bool Schedulable(const Component& c, const char* what, std::string_view operation) {
  const OpInfo* op = c.GetClass().FindOp(std::string(operation));
  if (!op) {
    Log::Error(what, ": ", c.GetClass().name, " has no operation '", operation, "'");
    return false;
  }
  if (op->arg) {
    Log::Error(what, ": ", c.GetClass().name, " operation '", operation, "' takes an argument; it cannot be scheduled");
    return false;
  }
  return true;
}
// Zero, negative, infinite and NaN inputs become 0, so a bad delay makes the call due at the
// current game time.
double Seconds(float s) { return std::isfinite(s) && s > 0 ? ExactDecimal(s) : 0.0; }
}  // namespace

void Component::Invoke(std::string_view operation, float delay) {
  if (!inWorld() || !Schedulable(*this, "Invoke", operation)) return;
  Engine& e = engine();
  // The interval slot holds -1 here, a value InvokeRepeating cannot pass because Seconds turns
  // anything not positive into 0.
  e.scheduler().Add(this, operation, e.time().timeExact() + Seconds(delay), -1);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float interval) {
  if (!inWorld() || !Schedulable(*this, "InvokeRepeating", operation)) return;
  Engine& e = engine();
  e.scheduler().Add(this, operation, e.time().timeExact() + Seconds(delay), Seconds(interval));
}

void Component::CancelInvoke() {
  if (inWorld()) engine().scheduler().Cancel(this);
}
void Component::CancelInvoke(std::string_view operation) {
  if (inWorld()) engine().scheduler().Cancel(this, operation);
}
bool Component::IsInvoking() const { return inWorld() && object_->engine()->scheduler().Pending(this); }
bool Component::IsInvoking(std::string_view operation) const {
  return inWorld() && object_->engine()->scheduler().Pending(this, operation);
}

CoroutineId Component::StartCoroutine(Coroutine c) {
  if (!inWorld() || !object_->activeInHierarchy() || destroyed_) {
    Log::Warning("StartCoroutine: ", GetClass().name, " on ", object_ ? object_->Path() : std::string("?"),
                 " is not active; the sequence does not start");
    // `c` still owns its frame and destroys it on return. None of the body has run, since a
    // sequence is created suspended.
    return 0;
  }
  return engine().coroutines().Start(this, std::move(c));
}

void Component::StopCoroutine(CoroutineId id) {
  if (inWorld()) engine().coroutines().Stop(id);
}
void Component::StopAllCoroutines() {
  if (inWorld()) engine().coroutines().StopAll(this);
}

}  // namespace ks

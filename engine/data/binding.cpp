/*
 * Runs an operation on a target's component by its textual names, and checks the same names and
 * argument fields beforehand for bindings read from files. An event copies its list and invokes
 * the entries in turn; each entry finds the component, then the operation, then picks the argument
 * to pass. ValidateBinding reports its first problem through an error string, while Invoke logs
 * and returns false. The two walk similar steps separately, so a new argument kind must be added
 * to both paths.
 */
#include "engine/data/binding.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks {

// These names are the keys used in files, and ArgFieldOf returns the same spellings for the
// argument fields; rename them together.
void EventBinding::Reflect(RecordBuilder<EventBinding>& r) {
  r.Field("target", &EventBinding::target)
      .Field("component", &EventBinding::component)
      .Field("operation", &EventBinding::operation)
      .Field("arg", &EventBinding::arg)
      .Field("intArg", &EventBinding::intArg)
      .Field("floatArg", &EventBinding::floatArg)
      .Field("boolArg", &EventBinding::boolArg)
      .Field("stringArg", &EventBinding::stringArg)
      .Field("objectArg", &EventBinding::objectArg);
}

Value EventBinding::FixedArgument() const {
  switch (arg) {
    case BindingArg::None: return {};
    case BindingArg::Int: return Value(intArg);
    case BindingArg::Float: return Value(floatArg);
    case BindingArg::Bool: return Value(boolArg);
    case BindingArg::String: return Value(stringArg);
    case BindingArg::Object: return Value(ObjectValue{objectArg.get()});
  }
  return {};
}

namespace {

std::string Label(const EventBinding& b) { return b.component + "." + b.operation; }

// Whether a fixed argument of this kind converts to what the operation takes.
bool Suits(BindingArg a, const TypeDesc& want) {
  // An Int argument also suits a Float operation, so intArg 2 can feed one, but a Float never
  // suits an Int. Kinds that fall to the default, such as vectors or lists, cannot be given as a
  // fixed argument.
  switch (want.kind) {
    case Kind::Int:
    case Kind::Enum: return a == BindingArg::Int;
    case Kind::Float: return a == BindingArg::Float || a == BindingArg::Int;
    case Kind::Bool: return a == BindingArg::Bool;
    case Kind::String: return a == BindingArg::String;
    case Kind::Object:
    case Kind::Component: return a == BindingArg::Object;
    default: return false;
  }
}

}  // namespace

const char* ArgFieldOf(BindingArg a) {
  switch (a) {
    case BindingArg::Int: return "intArg";
    case BindingArg::Float: return "floatArg";
    case BindingArg::Bool: return "boolArg";
    case BindingArg::String: return "stringArg";
    case BindingArg::Object: return "objectArg";
    case BindingArg::None: break;
  }
  return "";
}

bool ValidateBinding(const EventBinding& b, std::string& error) {
  if (b.component.empty()) return error = "'component' is missing", false;
  if (b.operation.empty()) return error = "'operation' is missing", false;
  const ClassInfo* cls = ClassRegistry::Find(b.component);
  if (!cls) return error = "unknown component class '" + b.component + "'", false;
  const OpInfo* op = cls->FindOp(b.operation);
  if (!op) return error = b.component + " has no operation '" + b.operation + "'", false;
  Object* t = b.target.get();
  if (!t) return error = "'target' is missing", false;
  if (!t->GetComponent(*cls)) return error = "target " + t->Path() + " has no " + b.component, false;
  if (b.arg != BindingArg::None) {
    if (!op->arg) return error = Label(b) + " takes no argument, but arg is set", false;
    if (!Suits(b.arg, *op->arg))
      return error = Label(b) + " takes " + op->arg->name + ", not " + EnumNames<BindingArg>::Get()[int(b.arg)], false;
  }
  // Indexed by BindingArg, so the order must follow the enum, with None first. With arg Float,
  // floatArg 0.5 and intArg 3, index 1 is set and differs from the chosen kind, so intArg is
  // reported. A field holding its zero value counts as unset.
  const bool stray[] = {false, b.intArg != 0, b.floatArg != 0, b.boolArg, !b.stringArg.empty(), b.objectArg.get() != nullptr};
  for (BindingArg a : {BindingArg::Int, BindingArg::Float, BindingArg::Bool, BindingArg::String, BindingArg::Object})
    if (a != b.arg && stray[int(a)])
      return error = std::string("'") + ArgFieldOf(a) + "' is set but arg is " + EnumNames<BindingArg>::Get()[int(b.arg)], false;
  return true;
}

bool EventBinding::Invoke(Engine& engine, const Value& eventArg) const {
  Object* t = target.get();
  if (!t || t->engine() != &engine) {
    Log::Error("event binding ", Label(*this), ": the target is missing");
    return false;
  }
  Component* c = t->GetComponent(std::string_view(component));
  if (!c) {
    Log::Error("event binding ", Label(*this), ": ", t->Path(), " has no ", component);
    return false;
  }
  // Looked up on the component's actual class, so a binding that names a base class can still
  // reach an operation of the derived one.
  const OpInfo* op = c->GetClass().FindOp(operation);
  if (!op) {
    Log::Error("event binding ", Label(*this), ": ", c->GetClass().name, " has no operation '", operation, "'");
    return false;
  }
  Value a;
  // An operation without a parameter gets an empty value even when the event carries one, so a
  // slider can drive it too.
  if (op->arg) a = arg != BindingArg::None ? FixedArgument() : eventArg;
  std::string err;
  if (!c->CallOperation(operation, a, &err)) {
    Log::Error("event binding ", Label(*this), " on ", t->Path(), " failed: ", err);
    return false;
  }
  return true;
}

void Event::Invoke(Engine& engine, const Value& eventArg) const {
  // An operation may change this very list (a menu rebinding its buttons): run a copy.
  const std::vector<EventBinding> snapshot = bindings;
  // Results are ignored because a failing binding has already logged. Bindings removed during the
  // run still fire this time, and added ones wait for the next Invoke.
  for (const EventBinding& b : snapshot) b.Invoke(engine, eventArg);
}

}  // namespace ks

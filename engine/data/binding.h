// UI event bindings: a list of "call this operation on that object's component" entries that
// a button, toggle or slider runs when it fires. Each entry is a reflected record, so an
// event is an ordinary component field and reads from scene files:
//
//   "onClick": [ { "target": {"ref": "/SceneHandler"}, "component": "SceneHandler",
//                  "operation": "Pause" },
//                { "target": {"ref": "/Audio"}, "component": "Mixer", "operation": "SetVolume",
//                  "arg": "Float", "floatArg": 0.5 } ]
//
// The operation is called by name through the class's reflection (Component::CallOperation).
// In play, a missing target, component or operation costs one log line and never a crash.
// Depends on engine/core only.
#pragma once
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/value.h"

namespace ks {

class Engine;
class Object;

// Which fixed argument a binding passes. None: the operation gets the event's own argument
// (a slider's value, a toggle's state) if it takes one.
enum class BindingArg { None, Int, Float, Bool, String, Object };
template <> struct EnumNames<BindingArg> {
  static std::vector<std::string> Get() { return {"None", "Int", "Float", "Bool", "String", "Object"}; }
};

struct EventBinding {
  static constexpr const char* kRecordName = "EventBinding";
  static void Reflect(RecordBuilder<EventBinding>& r);

  Ref<Object> target;
  std::string component;  // class name on the target (a base class name works too)
  std::string operation;
  BindingArg arg = BindingArg::None;
  int intArg = 0;
  float floatArg = 0;
  bool boolArg = false;
  std::string stringArg;
  Ref<Object> objectArg;

  // The fixed argument as a value; empty for None.
  Value FixedArgument() const;
  // Calls the operation; false (with one log line) when it cannot.
  bool Invoke(Engine& engine, const Value& eventArg = {}) const;
};

struct Event {
  std::vector<EventBinding> bindings;

  // Runs every binding in order, each on its own: one that fails does not stop the rest.
  void Invoke(Engine& engine, const Value& eventArg = {}) const;
  bool empty() const { return bindings.empty(); }
};

// Checks a binding read from a file: the class and operation exist, the target carries that
// class, the fixed argument suits the operation, and no argument field that the chosen kind
// would ignore holds a value (a "floatArg" without "arg": "Float" is a mistake, not a choice).
bool ValidateBinding(const EventBinding& b, std::string& error);

// The record field that holds the fixed argument of kind `a` ("" for None).
const char* ArgFieldOf(BindingArg a);

// An event is read and written as the plain list of its bindings.
template <> struct TypeTraits<Event> {
  static TypeDesc Desc() {
    TypeDesc d = TypeTraits<std::vector<EventBinding>>::Desc();
    d.name = "event";
    return d;
  }
  static Value To(const Event& e) { return TypeTraits<std::vector<EventBinding>>::To(e.bindings); }
  static bool From(const Value& v, Event& out, std::string& err) {
    return TypeTraits<std::vector<EventBinding>>::From(v, out.bindings, err);
  }
};

}  // namespace ks

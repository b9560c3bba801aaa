// Field and operation reflection: each component class (and each plain record type) declares
// its fields, public operations and statics once, in a static Reflect function. Scene and
// prefab reading, prefab copies, scheduled calls by name, UI event bindings and the scenario
// harness all work from that one declaration.
//
//   class Bus_Control : public Component {
//     KS_COMPONENT(Bus_Control, Component)
//     float Fuel = 100;
//     void StartEngine();
//   };
//   void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
//     c.Field("Fuel", &Bus_Control::Fuel).Op("StartEngine", &Bus_Control::StartEngine);
//   }
//   KS_DEFINE_COMPONENT(Bus_Control)
//
// Depends on value.h and ref.h only; it never touches a scene.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/value.h"

namespace ks {

class Component;
class Object;
class Asset;
struct ClassInfo;
struct RecordInfo;

enum class Kind { Int, Float, Bool, String, Vec2, Vec3, Vec4, Color, Quat, Enum, Object, Component, Asset, Record, List };

struct TypeDesc {
  Kind kind = Kind::Int;
  std::string name;                                   // readable type name
  const ClassInfo* (*componentClass)() = nullptr;     // Kind::Component
  std::string assetType;                              // Kind::Asset
  const RecordInfo* (*record)() = nullptr;            // Kind::Record
  std::vector<std::string> enumNames;                 // Kind::Enum (may be empty)
  std::shared_ptr<TypeDesc> element;                  // Kind::List
};

inline TypeDesc MakeDesc(Kind k, std::string name) {
  TypeDesc d;
  d.kind = k;
  d.name = std::move(name);
  return d;
}

// One declared field. `self` is the address of the declaring record, or a Component* for a
// component class.
struct FieldInfo {
  std::string name;
  TypeDesc type;
  std::function<Value(const void* self)> get;
  std::function<bool(void* self, const Value& v, std::string& error)> set;
};

struct OpInfo {
  std::string name;
  std::shared_ptr<TypeDesc> arg;  // null: no argument
  std::function<bool(Component* self, const Value& arg, std::string& error)> invoke;
};

struct StaticInfo {
  std::string name;
  TypeDesc type;
  std::function<Value()> get;
  std::function<bool(const Value& v, std::string& error)> set;
};

struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(const std::string& name) const;
};

// The per-frame callbacks of a component, as bits: a class's set says which of them it (or a
// base) overrides, so the engine's loops skip the components that would do nothing there.
enum FrameCallback : unsigned {
  kFixedUpdateCallback = 1u << 0,
  kUpdateCallback = 1u << 1,
  kLateUpdateCallback = 1u << 2,
  kOnGUICallback = 1u << 3,
};
inline constexpr int kFrameCallbackCount = 4;
inline constexpr unsigned kAllFrameCallbacks = (1u << kFrameCallbackCount) - 1;

struct ClassInfo {
  std::string name;
  const ClassInfo* base = nullptr;
  int executionOrder = 0;
  // Set from the class itself when it is defined; a class made by hand gets every callback.
  unsigned frameCallbacks = kAllFrameCallbacks;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
  std::vector<FieldInfo> fields;                       // own fields only
  std::vector<OpInfo> ops;
  std::vector<StaticInfo> statics;

  bool IsA(const ClassInfo& other) const;
  // These search base classes too.
  const FieldInfo* FindField(const std::string& name) const;
  const OpInfo* FindOp(const std::string& name) const;
  const StaticInfo* FindStatic(const std::string& name) const;
  // Every field, base classes first.
  std::vector<const FieldInfo*> AllFields() const;
};

// Every class that was defined, by name. Filled when a class's StaticClass() first runs;
// modules call their registration function (which touches each class) at start-up.
class ClassRegistry {
public:
  static const ClassInfo* Find(const std::string& name);
  static void Add(const ClassInfo* info);
  static std::vector<const ClassInfo*> All();
};

// ---- type traits: how a C++ type maps onto a Value -------------------------------------

template <class T, class = void> struct TypeTraits;  // undefined: a field of this type is an error

template <class T> concept ReflectedRecord = requires { &T::Reflect; } && !std::is_base_of_v<Component, T>;

std::string ErrExpected(const char* what, const Value& got);

#define KS_SIMPLE_TRAIT(CppType, KindName, Readable)                                    \
  template <> struct TypeTraits<CppType> {                                              \
    static TypeDesc Desc() { return MakeDesc(Kind::KindName, Readable); }               \
    static Value To(const CppType& x) { return Value(x); }                              \
    static bool From(const Value& v, CppType& out, std::string& err);                   \
  };
KS_SIMPLE_TRAIT(bool, Bool, "bool")
KS_SIMPLE_TRAIT(int, Int, "int")
KS_SIMPLE_TRAIT(float, Float, "float")
KS_SIMPLE_TRAIT(std::string, String, "string")
KS_SIMPLE_TRAIT(Vec2, Vec2, "vector2")
KS_SIMPLE_TRAIT(Vec3, Vec3, "vector3")
KS_SIMPLE_TRAIT(Vec4, Vec4, "vector4")
KS_SIMPLE_TRAIT(Color, Color, "colour")
KS_SIMPLE_TRAIT(Quat, Quat, "quaternion")
#undef KS_SIMPLE_TRAIT

template <class E> struct EnumNames {
  static std::vector<std::string> Get() { return {}; }
};

template <class E> struct TypeTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static TypeDesc Desc() {
    TypeDesc d = MakeDesc(Kind::Enum, "enum");
    d.enumNames = EnumNames<E>::Get();
    return d;
  }
  static Value To(const E& x) { return Value(static_cast<int>(x)); }
  static bool From(const Value& v, E& out, std::string& err) {
    int i = 0;
    if (!TypeTraits<int>::From(v, i, err)) return false;
    auto names = EnumNames<E>::Get();
    if (!names.empty() && (i < 0 || i >= int(names.size()))) {
      err = "enum value " + std::to_string(i) + " out of range";
      return false;
    }
    out = static_cast<E>(i);
    return true;
  }
};

template <> struct TypeTraits<Ref<Object>> {
  static TypeDesc Desc() { return MakeDesc(Kind::Object, "object"); }
  static Value To(const Ref<Object>& x) { return Value(ObjectValue{x.get()}); }
  static bool From(const Value& v, Ref<Object>& out, std::string& err);
};

bool ComponentFromValue(const Value& v, const ClassInfo& want, Component*& out, std::string& err);

template <class C>
struct TypeTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static TypeDesc Desc() {
    TypeDesc d = MakeDesc(Kind::Component, "component");
    d.componentClass = +[]() -> const ClassInfo* { return &C::StaticClass(); };
    return d;
  }
  static Value To(const Ref<C>& x) { return Value(ComponentValue{x.get()}); }
  static bool From(const Value& v, Ref<C>& out, std::string& err) {
    Component* c = nullptr;
    if (!ComponentFromValue(v, C::StaticClass(), c, err)) return false;
    out.reset(static_cast<C*>(c));
    return true;
  }
};

bool AssetFromValue(const Value& v, const std::string& type, std::shared_ptr<Asset>& out, std::string& err);

template <class A>
struct TypeTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  static TypeDesc Desc() {
    TypeDesc d = MakeDesc(Kind::Asset, "asset");
    d.assetType = A::kAssetType;
    return d;
  }
  static Value To(const std::shared_ptr<A>& x) { return Value(AssetValue{x}); }
  static bool From(const Value& v, std::shared_ptr<A>& out, std::string& err) {
    std::shared_ptr<Asset> a;
    if (!AssetFromValue(v, A::kAssetType, a, err)) return false;
    out = std::static_pointer_cast<A>(a);
    return true;
  }
};

template <class E> struct TypeTraits<std::vector<E>> {
  static TypeDesc Desc() {
    TypeDesc d = MakeDesc(Kind::List, "list");
    d.element = std::make_shared<TypeDesc>(TypeTraits<E>::Desc());
    return d;
  }
  static Value To(const std::vector<E>& xs) {
    Value::List out;
    out.reserve(xs.size());
    for (const auto& x : xs) out.push_back(TypeTraits<E>::To(x));
    return Value(std::move(out));
  }
  static bool From(const Value& v, std::vector<E>& out, std::string& err) {
    const Value::List* l = v.as<Value::List>();
    if (!l) {
      err = ErrExpected("a list", v);
      return false;
    }
    std::vector<E> tmp(l->size());
    for (size_t i = 0; i < l->size(); ++i) {
      if (!TypeTraits<E>::From((*l)[i], tmp[i], err)) {
        err = "[" + std::to_string(i) + "]: " + err;
        return false;
      }
    }
    out = std::move(tmp);
    return true;
  }
};

// ---- builders ---------------------------------------------------------------------------

template <class R> class RecordBuilder {
public:
  explicit RecordBuilder(RecordInfo& info) : info_(info) {}
  template <class M> RecordBuilder& Field(const std::string& name, M R::*member) {
    FieldInfo f;
    f.name = name;
    f.type = TypeTraits<M>::Desc();
    f.get = [member](const void* self) { return TypeTraits<M>::To(static_cast<const R*>(self)->*member); };
    f.set = [member](void* self, const Value& v, std::string& err) {
      return TypeTraits<M>::From(v, static_cast<R*>(self)->*member, err);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

private:
  RecordInfo& info_;
};

template <class R> const RecordInfo* RecordInfoOf() {
  static const RecordInfo* info = [] {
    auto* ri = new RecordInfo;  // lives for the process, like the type itself
    ri->name = R::kRecordName;
    RecordBuilder<R> b(*ri);
    R::Reflect(b);
    return ri;
  }();
  return info;
}

template <class R> struct TypeTraits<R, std::enable_if_t<ReflectedRecord<R>>> {
  static TypeDesc Desc() {
    TypeDesc d = MakeDesc(Kind::Record, R::kRecordName);
    d.record = &RecordInfoOf<R>;
    return d;
  }
  static Value To(const R& x) {
    RecordValue rv;
    for (const auto& f : RecordInfoOf<R>()->fields) rv.fields.emplace_back(f.name, f.get(&x));
    return Value(std::move(rv));
  }
  static bool From(const Value& v, R& out, std::string& err) {
    const RecordValue* rv = v.as<RecordValue>();
    if (!rv) {
      err = ErrExpected("a record", v);
      return false;
    }
    const RecordInfo* ri = RecordInfoOf<R>();
    R tmp = out;
    for (const auto& [name, fv] : rv->fields) {
      const FieldInfo* f = ri->FindField(name);
      if (!f) {
        err = "unknown field '" + name + "' of " + ri->name;
        return false;
      }
      if (!f->set(&tmp, fv, err)) {
        err = name + ": " + err;
        return false;
      }
    }
    out = std::move(tmp);
    return true;
  }
};

template <class T> class ClassBuilder {
public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class M> ClassBuilder& Field(const std::string& name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.type = TypeTraits<M>::Desc();
    f.get = [member](const void* self) {
      return TypeTraits<M>::To(static_cast<const T*>(static_cast<const Component*>(self))->*member);
    };
    f.set = [member](void* self, const Value& v, std::string& err) {
      return TypeTraits<M>::From(v, static_cast<T*>(static_cast<Component*>(self))->*member, err);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // An operation with no argument or one argument; any result is dropped.
  template <class R> ClassBuilder& Op(const std::string& name, R (T::*fn)()) {
    OpInfo o;
    o.name = name;
    o.invoke = [fn](Component* self, const Value&, std::string&) {
      (static_cast<T*>(self)->*fn)();
      return true;
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }
  template <class R, class A> ClassBuilder& Op(const std::string& name, R (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    using Stored = std::conditional_t<std::is_same_v<Arg, Object*>, Ref<Object>, Arg>;
    OpInfo o;
    o.name = name;
    o.arg = std::make_shared<TypeDesc>(TypeTraits<Stored>::Desc());
    o.invoke = [fn](Component* self, const Value& v, std::string& err) {
      Stored a{};
      if (!TypeTraits<Stored>::From(v, a, err)) return false;
      if constexpr (std::is_same_v<Arg, Object*>)
        (static_cast<T*>(self)->*fn)(a.get());
      else
        (static_cast<T*>(self)->*fn)(a);
      return true;
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  // A class-wide value that lives for the whole process.
  template <class M> ClassBuilder& Static(const std::string& name, M* variable) {
    StaticInfo s;
    s.name = name;
    s.type = TypeTraits<M>::Desc();
    s.get = [variable]() { return TypeTraits<M>::To(*variable); };
    s.set = [variable](const Value& v, std::string& err) { return TypeTraits<M>::From(v, *variable, err); };
    info_.statics.push_back(std::move(s));
    return *this;
  }

  // Lower runs earlier within each callback.
  ClassBuilder& Order(int order) {
    info_.executionOrder = order;
    return *this;
  }

private:
  ClassInfo& info_;
};

namespace detail {
// Which per-frame callbacks T overrides, read from the types of its members: `&T::Update` is
// a pointer to a member of the class that declares the Update found in T, so it is a pointer to
// a member of Component exactly when no class from T up to Component overrides it. The types
// are compared, never the pointers (equality of pointers to virtual members is unspecified),
// so the answer is a constant of the class. Every component class befriends this struct (in
// KS_COMPONENT), so callbacks overridden as private or protected are seen as well.
struct FrameCallbacksOf {
  template <class M> static constexpr bool Overridden() { return !std::is_same_v<M, void (Component::*)()>; }
  template <class T> static constexpr unsigned Get() {
    return (Overridden<decltype(&T::FixedUpdate)>() ? kFixedUpdateCallback : 0u) |
           (Overridden<decltype(&T::Update)>() ? kUpdateCallback : 0u) |
           (Overridden<decltype(&T::LateUpdate)>() ? kLateUpdateCallback : 0u) |
           (Overridden<decltype(&T::OnGUI)>() ? kOnGUICallback : 0u);
  }
};

// `extra` may add to the class after its Reflect ran (properties, for instance).
template <class T> const ClassInfo& DefineClass(const char* name, const ClassInfo* base, void (*extra)(ClassInfo&) = nullptr) {
  auto* ci = new ClassInfo;  // one per class, for the life of the process
  ci->name = name;
  ci->base = base;
  ci->frameCallbacks = FrameCallbacksOf::Get<T>();
  if (base) ci->executionOrder = base->executionOrder;
  if constexpr (!std::is_abstract_v<T>) ci->create = [] { return std::unique_ptr<Component>(new T()); };
  ClassBuilder<T> b(*ci);
  T::Reflect(b);
  if (extra) extra(*ci);
  ClassRegistry::Add(ci);
  return *ci;
}
}  // namespace detail

// A field backed by a getter and a setter of the class, so a value from a file, an
// animation track or the harness passes through the same setter that clamps it in code.
template <class T, class V>
FieldInfo MakeProperty(const std::string& name, V (T::*get)() const, void (T::*set)(V)) {
  FieldInfo f;
  f.name = name;
  f.type = TypeTraits<V>::Desc();
  f.get = [get](const void* self) {
    return TypeTraits<V>::To((static_cast<const T*>(static_cast<const Component*>(self))->*get)());
  };
  f.set = [set](void* self, const Value& v, std::string& err) {
    V x{};
    if (!TypeTraits<V>::From(v, x, err)) return false;
    (static_cast<T*>(static_cast<Component*>(self))->*set)(x);
    return true;
  };
  return f;
}

}  // namespace ks

// In the class body: declares StaticClass, GetClass and Reflect.
#define KS_COMPONENT(T, Base)                                               \
public:                                                                     \
  using Super = Base;                                                       \
  friend struct ::ks::detail::FrameCallbacksOf;                             \
  static const ::ks::ClassInfo& StaticClass();                              \
  const ::ks::ClassInfo& GetClass() const override { return StaticClass(); } \
  static void Reflect(::ks::ClassBuilder<T>& c);                            \
                                                                            \
private:

// In one source file, after Reflect is defined or declared.
#define KS_DEFINE_COMPONENT(T)                                                           \
  const ::ks::ClassInfo& T::StaticClass() {                                              \
    static const ::ks::ClassInfo& info = ::ks::detail::DefineClass<T>(#T, &Super::StaticClass()); \
    return info;                                                                         \
  }

// The same, registered under another name than the C++ class (the class UIImage is the
// "Image" that scene files name); `Extra` is a void(ClassInfo&) run after Reflect, or nullptr.
#define KS_DEFINE_COMPONENT_AS(T, Name, Extra)                                                       \
  const ::ks::ClassInfo& T::StaticClass() {                                                         \
    static const ::ks::ClassInfo& info = ::ks::detail::DefineClass<T>(Name, &Super::StaticClass(), Extra); \
    return info;                                                                                    \
  }

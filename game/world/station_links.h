// What the fuel stations, workshops and their animations reach of the other subsystems, all
// by class and member name (NameLink; the director's statics through NameLink itself): the
// notice layer "PopUpNotification" and the bus controller of the object tagged "Player". A miss answers
// null or nullopt and is logged once per link; the caller ends that one step there.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks::stations {

// The Bus_Control of the object tagged "Player".
Component* PlayerBus(NameLink& link, const Engine& engine);

// A child of the notice layer, by index or by name (inactive children included).
Object* Notice(NameLink& link, const Engine& engine, std::size_t index);
Object* Notice(NameLink& link, const Engine& engine, std::string_view name);

}  // namespace ks::stations

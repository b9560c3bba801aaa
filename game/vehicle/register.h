// Registration of the bus-and-flight-vehicle classes with the class registry, so scene files
// can name them. (The engine's own kit components are registered by RegisterVehicleClasses in
// engine/vehicle, hence the longer name here.)
#pragma once

namespace ks {

void RegisterGameVehicleClasses();

}  // namespace ks

// game/world: the world behaviours placed in a level — parking and practice zones, garages,
// traffic and walkers, self-hiding notices, the May decoration switch, the sound-effect player,
// the route line, typed texts, the promotion banner, scrolling textures and notice icons.
// Depends on the engine (core, physics, anim, audio, nav, render scene components, ui, text)
// and game/progress. It reaches the level director and the bus controller only by name
// through reflection (by_name.h), never by including them, and it never writes to the
// preference store.
#pragma once

namespace ks {

// Makes every class of game/world known to the class registry (scene files name them).
void RegisterWorldClasses();

}  // namespace ks

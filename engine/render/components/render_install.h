// The render scene layer as the app sets it up, without the renderer's own headers (so the
// app's start-up code needs none of GL's or the renderer's names).
#pragma once

namespace ks {

class Engine;

// Touches every render component class so that scene files can name them.
void RegisterRenderClasses();
// Adds a RenderSystem module (see render_system.h) to the engine.
void AddRenderSystem(Engine& engine);

}  // namespace ks

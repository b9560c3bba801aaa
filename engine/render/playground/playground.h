// The playground: a scene that shows the engine's rendering, UI, input and audio together
// ("kerbside --scene Playground"): a lit street with buildings, lamps, trees and a parked
// bus, day and night, fog, a camera gliding along the street, a scrolling route line,
// smoke, a map camera feeding a screen in the street, and a HUD with a wheel, two pedals, a
// slider, toggles, a button with a sound and texts in the game's ten languages.
//
// Content is procedural: the "PlaygroundStreet" generator builds the street's meshes in code
// and takes its materials from assets/materials/Playground*.material.json, whose textures
// ("PlaygroundFacade", "PlaygroundRoad", ...) are made in code too. PlaygroundDirector turns
// the HUD's controls and the desktop keys into scene changes.
// Depends on the render scene layer, the UI, text (Arabic shaping), animation and audio;
// the game never depends on it.
#pragma once

namespace ks {

class Engine;

// Registers the playground's classes, its generator and its procedural textures.
void InstallPlayground(Engine& engine);

}  // namespace ks

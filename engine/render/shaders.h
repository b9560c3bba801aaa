// GLSL ES 3.00 sources of every program the renderer uses, one set for desktop and Android.
// Each source lacks its first line: the builder puts "#version 300 es" and the variant's
// #defines in front.
#pragma once

namespace ks::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyDomeVertex;
extern const char* const kSkyDomeFragment;
extern const char* const kSkyDiscVertex;
extern const char* const kSkyDiscFragment;
extern const char* const kSkyStarsVertex;
extern const char* const kSkyStarsFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace ks::shaders

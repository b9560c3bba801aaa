/*
 * Holds the GLSL for instanced meshes, the sky, world-space effects and pixel-space sprites, as
 * vertex and fragment stages that meet through matching out and in variables. The macros are
 * string literals that the compiler joins to the raw literals around them, so the stages that
 * share fog or sky uniforms cannot drift apart. Attribute locations are fixed in the text, so
 * vertex arrays must be set up with the same numbers. Mesh and effect programs pass the world
 * position on, and the fragment stage mixes fog in last.
 */
#include "engine/render/shaders.h"

namespace ks::shaders {

// Shared by every world program: fog by distance from the camera, KS_FOG selecting none (0),
// linear (1), exponential (2) or exponential squared (3).
#define KS_FOG_GLSL                                                                   \
  "#if KS_FOG > 0\n"                                                                  \
  "uniform vec4 uFogParams;  // -, density, start, 1/(end-start)\n"                   \
  "uniform vec3 uFogColor;\n"                                                         \
  "float FogFactor(float dist) {\n"                                                   \
  "#if KS_FOG == 1\n"                                                                 \
  "  return clamp(1.0 - (dist - uFogParams.z) * uFogParams.w, 0.0, 1.0);\n"          \
  "#elif KS_FOG == 2\n"                                                               \
  "  return exp(-uFogParams.y * dist);\n"                                             \
  "#else\n"                                                                           \
  "  float d = uFogParams.y * dist;\n"                                                \
  "  return exp(-d * d);\n"                                                           \
  "#endif\n"                                                                          \
  "}\n"                                                                               \
  "#endif\n"

// Variants are chosen by #defines put after the #version line: KS_LIT, KS_LIGHTS (0..4),
// KS_SPECULAR, KS_TEXTURE, KS_EMISSIVE_MAP, KS_FOG. Branching on uniforms instead costs nearly
// as much as taking every branch on a software rasterizer, and on many phones.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform vec4 uTexST;
#define KS_UV (KS_TEXTURE || KS_EMISSIVE_MAP)
out vec3 vWorld;
out vec3 vNormal;
#if KS_UV
out vec2 vUv;
#endif
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
#if KS_LIT
  // For rotation times scale, the inverse transpose is the model matrix over the squared
  // scale, which spares a matrix inverse per vertex.
  vec3 invScale2 = 1.0 / vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal * invScale2);
#else
  vNormal = aNormal;
#endif
  vWorld = world.xyz;
#if KS_UV
  vUv = aUv * uTexST.xy + uTexST.zw;
#endif
  gl_Position = uViewProj * world;
}
)";

// The lights are summed first and multiply the base colour once; the sun's highlight and the
// emission are added afterwards, so the surface colour does not tint them. Each light in the loop
// fades as (1 - d2 / range^2) squared: 0.75 * 0.75 = 0.5625 at half its range, 0 at the range. The
// cone factor is 0 at the half angle and grows inward, so a light without a cone needs values that
// hold it at 1, such as cosine -2 and sharpness 1.
const char* const kMeshFragment = R"(
precision highp float;
#define KS_UV (KS_TEXTURE || KS_EMISSIVE_MAP)
in vec3 vWorld;
in vec3 vNormal;
#if KS_UV
in vec2 vUv;
#endif
#if KS_TEXTURE
uniform sampler2D uTexture;
#endif
#if KS_EMISSIVE_MAP
uniform sampler2D uEmissiveTexture;
#endif
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec2 uSpecular;  // strength, shininess
uniform vec3 uCameraPos;
#if KS_LIT
uniform vec3 uSunDir;    // toward the sun
uniform vec3 uSunColor;  // colour times intensity; black when there is no sun
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
#if KS_LIGHTS > 0
uniform vec4 uLightPos[KS_LIGHTS];    // position, 1 / range^2
uniform vec4 uLightColor[KS_LIGHTS];  // colour times intensity, spot edge sharpness
uniform vec4 uLightSpot[KS_LIGHTS];   // direction the light travels, cosine of the cone's half angle
#endif
#endif
)" KS_FOG_GLSL R"(
out vec4 fragColor;
void main() {
#if KS_TEXTURE
  vec4 base = texture(uTexture, vUv) * uColor;
#else
  vec4 base = uColor;
#endif
  vec3 color = base.rgb;
#if KS_LIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  float ndl = dot(n, uSunDir);
  light += uSunColor * max(ndl, 0.0);
#if KS_LIGHTS > 0
  for (int i = 0; i < KS_LIGHTS; ++i) {
    vec3 l = uLightPos[i].xyz - vWorld;
    float d2 = max(dot(l, l), 1e-4);
    float att = clamp(1.0 - d2 * uLightPos[i].w, 0.0, 1.0);
    l *= inversesqrt(d2);
    float spot = clamp((dot(-l, uLightSpot[i].xyz) - uLightSpot[i].w) * uLightColor[i].w, 0.0, 1.0);
    light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * att * att * spot);
  }
#endif
  color *= light;
#if KS_SPECULAR
  vec3 h = normalize(uSunDir + normalize(uCameraPos - vWorld));
  color += uSunColor * (uSpecular.x * pow(max(dot(n, h), 0.0), uSpecular.y) * step(0.0, ndl));
#endif
#endif
#if KS_EMISSIVE_MAP
  color += uEmissive * texture(uEmissiveTexture, vUv).rgb;
#else
  color += uEmissive;
#endif
#if KS_FOG > 0
  color = mix(uFogColor, color, FogFactor(distance(vWorld, uCameraPos)));
#endif
  fragColor = vec4(color, base.a);
}
)";

// The sky is drawn on the far plane (z = w) behind everything opaque, as three cheap parts:
// a dome whose colour is worked out per vertex (its rings crowd toward the horizon, where the
// colour changes fastest), a billboard for the sun or moon, and points for the stars. Each
// pixel then costs next to nothing, which matters where the sky fills most of the screen.
#define KS_SKY_UNIFORMS_GLSL                                                               \
  "uniform mat4 uViewProj;  // the camera's rotation and projection, without its position\n" \
  "uniform vec3 uZenith;\n"                                                                \
  "uniform vec3 uHorizon;\n"                                                               \
  "uniform vec3 uGround;\n"                                                                \
  "uniform vec4 uDisc;  // direction toward the disc, tangent of its angular radius\n"     \
  "uniform vec3 uDiscColor;\n"                                                             \
  "uniform vec4 uSkyParams;  // gradient exponent, glow, glow exponent, stars\n"          \
  "uniform vec4 uSkyFog;  // fog colour, how far it tints the horizon (0: no fog)\n"       \
  "float HorizonBand(float y) { return uSkyFog.w * (1.0 - smoothstep(0.0, 0.28, abs(y))); }\n"

// Writing w into z gives depth 1 after the divide, so over a buffer cleared to 1 the depth test
// must accept equality. Below the horizon the ground colour is reached in full at y = -0.39, as
// sqrt(0.39) * 1.6 is about 1. Haze is mixed in after the glow and so covers it: HorizonBand has
// full strength at y = 0, half at 0.14 and none beyond 0.28.
const char* const kSkyDomeVertex = R"(
layout(location = 0) in vec3 aPosition;
)" KS_SKY_UNIFORMS_GLSL R"(
out vec3 vColor;
void main() {
  vec3 dir = normalize(aPosition);
  float y = dir.y;
  vec3 color = y >= 0.0 ? mix(uHorizon, uZenith, pow(y, uSkyParams.x))
                        : mix(uHorizon, uGround, clamp(sqrt(-y) * 1.6, 0.0, 1.0));
  color += uDiscColor * (pow(max(dot(dir, uDisc.xyz), 0.0), uSkyParams.z) * uSkyParams.y);
  vColor = mix(color, uSkyFog.rgb, HorizonBand(y));
  gl_Position = (uViewProj * vec4(dir, 1.0)).xyww;
}
)";

// The colour was worked out per vertex, so the gradient is only as fine as the dome's rings.
const char* const kSkyDomeFragment = R"(
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Needs a draw of six vertices and no attributes. uDisc.xyz must have length 1, or the quad's size
// no longer matches the tangent in w. The reference axis switches to x when the disc is almost
// straight up or down, where a cross product with y would shrink to nothing. vQuad carries the
// same 1.5 as the quad, so a length of 1 is the disc's edge.
const char* const kSkyDiscVertex = R"(
)" KS_SKY_UNIFORMS_GLSL R"(
out vec2 vQuad;
out float vFade;
void main() {
  // Two triangles from the vertex number alone.
  int i = gl_VertexID;
  vec2 corner = vec2(i == 1 || i == 2 || i == 4 ? 1.0 : -1.0, i == 2 || i == 4 || i == 5 ? 1.0 : -1.0);
  vec3 d = uDisc.xyz;
  vec3 side = normalize(cross(abs(d.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), d));
  vec3 up = cross(d, side);
  vec3 dir = d + (side * corner.x + up * corner.y) * (uDisc.w * 1.5);  // room for the soft rim
  vQuad = corner * 1.5;
  float y = normalize(dir).y;
  vFade = smoothstep(-0.02, 0.02, y) * (1.0 - HorizonBand(y));
  gl_Position = (uViewProj * vec4(dir, 1.0)).xyww;
}
)";

const char* const kSkyDiscFragment = R"(
precision mediump float;
in vec2 vQuad;
in float vFade;
uniform highp vec3 uDiscColor;  // declared highp by the vertex stage too
out vec4 fragColor;
void main() {
  float r = length(vQuad);
  float aa = fwidth(r) * 1.5 + 1e-3;
  fragColor = vec4(uDiscColor, (1.0 - smoothstep(1.0 - aa, 1.0 + aa, r)) * vFade);
}
)";

// At scale 1 a star of brightness 0.3 is 1.45 pixels wide. At scale 0.5 it would be 0.725, so it
// is drawn 1 pixel wide with its colour times 0.725 * 0.725 = 0.53, the share of the pixel it
// would have covered. Near the horizon and in the haze the colour falls to black, which hides a
// star only if it is added to the dome.
const char* const kSkyStarsVertex = R"(
layout(location = 0) in vec4 aStar;  // direction, brightness
)" KS_SKY_UNIFORMS_GLSL R"(
uniform float uPointScale;  // viewport height / 720: stars keep their look at any resolution
out vec3 vColor;
void main() {
  vec3 dir = aStar.xyz;
  float size = (1.0 + 1.5 * aStar.w) * uPointScale;
  // Below a pixel a star dims instead of shrinking, keeping the light it gives.
  float dim = size < 1.0 ? size * size : 1.0;
  vColor = vec3(aStar.w * dim * uSkyParams.w * smoothstep(0.0, 0.06, dir.y) * (1.0 - HorizonBand(dir.y)));
  gl_PointSize = max(size, 1.0);
  gl_Position = (uViewProj * vec4(dir, 1.0)).xyww;
}
)";

// Alpha stays 1 and the fading is all in the colour, so blending by source alpha would turn faded
// stars into dark squares.
const char* const kSkyStarsFragment = R"(
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Vertices arrive in world space, so there is no model matrix. uTexST scales by xy, then offsets
// by zw: (0.25, 0.25, 0.5, 0) maps u from 0..1 to 0.5..0.75, one tile of an atlas.
const char* const kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUv = aUv * uTexST.xy + uTexST.zw;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// KS_FOG as for meshes.
const char* const kEffectFragment = R"(
precision highp float;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uCameraPos;
uniform vec3 uLight;  // 1 for unlit materials
)" KS_FOG_GLSL R"(
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vUv) * uColor * vColor;
  c.rgb = c.rgb * uLight + uEmissive;
#if KS_FOG > 0
  // Additive effects pass a black fog colour: they fade out instead of turning grey.
  c.rgb = mix(uFogColor, c.rgb, FogFactor(distance(vWorld, uCameraPos)));
#endif
  fragColor = c;
}
)";

// Turns pixels with y down into clip space with y up. On a 1280 x 720 target x = 640 becomes 640 *
// 2 / 1280 - 1 = 0, y = 0 becomes 1 and y = 720 becomes -1.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uInvHalfSize;  // 2 / width, 2 / height of the target in pixels
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x * uInvHalfSize.x - 1.0, 1.0 - aPosition.y * uInvHalfSize.y, 0.0, 1.0);
}
)";

// A one-channel texture reads as (r, 0, 0, 1), so multiplying by it would leave only red; the mask
// path keeps the vertex colour and lets r scale alpha. Both paths return straight alpha, which the
// blend function in SpriteBatch::End relies on.
const char* const kSpriteFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uAlphaMask;  // 1: a one-channel texture (glyph coverage) that only scales alpha
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uAlphaMask > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

#undef KS_FOG_GLSL
#undef KS_SKY_UNIFORMS_GLSL

}  // namespace ks::shaders

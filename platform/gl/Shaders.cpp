/*
 * Builds the GLSL text of the renderer's shader programs from shared string pieces, then compiles
 * and links it. A source starts with a version line and a set of defines chosen by the program and
 * its variant, takes in the common haze and light functions unless it is for the UI, and ends with
 * a body whose conditional blocks those defines switch. Both stages must be asked for with the
 * same program and variant, since the same defines decide what one hands on and the other reads.
 * ShaderProgram::build takes the two finished texts, and uniform() then looks names up in the
 * result. Making the text is plain string work, while building, looking up and destroying need a
 * current GL context.
 */
#include "platform/gl/Shaders.h"

#include <string>
#include <vector>

namespace sr::gl {

namespace {

// Desktop GL 3.3 core by default; building with SKYRAIN_GLES picks the ES 3.0 line. The
// bodies below use only what both languages share (layout locations on attributes, one
// fragment output, texture(), dFdx/dFdy).
#ifdef SKYRAIN_GLES
constexpr const char* kPrefix = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
// The line break at the end matters: prefix() appends #define lines straight after it, and a
// preprocessor directive has to start on a line of its own. The ES variant adds precision lines
// because ES fragment shaders have no default precision for floats.
constexpr const char* kPrefix = "#version 330 core\n";
#endif

// ---- shared helpers (both stages) -----------------------------------------------------
// The sky function is the one fog fades into, so distant ground melts into the horizon
// exactly where the sky behind it begins.
constexpr const char* kCommon = R"(
uniform vec3 u_camPos;
uniform vec3 u_sunDir;      // towards the sun
uniform vec3 u_sunColor;    // colour x intensity
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform float u_fogStart;
uniform float u_fogEnd;
uniform float u_time;

vec3 skyHaze(vec3 dir) {
    // Exponential approach to the zenith colour: a bright band at the horizon that turns
    // blue quickly; below the horizon the haze deepens at a similar rate, so the horizon
    // line shows no crease.
    // (Most of the per-vertex fog's cost: one exponential serves both sides of the horizon,
    // since one of the two terms is always zero, and the sun's power is four products.)
    float e = 1.0 - exp(-abs(dir.y) * 3.2);
    float up = dir.y > 0.0 ? e / (1.0 - exp(-3.2)) : 0.0;
    float down = dir.y < 0.0 ? e : 0.0;
    vec3 c = mix(u_skyHorizon, u_skyTop, up);
    c = mix(c, mix(u_skyHorizon, u_skyTop, 0.35) * 0.92, down);
    float s = max(dot(dir, u_sunDir), 0.0);
    float s2 = s * s;
    float s5 = s2 * s2 * s;
    return c + u_sunColor * (s5 * s5 * 0.16);
}

// The sun's disc and its glow, seen in direction `dir`; nothing beyond 14 degrees from it.
vec3 sunDisc(vec3 dir) {
    float s = max(dot(dir, u_sunDir), 0.0);
    return u_sunColor * (smoothstep(0.9992, 0.9996, s) * 0.9 + pow(s, 200.0) * 0.35);
}

float fogAmount(vec3 world) {
    float d = length(world - u_camPos);
    float f = clamp((d - u_fogStart) / max(u_fogEnd - u_fogStart, 1.0), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}

// Sunlight and sky light on a face of normal n; `shade` is the share of the sun that gets
// through the clouds (see cloudShade).
vec3 lightAt(vec3 n, float shade) {
    float ndl = max(dot(n, u_sunDir), 0.0);
    vec3 ambient = mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5);
    return ambient * 0.62 + u_sunColor * (ndl * 0.72 * shade);
}
vec3 lightAt(vec3 n) { return lightAt(n, 1.0); }

// The cloud layer's shadow: the share of the sun that reaches a world point, from the layer's
// own texture where the sunlight through that point crosses it, read from a coarse level
// so the shadows come soft. Nothing to read below the qualities that draw it (x = 0).
uniform sampler2D u_cloudTex;
uniform vec4 u_cloudShadow;  // x: darkness under a whole cloud, y: the layer's height, zw: its drift
float cloudShade(vec3 world) {
    if (u_cloudShadow.x <= 0.0) return 1.0;
    vec2 p = world.xz + u_sunDir.xz * ((u_cloudShadow.y - world.y) / max(u_sunDir.y, 0.2));
    float cover = textureLod(u_cloudTex, (p + u_cloudShadow.zw) / 700.0, 1.0).a;
    // The puffs' thin edges would leave only faint shadows: a cloud shades as a whole.
    return 1.0 - u_cloudShadow.x * smoothstep(0.04, 0.45, cover);
}

// Haze colour (rgb) and amount (a) seen at a world point.
vec4 fogAt(vec3 world) {
    vec3 d = world - u_camPos;
    float len = max(length(d), 0.0001);
    return vec4(skyHaze(d / len), fogAmount(world));
}
)";

// One body for all mesh programs. a_model is a mat4, so it takes locations 4 to 7, one per column.
// The order of blocks counts: SHADED_CORNERS reads the v_light that LIT_CORNERS has just written.
// Dividing the normal by the squared axis lengths before the model matrix gives the inverse
// scaling: with a scale of 2 along x, the normal (1, 1, 0) becomes (0.25, 1, 0) and then (0.5, 1,
// 0). In the plain water, looking straight down gives fres 0 and mirror 0.15; a level view gives
// fres 1 and mirror 0.75.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in mat4 a_model;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_fog;
#ifdef TERRAIN_BAKED
uniform vec3 u_bands;
uniform float u_tiling;
uniform mat4 u_groundColors;  // columns: mean colour of low, grass, rock, high, times 2 and the material's colour
uniform vec4 u_emission;
uniform vec2 u_patternFade;   // x: the pattern's mip level at one unit face on, y: 1 to fade it
#if defined(TERRAIN_SEABED)
out vec3 v_seabed;  // the ground's mean colour, lit, under the haze
#else
out vec3 v_restLit; // the blend of grass, rock and high ground's colours, lit, times what the haze leaves
out vec3 v_addFog;  // the emission left by the haze, plus the haze
#if defined(TERRAIN_DRY)
out vec2 v_detailUv;
out vec2 v_shares;  // the rock and high ground patterns' shares; grass takes the rest
#else
out vec3 v_ground;  // xy: detail texture coordinates, z: height across the shore band (0..1 inside)
out vec4 v_weights; // xyz: the grass, rock and high ground patterns' shares; w: what the shore may take
out vec3 v_lowLit;  // the shore's colour, lit, times what the haze leaves
out vec2 v_fade;    // the pattern's contrast, and what it gives up to its mean
#endif
#endif
#endif
#ifdef LIT_CORNERS
flat out vec3 v_light;
#endif
#ifdef SHADE_FROM_CORNERS
out float v_shade;  // the cloud shadow: it changes slowly, and a texture read per pixel costs
#endif
#ifdef SHADED_CORNERS
uniform vec4 u_color;
uniform vec4 u_emission;
flat out vec4 v_shaded;  // the plain model's colour: lit, with its emission, under the haze
#endif
#ifdef WATER_PLAIN
uniform vec4 u_color;
uniform vec4 u_emission;
uniform vec2 u_texScale;
uniform vec2 u_texOffset;
out vec2 v_waterUv;
out vec4 v_tint;    // rgb: the texture's colour times this, a: fog amount
out vec4 v_add;     // rgb: colour added (sky seen in the water, haze), a: alpha added
#endif
void main() {
    vec4 w = a_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = mat3(a_model) * a_normal;
    // The haze at this corner: most programs hand it on as v_fog, the plain water and the
    // baked terrain fold it into their colours.
    vec4 haze = fogAt(w.xyz);
#if defined(TERRAIN_BAKED) || defined(LIT_CORNERS) || defined(WATER_PLAIN) || defined(SHADE_FROM_CORNERS)
    float shade = cloudShade(w.xyz);
#endif
#ifdef SHADE_FROM_CORNERS
    v_shade = shade;
#endif
#ifdef TERRAIN_BAKED
    // Both change slowly across a triangle; the narrow shore band stays per pixel. The mesh
    // comes with corners of its own per triangle (see facetMesh): the normal is the face's,
    // so the flat light is worked out once per corner, and the smooth normal's upward part,
    // which the slope wants, rides in the red channel.
    float ny = a_color.r;
    // The light is the same at the three corners, so its product with the haze's share is
    // exact between them too and goes into the colours handed on.
    vec3 face = length(v_normal) > 0.01 ? normalize(v_normal) : vec3(0.0, 1.0, 0.0);
    vec3 light = lightAt(face, shade);
    vec3 lightFog = light * (1.0 - haze.a);
    vec3 addFog = u_emission.rgb * (1.0 - haze.a) + haze.rgb * haze.a;
    float rock = smoothstep(0.22, 0.42, 1.0 - clamp(ny, 0.0, 1.0));
    float high = smoothstep(u_bands.y, u_bands.z, w.y);
    // Away from the shore the blend of colours and the blend of patterns are both worked out
    // here; a pixel only scales the colour by its pattern. Where one ground dominates, which
    // is nearly everywhere, that is exact; across a blend the colours and the patterns cross
    // over side by side.
    vec3 share = vec3((1.0 - high) * (1.0 - rock), rock, high * (1.0 - rock));
    vec3 restLit = (u_groundColors * vec4(0.0, share)).rgb * lightFog;
    vec3 lowLit = u_groundColors[0].rgb * lightFog;
    float acrossShore = (w.y - (u_bands.x - SHORE_HALF_BAND)) / (2.0 * SHORE_HALF_BAND);
#if defined(TERRAIN_SEABED)
    // Seen only through the water, the ground's pattern does not show: its mean colours stand
    // in, and the texels hold half their brightness against the mean (see bakedGround).
    float t = clamp(acrossShore, 0.0, 1.0);
    v_seabed = mix(restLit, lowLit, (1.0 - t * t * (3.0 - 2.0 * t)) * (1.0 - rock)) * 0.5 + addFog;
#else
    // Read from its one level, the pattern would sparkle where a mip chain smooths it: its
    // contrast fades with the level that would be read here (the texel's footprint grows with
    // the distance and the slant), towards its mean, which the texels hold as one half. From
    // two texels a pixel it loses a fifth per level, gone at 64: faster than the levels' own
    // contrast falls, which keeps the grain of the finer texels out of the hills beyond.
    vec3 toEye = u_camPos - w.xyz;
    float dist = max(length(toEye), 1e-3);
    float facing = max(abs(dot(face, toEye)) / dist, 0.08);
    float lod = u_patternFade.x + log2(dist / facing);
    float keep = mix(1.0, clamp(1.2 - 0.2 * lod, 0.0, 1.0), u_patternFade.y);
#if defined(TERRAIN_DRY)
    // keep * pattern + (1 - keep) / 2: the first part scales the colour, the rest is added.
    v_restLit = restLit * keep;
    v_addFog = addFog + restLit * (0.5 - 0.5 * keep);
    // The shares add up to one, so the pixels work out grass's from the other two.
    v_detailUv = w.xz / u_tiling;
    v_shares = share.yz;
#else
    v_restLit = restLit;
    v_addFog = addFog;
    v_fade = vec2(keep, 0.5 - 0.5 * keep);
    v_weights = vec4(share, 1.0 - rock);
    v_lowLit = lowLit;
    // Linear in the position, so interpolating them is exact: the pixels only clamp and ease.
    v_ground = vec3(w.xz / u_tiling, acrossShore);
#endif
#endif
#endif
#ifdef LIT_CORNERS
    // Models come with a face's normal at each of its corners (their builder and their
    // coarser copies make them so, and they are drawn unshared), so the flat light is worked
    // out per corner. A scale that differs per axis turns normals by its inverse.
    vec3 s2 = vec3(dot(a_model[0].xyz, a_model[0].xyz), dot(a_model[1].xyz, a_model[1].xyz), dot(a_model[2].xyz, a_model[2].xyz));
    vec3 nw = mat3(a_model) * (a_normal / max(s2, vec3(1e-12)));
    float nl = length(nw);
    v_light = lightAt(nl > 1e-12 ? nw / nl : vec3(0.0, 1.0, 0.0), shade);
#endif
#ifdef SHADED_CORNERS
    // Without a texture everything a plain model's pixel works out is its corners' colour,
    // the face's light (the same at its three corners) and the haze, which changes slowly:
    // worked out per corner, the pixel only writes it. A face's corners share their colour
    // and light (see LIT_CORNERS), and the haze changes little across a model's triangle, so
    // one corner's value serves the face: nothing is interpolated at all.
    vec4 albedo = a_color * u_color;
    v_shaded = vec4(mix(albedo.rgb * v_light + u_emission.rgb, haze.rgb, haze.a), albedo.a);
#endif
#ifdef WATER_PLAIN
    // The plain water is drawn cut into small triangles (see Renderer::drawGroup), so the
    // view-angle terms change little across one and are worked out per corner. Everything
    // but the texture read is then linear in the texture's colour, so the corners hand the
    // pixels one factor and one sum: body, sky reflection and haze already mixed.
    vec3 toCam = u_camPos - w.xyz;
    vec3 view = toCam / max(length(toCam), 0.0001);
    float k = 1.0 - max(view.y, 0.0);
    float fres = (k * k) * (k * k);
    vec3 sheen = mix(u_skyHorizon, u_skyTop, clamp(view.y * 2.2, 0.0, 1.0));
    float mirror = 0.15 + 0.6 * fres;
    vec3 body = u_color.rgb * lightAt(vec3(0.0, 1.0, 0.0), shade) * (1.0 - mirror);
    v_tint = vec4(body * (1.0 - haze.a), haze.a);
    v_add = vec4((sheen * mirror + u_emission.rgb) * (1.0 - haze.a) + haze.rgb * haze.a, fres * 0.35);
    v_waterUv = w.xz / 30.0 * u_texScale + u_texOffset + u_time * vec2(0.020, 0.013);
#endif
    v_color = a_color;
    v_uv = a_uv;
    // Fog changes slowly over a mesh: worked out per vertex it costs a fraction of the
    // per-pixel price. Meshes too big for that (see PIXEL_FOG) redo it per pixel.
#ifndef PIXEL_FOG
    v_fog = haze;
#else
    v_fog = vec4(0.0);
#endif
    gl_Position = u_viewProj * w;
}
)";

// Pasted ahead of the mesh fragment bodies, so its inputs have to keep the names and types that
// kMeshVertex writes, and v_shade appears under the same define in both. u_color and u_emission
// are also declared in the vertex stage for some programs; a linked program has one uniform per
// name, so the two declarations must agree in type.
constexpr const char* kMeshInputs = R"(
#ifdef SHADE_FROM_CORNERS
in float v_shade;
#endif
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec4 v_fog;
out vec4 fragColor;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform vec2 u_texOffset;
uniform vec2 u_texScale;
uniform sampler2D u_mainTex;
uniform int u_alphaBlend;   // 1: keep alpha (transparent), 0: opaque
uniform int u_additive;     // 1: fog fades to black instead of haze

vec4 fog() {
#ifdef PIXEL_FOG
    return fogAt(v_world);
#else
    return v_fog;
#endif
}

// Face normal from screen-space derivatives: every triangle shades flat, whatever normals the
// mesh carries. Back faces are culled, so the visible side is the one towards the camera.
vec3 flatNormal(vec3 world) {
    vec3 n = cross(dFdx(world), dFdy(world));
    float len = length(n);
    n = len > 1e-12 ? n / len : vec3(0.0, 1.0, 0.0);
    return dot(n, u_camPos - world) < 0.0 ? -n : n;
}

)";

// No discard in the opaque shaders: it would switch off the rasteriser's early depth test,
// which is what keeps hidden terrain behind trees from being shaded at all.
constexpr const char* kLitFragment = R"(
#ifdef SHADED_CORNERS
flat in vec4 v_shaded;
void main() {
    fragColor = vec4(v_shaded.rgb, u_alphaBlend == 1 ? v_shaded.a : 1.0);
}
#else
flat in vec3 v_light;
void main() {
#ifdef NO_TEXTURE
    vec4 albedo = v_color * u_color;
#else
    vec4 albedo = texture(u_mainTex, v_uv * u_texScale + u_texOffset) * v_color * u_color;
#endif
    vec3 c = albedo.rgb * v_light + u_emission.rgb;
    vec4 f = fog();
    fragColor = vec4(mix(c, f.rgb, f.a), u_alphaBlend == 1 ? albedo.a : 1.0);
}
#endif
)";

// No light is applied here. In the additive case the colour is scaled by its alpha and by what the
// haze leaves, so it adds nothing at full haze: alpha 0.5 under a haze of 0.25 gives 0.5 * 0.75 =
// 0.375. The emission is added before that, so it is scaled along with the rest.
constexpr const char* kUnlitFragment = R"(
void main() {
    vec4 c = texture(u_mainTex, v_uv * u_texScale + u_texOffset) * v_color * u_color;
    c.rgb += u_emission.rgb;
    vec4 f = fog();
    if (u_additive == 1) c.rgb *= (1.0 - f.a) * c.a;
    else c.rgb = mix(c.rgb, f.rgb, f.a);
    fragColor = vec4(c.rgb, u_alphaBlend == 1 ? c.a : 1.0);
}
)";

// The order of the mixes sets what covers what: high ground replaces grass, the shore replaces
// both, and rock goes over everything. An upward normal part of 0.68 is a slope of 0.32, midway
// between 0.22 and 0.42, so rock takes half. The shares in the baked path of kMeshVertex use the
// same thresholds and have to change with these. u_bands.y must stay below u_bands.z, because GLSL
// leaves smoothstep undefined otherwise. Rock is read at 0.7 of the coordinates, so its pattern
// repeats over a longer stretch.
constexpr const char* kTerrainFragment = R"(
uniform sampler2D u_tex0;   // low / wet ground
uniform sampler2D u_tex1;   // grass
uniform sampler2D u_tex2;   // steep rock
uniform sampler2D u_tex3;   // high ground
uniform float u_tiling;
uniform vec3 u_bands;
uniform mat4 u_groundTints; // columns: the palette's factor on low, grass, rock, high
void main() {
    vec2 uv = v_world.xz / u_tiling;
    vec3 low = texture(u_tex0, uv).rgb * u_groundTints[0].rgb;
    vec3 grass = texture(u_tex1, uv).rgb * u_groundTints[1].rgb;
    vec3 rock = texture(u_tex2, uv * 0.7).rgb * u_groundTints[2].rgb;
    vec3 high = texture(u_tex3, uv).rgb * u_groundTints[3].rgb;
    vec3 n = flatNormal(v_world);
    // The slope comes from the smooth normal where there is one, so the rock band follows
    // the hills rather than flickering from facet to facet.
    vec3 ns = length(v_normal) > 0.01 ? normalize(v_normal) : n;
    float h = v_world.y;
    float wLow = 1.0 - smoothstep(u_bands.x - SHORE_HALF_BAND, u_bands.x + SHORE_HALF_BAND, h);
    float wHigh = smoothstep(u_bands.y, u_bands.z, h);
    vec3 ground = mix(grass, high, wHigh);
    ground = mix(ground, low, wLow);
    float slope = 1.0 - clamp(ns.y, 0.0, 1.0);
    ground = mix(ground, rock, smoothstep(0.22, 0.42, slope));
    vec3 albedo = ground * v_color.rgb * u_color.rgb;
    vec3 c = albedo * lightAt(n, v_shade) + u_emission.rgb;
    vec4 f = fog();
    fragColor = vec4(mix(c, f.rgb, f.a), 1.0);
}
)";

// The detailed look above for one texture read: the four ground textures are baked into the
// channels of one (each texel's brightness against that texture's mean colour), so a pixel
// reads all four patterns at once; their mean colours are blended at the corners.
constexpr const char* kTerrainBakedFragment = R"(
in vec3 v_ground;
in vec4 v_weights;
in vec3 v_restLit;
in vec3 v_lowLit;
in vec3 v_addFog;
in vec2 v_fade;
uniform sampler2D u_tex0;   // r low, g grass, b rock, a high: brightness / 2 against the mean
void main() {
    vec4 detail = texture(u_tex0, v_ground.xy) * v_fade.x + v_fade.y;
    // The shore band is narrower than a triangle, so it stays per pixel.
    float t = clamp(v_ground.z, 0.0, 1.0);
    float shore = (1.0 - t * t * (3.0 - 2.0 * t)) * v_weights.w;
    // Terrain meshes carry no vertex colours; leaving them out saves interpolating four
    // values per pixel, which a software rasteriser pays for like arithmetic.
    vec3 rest = v_restLit * dot(detail.gba, v_weights.xyz);
    fragColor = vec4(mix(rest, v_lowLit * detail.r, shore) + v_addFog, 1.0);
}
)";

// The baked terrain where no corner of a triangle reaches down into the shore band: the
// shore's blend, its colour and its three values per pixel drop out, and the picture stays
// the same.
constexpr const char* kTerrainDryFragment = R"(
in vec2 v_detailUv;
in vec2 v_shares;
in vec3 v_restLit;
in vec3 v_addFog;
uniform sampler2D u_tex0;   // r low, g grass, b rock, a high: brightness / 2 against the mean
void main() {
    vec4 detail = texture(u_tex0, v_detailUv);
    float pattern = dot(detail.gba, vec3(1.0 - v_shares.x - v_shares.y, v_shares));
    fragColor = vec4(v_restLit * pattern + v_addFog, 1.0);
}
)";

// The vertex stage has already put light, ground colour, emission and haze into v_seabed, so no
// texture is read and no haze is applied here. Adding haze again would count it twice.
constexpr const char* kTerrainSeabedFragment = R"(
in vec3 v_seabed;
void main() {
    fragColor = vec4(v_seabed, 1.0);
}
)";

// Water tiles its texture in world space (30 units per repeat before the material's own
// scale), so a plane of any size shows ripples of the same size; two layers drift apart.
// A water plane is one huge quad, so its fog is always worked out per pixel.
constexpr const char* kWaterFragment = R"(
void main() {
    vec2 base = v_world.xz / 30.0 * u_texScale + u_texOffset;
    vec4 t1 = texture(u_mainTex, base + u_time * vec2(0.020, 0.013));
    vec4 t2 = texture(u_mainTex, base * 1.63 + vec2(0.37, 0.11) - u_time * vec2(0.011, 0.019));
    vec4 tex = (t1 + t2) * 0.5;
    vec3 n = normalize(vec3((t1.r - t2.r) * 0.15, 1.0, (t1.g - t2.g) * 0.15));
    vec3 v = normalize(u_camPos - v_world);
    float fres = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    // (No cloud shadow: the plane is one quad as big as the world, whose corners could not
    // carry one, and a texture read per pixel of water is dear for a shade the reflection
    // mostly hides.)
    vec3 body = tex.rgb * v_color.rgb * u_color.rgb * lightAt(vec3(0.0, 1.0, 0.0));
    vec3 refl = skyHaze(reflect(-v, n));
    vec3 c = mix(body, refl, 0.15 + 0.6 * fres);
    float glint = pow(max(dot(reflect(-u_sunDir, n), v), 0.0), 90.0);
    c += u_sunColor * glint * 0.8 + u_emission.rgb;
    float a = clamp(u_color.a * tex.a * v_color.a + fres * 0.35 + glint, 0.0, 1.0);
    vec4 f = fogAt(v_world);
    fragColor = vec4(mix(c, f.rgb, f.a), mix(a, 1.0, f.a));
}
)";

// One texture layer, the reflection from the view angle over a level surface and the haze
// per vertex: a fraction of the detailed water's work, the same colours from afar.
constexpr const char* kWaterPlainFragment = R"(
in vec2 v_waterUv;
in vec4 v_tint;
in vec4 v_add;
void main() {
    // The water plane has no vertex colours (see the terrain's note).
    vec4 tex = texture(u_mainTex, v_waterUv);
    float a = clamp(u_color.a * tex.a + v_add.a, 0.0, 1.0);
    fragColor = vec4(tex.rgb * v_tint.rgb + v_add.rgb, mix(a, 1.0, v_tint.a));
}
)";

// The cloud layer, a textured plane over the whole view, is part of the sky: it only shows
// where the sky does, and drawn on its own it cost a software rasteriser a blended pass over
// everything above the horizon, hills included. The haze it fades into is the sky's own
// colour in that direction, so the cloud's colour over the sky is one mix.
constexpr const char* kSkyClouds = R"(
#ifdef SKY_CLOUDS
uniform sampler2D u_mainTex;  // the layer's texture
uniform vec3 u_clouds;        // x: the layer's height, yz: its drift
uniform vec3 u_cloudColor;    // the light of the time of day on it
// The cloud seen along `dir` (any length, upwards): its colour, and how much of the sky
// behind it hides (its cover, less the haze between it and the eye).
vec4 cloudAt(vec3 dir) {
    float t = (u_clouds.x - u_camPos.y) / max(dir.y, 1e-4);
    vec3 p = u_camPos + dir * t;
    vec4 tex = texture(u_mainTex, (p.xz + u_clouds.yz) / 700.0);
    return vec4(tex.rgb * u_cloudColor, dir.y > 0.0 ? tex.a * (1.0 - fogAmount(p)) : 0.0);
}
#else
vec4 cloudAt(vec3 dir) { return vec4(0.0); }
#endif
)";

// The sky on a grid of screen points: the haze gradient changes slowly and is worked out per
// vertex; the sun's disc and glow are small, per pixel, and drawn on their own patch.
constexpr const char* kSkyGridVertex = R"(
layout(location = 0) in vec2 a_pos;
uniform mat4 u_invViewProj;
out vec3 v_dir;
out vec3 v_haze;
void main() {
    vec4 p = u_invViewProj * vec4(a_pos, 1.0, 1.0);
    v_dir = p.xyz / p.w - u_camPos;
    v_haze = skyHaze(normalize(v_dir));
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
)";

// v_dir arrives interpolated and not of unit length. cloudAt copes with that, since it scales the
// direction until it meets the layer: from a camera at height 20, a layer at 420 and a dir.y of
// 0.5 give t = 400 / 0.5 = 800. sunDisc compares a cosine with fixed limits, so there the
// direction has to be normalised first. Without SKY_CLOUDS, cloud.a is 0 and both outputs reduce
// to the bare haze or sun.
constexpr const char* kSkyGridFragment = R"(
in vec3 v_dir;
in vec3 v_haze;
out vec4 fragColor;
void main() {
    vec4 cloud = cloudAt(v_dir);
#ifdef SKY_SUN
    // Added over the haze, on the small patch of screen around the sun (see Renderer::drawSun),
    // behind the clouds.
    fragColor = vec4(sunDisc(normalize(v_dir)) * (1.0 - cloud.a), 1.0);
#else
    fragColor = vec4(mix(v_haze, cloud.rgb, cloud.a), 1.0);
#endif
}
)";

// The positions are used as clip coordinates unchanged, so the shape drawn has to reach from -1 to
// 1 on both axes to fill the view. With z equal to w the depth is exactly 1.0, the usual clear
// value, so the draw needs a depth test that also passes on equal.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 a_pos;
out vec2 v_ndc;
void main() {
    v_ndc = a_pos;
    // On the far plane: drawn after the opaque scene, only where nothing else is.
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
)";

// Each pixel is taken back to a point on the far plane, divided by p.w, and the camera position
// subtracted to get its view direction. The sun is added to the haze before the cloud is mixed
// over both. That matches the grid sky followed by its sun patch, where the sun is scaled by 1 -
// cloud.a for the same reason.
constexpr const char* kSkyFragment = R"(
in vec2 v_ndc;
out vec4 fragColor;
uniform mat4 u_invViewProj;
void main() {
    vec4 p = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - u_camPos);
    vec4 cloud = cloudAt(dir);
    fragColor = vec4(mix(skyHaze(dir) + sunDisc(dir), cloud.rgb, cloud.a), 1.0);
}
)";

// The corners run from -1 to 1, and a_centerSize.w is the full edge length: with a size of 2, the
// corner (1, 1) lands one unit along each camera axis. a_spin, in radians, turns the corner before
// it is laid along those axes, while v_uv comes from the unturned corner, so the picture turns
// with the quad. Locations 1 to 3 follow the fields of Renderer's ParticleInstance and must change
// with them.
constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_spin;
uniform mat4 u_viewProj;
uniform vec3 u_camRight;
uniform vec3 u_camUp;
out vec3 v_world;
flat out vec4 v_color;
out vec2 v_uv;
flat out vec4 v_fog;
void main() {
    float c = cos(a_spin), s = sin(a_spin);
    vec2 r = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y);
    vec3 w = a_centerSize.xyz + (u_camRight * r.x + u_camUp * r.y) * (a_centerSize.w * 0.5);
    v_world = w;
    v_color = a_color;
    v_uv = a_corner * 0.5 + 0.5;
    // The haze at the particle's centre: the same at its four corners, as its colour is, so
    // the pixels take both as they are instead of interpolating them.
    v_fog = fogAt(a_centerSize.xyz);
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

// The positions are already in world space, so there is no model matrix. Colour and texture
// coordinates keep the mesh layout's locations 2 and 3, and location 1 stays free because ribbons
// carry no normal. Under PIXEL_FOG the fragment stage works out the haze itself; v_fog is still
// written so that the output has a defined value.
constexpr const char* kRibbonVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_fog;
void main() {
    v_world = a_pos;
    v_color = a_color;
    v_uv = a_uv;
#ifdef PIXEL_FOG
    v_fog = vec4(0.0);
#else
    v_fog = fogAt(a_pos);
#endif
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Billboards bring their fog from the vertex stage, and so does the cloud layer (a grid as
// big as the view); ribbons and sprites work it out per pixel. Effects never write depth, so
// a clear texel is simply blended in: a discard would cost every pixel a test.
constexpr const char* kEffectFragment = R"(
in vec3 v_world;
#ifdef BILLBOARD
flat in vec4 v_color;
flat in vec4 v_fog;
#else
in vec4 v_color;
in vec4 v_fog;
#endif
in vec2 v_uv;
out vec4 fragColor;
uniform sampler2D u_mainTex;
uniform int u_additive;
void main() {
#ifdef SOFT_DOT
    // The round spot with a soft edge: cheaper to work out than to filter from a texture.
    float edge = clamp(1.0 - length(v_uv * 2.0 - 1.0), 0.0, 1.0);
    vec4 c = vec4(1.0, 1.0, 1.0, edge * edge * (3.0 - 2.0 * edge)) * v_color;
#else
    vec4 c = texture(u_mainTex, v_uv) * v_color;
#endif
#ifdef PIXEL_FOG
    vec4 f = fogAt(v_world);
#else
    vec4 f = v_fog;
#endif
    if (u_additive == 1) fragColor = vec4(c.rgb * c.a * (1.0 - f.a), 1.0);
    else fragColor = vec4(mix(c.rgb, f.rgb, f.a), c.a);
}
)";

// Flat 2D positions with z = 0; u_proj alone decides which units they are in. No haze or camera
// uniform is used, which is why the UI programs are assembled without kCommon.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// The vertex colour multiplies the texel, alpha included, so white at full alpha shows the texture
// unchanged. The solid variant reads no texture, and so leaves u_tex without a use in that
// program.
constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
uniform sampler2D u_tex;
void main() {
#ifdef UI_SOLID
    fragColor = v_color;
#else
    fragColor = v_color * texture(u_tex, v_uv);
#endif
}
)";

}  // namespace

namespace {

// Writes the head that both stages share. A define added here reaches the vertex and the fragment
// text alike, which keeps the outputs of one and the inputs of the other in step, provided both
// are requested with the same arguments.
std::string prefix(Program p, bool pixelFog) {
    // The version line has to come first, as GLSL allows nothing but comments and white space
    // before it. The defines follow before any body is appended, because the bodies test them.
    std::string s = kPrefix;
    // The variant bit: the sky's programs with the cloud layer, the others with their haze
    // worked out per pixel.
    const bool sky = p == Program::Sky || p == Program::SkyGrid || p == Program::SkySun;
    // A sky program asked for the variant gets clouds and no PIXEL_FOG. The detailed water calls
    // fogAt per pixel in either variant, so there the flag merely stops the vertex stage from
    // filling v_fog.
    if (pixelFog) s += sky ? "#define SKY_CLOUDS 1\n" : "#define PIXEL_FOG 1\n";
    const bool baked = drawsBakedGround(p);
    // The vertex body tests TERRAIN_DRY and TERRAIN_SEABED inside its TERRAIN_BAKED block.
    // drawsBakedGround therefore has to hold for those two programs as well, or the outputs their
    // fragment bodies read would not exist and the link would fail.
    if (baked) s += "#define TERRAIN_BAKED 1\n";
    // With neither this nor the seabed define, the baked block writes the full set of shore values
    // (v_ground, v_weights, v_lowLit, v_fade) that kTerrainBakedFragment reads.
    if (p == Program::TerrainDry) s += "#define TERRAIN_DRY 1\n";
    if (p == Program::TerrainSeabed) s += "#define TERRAIN_SEABED 1\n";
    // The detailed and the baked terrain take the band's width from the same C++ constant, so
    // their shores agree. With a band centred at 10 and a half width of 2, acrossShore runs from 0
    // at height 8 to 1 at height 12. The width must not be zero, as the baked path divides by it.
    if (baked || p == Program::Terrain) s += "#define SHORE_HALF_BAND " + std::to_string(kShoreHalfBand) + "\n";
    // This takes effect in the variant with haze per pixel. In the other one SHADED_CORNERS
    // replaces the whole lit fragment body, and the texture choice is never reached.
    if (p == Program::LitPlain) s += "#define NO_TEXTURE 1\n";
    // Plain models with their haze per vertex have nothing left to work out per pixel.
    if (p == Program::LitPlain && !pixelFog) s += "#define SHADED_CORNERS 1\n";
    // LitPlain needs this even when SHADED_CORNERS is set: that block multiplies by v_light, which
    // is declared and computed under LIT_CORNERS, so the vertex shader would not compile without
    // it.
    if (p == Program::Lit || p == Program::LitPlain) s += "#define LIT_CORNERS 1\n";
    // Makes the fragment inputs v_color and v_fog flat, as kBillboardVertex writes them. GLSL 3.30
    // and ES 3.00 require the two stages to agree on this, and a mismatch fails at the link.
    if (p == Program::Billboard || p == Program::BillboardDot) s += "#define BILLBOARD 1\n";
    // The spot's alpha falls from 1 at the centre to 0 at the circle touching the quad's edges.
    // Halfway out, edge is 0.5 and the eased value 0.25 * 2 = 0.5; in the corners the distance is
    // above 1 and the clamp gives 0.
    if (p == Program::BillboardDot) s += "#define SOFT_DOT 1\n";
    if (p == Program::UiSolid) s += "#define UI_SOLID 1\n";
    // Tested in the vertex body alone, where it turns on v_waterUv, v_tint and v_add. The fragment
    // side gets its matching inputs by being a separate body, so the two have to be edited
    // together.
    if (p == Program::WaterPlain) s += "#define WATER_PLAIN 1\n";
    if (p == Program::SkySun) s += "#define SKY_SUN 1\n";
    // Set for the detailed terrain because its light is worked out per pixel and needs the cloud
    // shadow handed on by itself. The lit models and the baked terrain already multiply the shadow
    // into the light at their corners.
    if (p == Program::Terrain) s += "#define SHADE_FROM_CORNERS 1\n";
    return s;
}

}  // namespace

// Puts together prefix, common functions and body in that order, since GLSL wants a name declared
// before it is used. The result fits the text from fragmentSource for the same arguments, and also
// that from flatFragmentSource, which reads none of the outputs.
std::string vertexSource(Program p, bool pixelFog) {
    std::string s = prefix(p, pixelFog);
    // kCommon brings the haze that the non-UI vertex bodies work with. With fog from 400 to 1000,
    // a point 550 away gives f = 0.25 and an amount of 0.0625 * 2.5, about 0.16; at 700 it is one
    // half. The divisor is held to at least 1, so equal start and end distances do not divide by
    // zero.
    if (p != Program::Ui && p != Program::UiSolid) s += kCommon;
    // There is no default label, so compilers that warn about unhandled enumerators point here
    // when a Program is added. A new program needs a case in this switch and in the one in
    // fragmentSource.
    switch (p) {
        case Program::Lit:
        case Program::LitPlain:
        case Program::Unlit:
        case Program::Terrain:
        case Program::TerrainBaked:
        case Program::TerrainDry:
        case Program::TerrainSeabed:
        case Program::Water:
        case Program::WaterPlain: s += kMeshVertex; break;
        case Program::Sky: s += kSkyVertex; break;
        // The sun's patch shares the grid's vertex shader. Its fragment side uses v_dir and leaves
        // v_haze unread, which GL allows.
        case Program::SkyGrid:
        case Program::SkySun: s += kSkyGridVertex; break;
        case Program::Billboard:
        case Program::BillboardDot: s += kBillboardVertex; break;
        case Program::Ribbon: s += kRibbonVertex; break;
        case Program::Ui:
        case Program::UiSolid: s += kUiVertex; break;
        // Count is the number of programs and not one of them. Its text would end without a main
        // function, so it cannot be linked.
        case Program::Count: break;
    }
    return s;
}

// The counterpart of vertexSource. The pieces put before a body supply what it calls: kMeshInputs
// declares fragColor and fog(), and kSkyClouds defines cloudAt().
std::string fragmentSource(Program p, bool pixelFog) {
    std::string s = prefix(p, pixelFog);
    // Returning here keeps the UI text free of the haze and light uniforms. The UI cases in the
    // switch below are there for completeness and are not reached.
    if (p == Program::Ui || p == Program::UiSolid) return s + kUiFragment;
    // The fragment stage gets the same functions, for haze or light per pixel. cloudShade follows
    // the sunlight up to the cloud layer: for a point at height 20 under a layer at 420, with a
    // sun direction of (0.6, 0.8, 0), it reads the texture 400 / 0.8 * 0.6 = 300 units along x.
    // The floor of 0.2 on the sun's height keeps a low sun from stretching that shift without
    // limit.
    s += kCommon;
    switch (p) {
        case Program::Lit:
        case Program::LitPlain: s += kMeshInputs; s += kLitFragment; break;
        case Program::Unlit: s += kMeshInputs; s += kUnlitFragment; break;
        case Program::Terrain: s += kMeshInputs; s += kTerrainFragment; break;
        case Program::Water: s += kMeshInputs; s += kWaterFragment; break;
        case Program::TerrainBaked: s += kMeshInputs; s += kTerrainBakedFragment; break;
        // The three baked fragments differ in the inputs they declare, and these have to mirror
        // the branches of the TERRAIN_BAKED block in kMeshVertex. The detailed terrain's v_shade
        // is absent here, as SHADE_FROM_CORNERS is not set.
        case Program::TerrainDry: s += kMeshInputs; s += kTerrainDryFragment; break;
        case Program::TerrainSeabed: s += kMeshInputs; s += kTerrainSeabedFragment; break;
        case Program::WaterPlain: s += kMeshInputs; s += kWaterPlainFragment; break;
        // kSkyClouds is added whether or not the variant has clouds. Without SKY_CLOUDS it
        // supplies a cloudAt that returns zero, so the sky bodies can call it in both cases.
        case Program::Sky: s += kSkyClouds; s += kSkyFragment; break;
        case Program::SkyGrid:
        case Program::SkySun: s += kSkyClouds; s += kSkyGridFragment; break;
        case Program::Billboard:
        case Program::BillboardDot:
        // Particles and ribbons share one body; the BILLBOARD define decides whether colour and
        // haze are taken flat or interpolated.
        case Program::Ribbon: s += kEffectFragment; break;
        case Program::Ui:
        case Program::UiSolid:
        case Program::Count: break;
    }
    return s;
}

// The argument is ignored: a single text serves as the second stage for any vertexSource result,
// because it declares no inputs and GL accepts vertex outputs that nobody reads.
std::string flatFragmentSource(Program) {
    // Programs without a material colour (sky, particles, ribbons) come out black, which is
    // fine for a cost baseline.
    std::string s = kPrefix;
    // u_color has to stay a vec4, since some of the mesh vertex variants declare the same uniform
    // and the two would clash at the link otherwise.
    s += "out vec4 fragColor;\nuniform vec4 u_color;\nvoid main() { fragColor = vec4(u_color.rgb, 1.0); }\n";
    return s;
}

// The three vertices land at (-1, -1), (3, -1) and (-1, 3), with texture coordinates (0, 0), (2,
// 0) and (0, 2). The part inside the view is the square from -1 to 1, where the coordinates run
// from 0 to 1. It takes a draw of three vertices starting at number 0, and a core profile still
// wants a vertex array object bound although no attribute is read.
std::string scaleUpVertexSource() {
    return std::string(kPrefix) +
           "out vec2 v_uv;\n"
           // One triangle over the whole view, from its vertex numbers: no buffer to keep.
           "void main() {\n"
           "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
           "    v_uv = p * 0.5 + 0.5;\n"
           "    gl_Position = vec4(p, 0.0, 1.0);\n"
           "}\n";
}

// Copies the texel as it is, alpha included. How smooth the enlarged picture looks depends on the
// filter set on the texture bound to u_tex.
std::string scaleUpFragmentSource() {
    return std::string(kPrefix) +
           "in vec2 v_uv;\nout vec4 fragColor;\nuniform sampler2D u_tex;\n"
           "void main() { fragColor = texture(u_tex, v_uv); }\n";
}

// An id of 0 means that nothing was ever built, so there is nothing to release. Otherwise the GL
// context has to be current still, which also goes for destroying a Renderer, as it holds its
// programs by value.
ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

namespace {

// Returns a shader the caller must delete, or 0 with the stage and the driver's log in `error`. On
// success `error` is left as it was, so the return value is what tells the two apart.
GLuint compile(GLenum kind, const std::string& src, std::string& error) {
    GLuint sh = glCreateShader(kind);
    const char* text = src.c_str();
    // The null length array tells GL that the text ends at its terminating zero. GL copies the
    // text during this call, so `src` need not outlive it.
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the terminating zero and is 0 when the driver has no log. The
        // minimum of one zeroed character keeps data() a valid empty string in that case.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(sh, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        // A shader that failed to compile is still an object holding driver memory, so it is
        // released here; the caller sees 0 and has nothing to clean up.
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

// Replaces the program only once the new one has linked. After any failure the old program and its
// cached locations remain usable, `error` says which step failed, and the objects made on the way
// are deleted.
bool ShaderProgram::build(const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex shader compiled but has no program to go into, so it would leak if this path
        // returned without deleting it.
        glDeleteShader(vs);
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // The linked program needs neither shader. An attached one outlives its deletion, and with
    // it the driver's copy of its source and compiled form, so both go now. Detached first:
    // WebGL forgets a deleted shader's name, and detaching it after that is an error.
    glDetachShader(prog, vs);
    glDetachShader(prog, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    // The link's result belongs to the program, so it can still be asked for after the shaders are
    // detached and deleted. That way one clean-up above serves success and failure alike.
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(prog, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        // The member id_ has not been touched yet, so only the failed program goes.
        glDeleteProgram(prog);
        return false;
    }
    // On a rebuild the previous program is given up at this point and no earlier. GL puts off the
    // actual deletion if that program is still in use by the context.
    if (id_) glDeleteProgram(id_);
    id_ = prog;
    // Locations belong to one linked program. Entries kept from the previous one could send a
    // value to a different uniform after a rebuild.
    locations_.clear();
    return true;
}

// Asks GL for a name once and answers from the map afterwards, which spares a driver call on later
// lookups. It needs a successful build() first: without one, the failed answer would be remembered
// until the next build clears the map.
GLint ShaderProgram::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    // A location of -1 is kept too, for a name that the program lacks or the driver dropped as
    // unused. The glUniform calls ignore -1, so a caller may set a value without knowing whether
    // this variant uses it.
    locations_.emplace(name, loc);
    return loc;
}

}  // namespace sr::gl

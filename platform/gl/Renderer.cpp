#include "platform/gl/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/World.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>

// WebGL masks GL_RENDERER ("WebKit WebGL"); the browser's unmasked name tells a software
// rasteriser (SwiftShader, the headless browser's) from a GPU.
EM_JS(char*, skyrainUnmaskedRenderer, (), {
    var gl = GL.currentContext && GL.currentContext.GLctx;
    var ext = gl && gl.getExtension('WEBGL_debug_renderer_info');
    var name = ext ? String(gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) || '') : '';
    return allocateUTF8(name);
});
#endif

namespace sr::gl {

namespace {

const std::string kMainTex = "_MainTex";

// The colours of missing terrain slots, lowest ground first: sand, grass, rock, snow.
const Vec3 kGroundFallback[4] = {Vec3(196, 180, 128) / 255.0f, Vec3(96, 156, 72) / 255.0f, Vec3(124, 116, 108) / 255.0f,
                                 Vec3(236, 238, 242) / 255.0f};

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

GLuint solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint8_t px[4] = {r, g, b, 255};
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

// Tileable soft cloud shapes: a few octaves of wrapped value noise, thresholded so that
// clear sky shows between the puffs.
GLuint makeCloudTexture(bool trilinear) {
    // Soft shapes stretched over 700 world units: 128 texels hold all the detail there is,
    // at a quarter of the start-up work of 256.
    constexpr int kSize = 128;
    auto hash = [](int x, int y, int period) {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + 1442695041u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
    };
    auto noise = [&](float x, float y, int period) {
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float a = hash(xi, yi, period), b = hash(xi + 1, yi, period);
        const float c = hash(xi, yi + 1, period), d = hash(xi + 1, yi + 1, period);
        return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
    };
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float v = 0.0f, amp = 0.5f;
            int period = 4;
            for (int o = 0; o < 4; ++o) {
                const float scale = static_cast<float>(period) / kSize;
                v += amp * noise(static_cast<float>(x) * scale, static_cast<float>(y) * scale, period);
                amp *= 0.5f;
                period *= 2;
            }
            const float a = std::clamp((v - 0.48f) * 3.2f, 0.0f, 1.0f);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + x) * 4];
            const std::uint8_t shade = toByte(0.86f + 0.14f * a);
            p[0] = shade; p[1] = shade; p[2] = toByte(0.9f + 0.1f * a);
            p[3] = toByte(a * a * 0.85f);
        }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The layer is seen at a slant over most of the sky: a software rasteriser pays twice for
    // blending two mip levels, which soft shapes like these do not need.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    uploadMipLevels(kSize, kSize, px.data());
    return id;
}

// A vertex array of 2-D screen points in slot 0 (the sky's and the sun patch's), left bound.
void screenPoints(GLuint& vao, GLuint& vbo, const void* data, GLsizeiptr bytes, GLenum usage) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, usage);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

bool isTransparent(const Material& m) {
    switch (m.shader) {
        case ShaderKind::Water:
        case ShaderKind::Transparent:
        case ShaderKind::Additive: return true;
        case ShaderKind::Unlit: return m.color.w < 0.999f;
        default: return false;
    }
}

// The UI renderer builds and keeps its own.
bool uiProgram(Program p) { return p == Program::Ui || p == Program::UiSolid; }

}  // namespace

bool Renderer::softwareRasteriser() {
#ifdef __EMSCRIPTEN__
    char* unmasked = skyrainUnmaskedRenderer();
    const std::string r = unmasked ? unmasked : "";
    std::free(unmasked);
#else
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    const std::string r = name;
#endif
    return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
           r.find("SwiftShader") != std::string::npos;
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
    meshes_.reset();
    textures_.reset();
    GLuint buffers[] = {instanceVbo_, effectVbo_, particleQuadVbo_, particleVbo_, skyGridVbo_, sunVbo_};
    glDeleteBuffers(6, buffers);
    GLuint vaos[] = {effectVao_, particleVao_, skyGridVao_, sunVao_};
    glDeleteVertexArrays(4, vaos);
    for (const BakedGround& b : baked_) glDeleteTextures(1, &b.id);
    if (cloudTexture_) glDeleteTextures(1, &cloudTexture_);
    glDeleteTextures(4, terrainFallback_.data());
}

bool Renderer::init(std::string& error) {
    // Programs are compiled when first drawn with (each costs milliseconds of start-up and
    // most frames need only a few); one is built now so that a driver that cannot compile
    // the shaders is reported before the first frame.
    if (!buildProgram(static_cast<std::size_t>(Program::Lit), error)) return false;
    // On a software rasteriser every texel fetch is paid on the CPU: sample one mip level.
    software_ = softwareRasteriser();
    textures_ = std::make_unique<TextureCache>(!software_);
    meshes_ = std::make_unique<MeshCache>();
    glGenBuffers(1, &instanceVbo_);

    // Sprites, trails and clouds: plain world-space triangles.
    glGenVertexArrays(1, &effectVao_);
    glGenBuffers(1, &effectVbo_);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    const auto es = static_cast<GLsizei>(sizeof(EffectVertex));
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, es, reinterpret_cast<void*>(offsetof(EffectVertex, pos)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, es, reinterpret_cast<void*>(offsetof(EffectVertex, color)));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, es, reinterpret_cast<void*>(offsetof(EffectVertex, uv)));

    // Particles: one shared quad, the rest per instance. After the quad comes an octagon
    // around the unit circle for the round default spot: its corners would only blend in
    // nothing, and the octagon covers a sixth less than the square.
    std::vector<float> quad = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    {
        const float r = 1.0f / std::cos(glm::pi<float>() / 8.0f);
        auto corner = [r](int k) {
            const float a = glm::pi<float>() / 4.0f * static_cast<float>(k);
            return std::pair{r * std::cos(a), r * std::sin(a)};
        };
        for (int k = 1; k < 7; ++k)
            for (int c : {0, k, k + 1}) {
                const auto [x, y] = corner(c);
                quad.insert(quad.end(), {x, y});
            }
    }
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuadVbo_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const auto ps = static_cast<GLsizei>(sizeof(ParticleInstance));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, centerSize)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, spin)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);

    // The sky's cells of the screen, chosen each frame (see drawSky).
    screenPoints(skyGridVao_, skyGridVbo_, nullptr, 0, GL_STREAM_DRAW);
    // The sun's patch: one quad, placed each frame.
    screenPoints(sunVao_, sunVbo_, nullptr, 12 * sizeof(float), GL_STREAM_DRAW);
    glBindVertexArray(0);

    // Missing terrain slots still read as land: sand, grass, rock, snow.
    for (std::size_t i = 0; i < 4; ++i)
        terrainFallback_[i] = solidTexture(toByte(kGroundFallback[i].x), toByte(kGroundFallback[i].y), toByte(kGroundFallback[i].z));
    defaultMaterial_.name = "default";
    return true;
}

Program Renderer::programFor(ShaderKind k) {
    switch (k) {
        case ShaderKind::Lit:
        case ShaderKind::Transparent: return Program::Lit;
        case ShaderKind::Unlit:
        case ShaderKind::Additive: return Program::Unlit;
        case ShaderKind::Terrain: return Program::Terrain;
        case ShaderKind::Water: return Program::Water;
    }
    return Program::Lit;
}

Program Renderer::programFor(const Material& m) const {
    const Program p = programFor(m.shader);
    if (p == Program::Terrain && !quality_.detailedShading) return Program::TerrainBaked;
    if (p == Program::Water && !quality_.waterReflections) return Program::WaterPlain;
    // Most models are coloured per vertex: a texture read of plain white is wasted work.
    if (p == Program::Lit) {
        auto it = m.textures.find(kMainTex);
        if (it == m.textures.end() || !it->second) return Program::LitPlain;
    }
    return p;
}

bool Renderer::buildProgram(std::size_t slot, std::string& error) {
    const auto count = static_cast<std::size_t>(Program::Count);
    const auto kind = static_cast<Program>(slot % count);
    const bool pixelFog = (slot % kPrograms) >= count;
    ShaderProgram& prog = programAt(slot);
    const std::string fragment = slot < kPrograms ? fragmentSource(kind, pixelFog) : flatFragmentSource(kind);
    return prog.build(vertexSource(kind, pixelFog), fragment, error);
}

bool Renderer::buildAllPrograms(std::string& error) {
    const auto count = static_cast<std::size_t>(Program::Count);
    for (std::size_t slot = 0; slot < kPrograms * 2; ++slot) {
        const auto kind = static_cast<Program>(slot % count);
        if (uiProgram(kind)) continue;
        if (programAt(slot).id()) continue;
        std::string why;
        if (!buildProgram(slot, why)) {
            error = "program " + std::to_string(slot) + ": " + why;
            return false;
        }
    }
    return true;
}

bool Renderer::drawsWith(const QualityLevel& q, Program kind, bool variant) {
    switch (kind) {
        // The detailed ground's chunks are too big for haze per vertex; the water plane too.
        case Program::Terrain: return q.detailedShading && variant;
        case Program::Water: return q.waterReflections && variant;
        case Program::TerrainBaked: return !q.detailedShading && !variant;
        case Program::TerrainDry:
        case Program::TerrainSeabed: return !q.detailedShading && q.groundParts && !variant;
        case Program::WaterPlain: return !q.waterReflections && !variant;
        // The sky's variant is the one under the clouds.
        case Program::Sky: return q.detailedShading && (q.clouds || !variant);
        case Program::SkyGrid:
        case Program::SkySun: return !q.detailedShading && (q.clouds || !variant);
        case Program::Ribbon: return variant;
        case Program::Ui:
        case Program::UiSolid:
        case Program::Count: return false;
        // Models: haze per pixel only on a few very big ones, built when first drawn.
        default: return !variant;
    }
}

bool Renderer::buildNextProgram(int qualityLevelIndex) {
    const QualityLevel& q = qualityLevel(qualityLevelIndex);
    const auto count = static_cast<std::size_t>(Program::Count);
    for (std::size_t slot = 0; slot < kPrograms; ++slot) {
        const auto kind = static_cast<Program>(slot % count);
        // Every linked program holds on to about a megabyte of the driver's for the rest of
        // the run: a first start's long wait built all of them, some 24 MB, half never drawn.
        if (!drawsWith(q, kind, slot >= count)) continue;
        if (programAt(slot).id() || buildFailed_[slot]) continue;
        std::string error;
        if (!buildProgram(slot, error)) {
            // As in use(): drawing with program 0 draws nothing; one line says why.
            buildFailed_[slot] = true;
            std::fprintf(stderr, "skyrain: shader %zu: %s\n", slot, error.c_str());
        }
        return true;
    }
    return false;
}

ShaderProgram& Renderer::use(Program p, bool pixelFog) {
    const std::size_t i = static_cast<std::size_t>(p) + (pixelFog ? static_cast<std::size_t>(Program::Count) : 0);
    // The flat programs take the slots after the normal ones.
    const std::size_t slot = flatShading ? i + kPrograms : i;
    ShaderProgram& prog = programAt(slot);
    if (!prog.id() && !buildFailed_[slot]) {
        std::string error;
        if (!buildProgram(slot, error)) {
            // Drawing with program 0 draws nothing; one line says why.
            buildFailed_[slot] = true;
            std::fprintf(stderr, "skyrain: shader %zu: %s\n", slot, error.c_str());
        }
    }
    if (current_ != slot) {
        glUseProgram(prog.id());
        current_ = slot;
    }
    if (uniformsFrame_[slot] != frame_) {
        uniformsFrame_[slot] = frame_;
        setFrameUniforms(prog);
    }
    return prog;
}

void Renderer::setFrameUniforms(ShaderProgram& p) {
    glUniformMatrix4fv(p.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(view_.viewProj));
    glUniformMatrix4fv(p.uniform("u_invViewProj"), 1, GL_FALSE, glm::value_ptr(view_.invViewProj));
    glUniform3fv(p.uniform("u_camPos"), 1, glm::value_ptr(view_.position));
    glUniform3fv(p.uniform("u_camRight"), 1, glm::value_ptr(view_.right));
    glUniform3fv(p.uniform("u_camUp"), 1, glm::value_ptr(view_.up));
    glUniform3fv(p.uniform("u_sunDir"), 1, glm::value_ptr(sunDir_));
    glUniform3fv(p.uniform("u_sunColor"), 1, glm::value_ptr(sunColor_));
    glUniform3fv(p.uniform("u_ambSky"), 1, glm::value_ptr(ambSky_));
    glUniform3fv(p.uniform("u_ambGround"), 1, glm::value_ptr(ambGround_));
    glUniform3fv(p.uniform("u_skyTop"), 1, glm::value_ptr(skyTop_));
    glUniform3fv(p.uniform("u_skyHorizon"), 1, glm::value_ptr(skyHorizon_));
    glUniform1f(p.uniform("u_fogStart"), fogStart_);
    glUniform1f(p.uniform("u_fogEnd"), fogEnd_);
    glUniform1f(p.uniform("u_time"), time_);
    glUniform1i(p.uniform("u_mainTex"), 0);
    glUniform1i(p.uniform("u_tex0"), 0);
    glUniform1i(p.uniform("u_tex1"), 1);
    glUniform1i(p.uniform("u_tex2"), 2);
    glUniform1i(p.uniform("u_tex3"), 3);
    glUniform1i(p.uniform("u_cloudTex"), kCloudShadowUnit);
    glUniform4fv(p.uniform("u_cloudShadow"), 1, glm::value_ptr(cloudShadow_));
}

void Renderer::render(World& world, int width, int height) {
    const auto t0 = std::chrono::steady_clock::now();
    stats_ = RenderStats{};
    ++frame_;
    current_ = kNoProgram;
    time_ = static_cast<float>(std::fmod(world.clock().realtime, 3600.0));
    width = std::max(width, 1);
    height = std::max(height, 1);
    glViewport(0, 0, width, height);

    Camera* cam = Camera::mainOf(world);
    if (!cam) {
        // Nothing to look through: a plain horizon colour under the UI.
        glClearColor(0.55f, 0.70f, 0.88f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats_.submitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return;
    }
    Vec3 camPos;
    Quat camRot;
    cam->drawnPose(camPos, camRot);
    const World::Presentation& show = world.presentation;
    if (show.viewOverride) {
        // A replay's free camera: the scene's own camera still sets the sky and the clip.
        camPos = show.viewPosition;
        camRot = show.viewRotation;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // A replay's free camera brings its own angle; the scene's camera widens on narrow screens.
    const float fov = show.viewOverride ? show.viewFieldOfView : cam->drawnFieldOfView(aspect);
    view_ = makeView(camPos, camRot, fov, cam->nearClip, cam->farClip, aspect);
    skyTop_ = Vec3(cam->skyTop);
    skyHorizon_ = Vec3(cam->skyHorizon);
    cloudColor_ = cam->cloudColor;
    pixelsPerUnit_ = static_cast<float>(height) * 0.5f / std::tan(glm::radians(std::clamp(fov, 1.0f, 179.0f)) * 0.5f);
    quality_ = qualityLevel(world.qualityLevel);
    // Lower quality levels switch to the coarse copies sooner.
    lodScale_ = std::max(quality_.detailDistance, 0.1f);
    fogEnd_ = view_.farClip;
    fogStart_ = view_.farClip * std::clamp(cam->fogStart, 0.0f, 0.95f);

    const auto& lights = world.registry<Light>();
    if (!lights.empty()) {
        const Light* l = lights.front();
        sunDir_ = -safeNormalize(l->transform().forward());
        if (glm::length(sunDir_) < 0.5f) sunDir_ = vec3::up;
        sunColor_ = l->color * l->intensity;
        ambSky_ = l->ambientSky;
        ambGround_ = l->ambientGround;
    } else {
        sunDir_ = glm::normalize(Vec3(0.3f, 0.8f, -0.4f));
        sunColor_ = Vec3(1.0f, 0.96f, 0.88f);
        ambSky_ = Vec3(0.55f, 0.62f, 0.75f);
        ambGround_ = Vec3(0.30f, 0.27f, 0.22f);
    }

    // The cloud layer's shadows: its texture on a unit of its own for the whole frame, in
    // the sky's world-anchored drift.
    cloudShadow_ = Vec4(0.0f);
    if (quality_.cloudShadows && cloudsEnabled) {
        if (!cloudTexture_) cloudTexture_ = makeCloudTexture(!software_);
        glActiveTexture(GL_TEXTURE0 + kCloudShadowUnit);
        glBindTexture(GL_TEXTURE_2D, cloudTexture_);
        glActiveTexture(GL_TEXTURE0);
        const float drift = time_ * 3.0f;
        cloudShadow_ = Vec4(kCloudShadowDarkness, cloudHeight, drift, drift * 0.4f);
    }

    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(skyHorizon_.x, skyHorizon_.y, skyHorizon_.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    collectMeshes(world);

    // Opaque: by program, then nearest first so that the depth test rejects hidden pixels
    // before they are shaded. A software rasteriser only starts shading at a flush, while the
    // submitting thread does all vertex work: there the terrain (few vertices, many pixels)
    // goes first and is flushed, so its pixels are shaded while the trees' vertices are being
    // processed.
    std::vector<Group*> opaque, transparent;
    opaque.reserve(groupCount_);
    for (std::size_t i = 0; i < groupCount_; ++i) {
        Group& g = groups_[i];
        (isTransparent(*g.material) ? transparent : opaque).push_back(&g);
    }
    const bool overlap = software_;
    auto rank = [this, overlap](const Group* g) {
        const Program p = programFor(*g->material);
        return overlap && (p == Program::Terrain || p == Program::TerrainBaked) ? -1 : static_cast<int>(p);
    };
    std::sort(opaque.begin(), opaque.end(), [&rank](const Group* a, const Group* b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        return a->nearest < b->nearest;
    });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (std::size_t i = 0; i < opaque.size();) {
        // One flush, after the terrain: every flush makes the rasteriser store and reload
        // the whole frame's tiles.
        if (overlap && i > 0 && rank(opaque[i - 1]) < 0 && rank(opaque[i]) >= 0) glFlush();
        if (programFor(*opaque[i]->material) != Program::TerrainBaked) {
            drawGroup(*opaque[i], false);
            ++i;
            continue;
        }
        // The baked terrain's pieces sort together: all of their ground above the shore
        // first, nearest piece first, then all of the shore, then all of the seabed, so that
        // one program draws each part and the ridges hide what lies low behind them.
        std::size_t end = i;
        while (end < opaque.size() && programFor(*opaque[end]->material) == Program::TerrainBaked) ++end;
        for (GroundPart part : {GroundPart::Dry, GroundPart::Shore, GroundPart::Seabed})
            for (std::size_t k = i; k < end; ++k) drawGroup(*opaque[k], false, part);
        i = end;
    }

    // The sky fills what the opaque scene left uncovered.
    drawSky();
    // Transparent: far to near, no depth writes.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    std::sort(transparent.begin(), transparent.end(),
              [](const Group* a, const Group* b) { return a->nearest > b->nearest; });
    for (Group* g : transparent) drawGroup(*g, true);

    effectVerts_.clear();
    buildSprites(world);
    buildTrails(world);
    buildStreaks(world);
    if (!effectVerts_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
        const auto bytes = static_cast<GLsizeiptr>(effectVerts_.size() * sizeof(EffectVertex));
        if (bytes > effectCapacity_) effectCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, effectCapacity_, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, effectVerts_.data());
        drawEffects(spriteBatches_);
        drawEffects(trailBatches_);
    }
    drawParticles(world);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
    current_ = kNoProgram;

    if (frame_ % 300 == 0) {
        const auto gone = [](const auto& entry) { return entry.second.source.expired(); };
        std::erase_if(cut_, gone);
        std::erase_if(facets_, gone);
        lods_.sweep();
        meshes_->sweep();
        textures_->sweep();
    }
    stats_.submitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Renderer::drawSky() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // A coarse grid of screen cells, drawn only where the ground may leave the sky to be seen.
    // The sky is drawn last of the opaque scene and passes only where nothing covers it, but a
    // software rasteriser pays for every pixel it tests: under the horizon that was most of
    // the sky's cost, for nothing. The grid also lets the plain sky work out its haze per
    // vertex (see SkyGrid).
    constexpr int kCols = 24, kRows = 16;
    constexpr std::size_t kPoints = (kCols + 1) * (kRows + 1);
    auto at = [](int i, int n) { return -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n); };
    // The cloud layer fades into the haze: past the fog's end nothing of it is left, which
    // is everywhere below some height over the horizon. Only the cells above that line pay
    // for the clouds. (A little margin: a cell's edge can bulge past its corners' line.)
    const bool clouds = bindClouds();
    const float cloudSine = clouds ? (cloudHeight - view_.position.y) / std::max(fogEnd_, 1.0f) - 0.05f : 2.0f;
    std::array<bool, kPoints> hidden{}, cloudy{};
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kCols; ++c) {
            const Vec2 ndc(at(c, kCols), at(r, kRows));
            const std::size_t i = static_cast<std::size_t>(r * (kCols + 1) + c);
            const Vec3 ray = rayThrough(view_, ndc);
            hidden[i] = groundHides(view_, ground_, ray);
            cloudy[i] = ray.y > cloudSine * glm::length(ray);
        }
    // Cells without clouds first, then the cloudy ones.
    skyPoints_.clear();
    cloudyPoints_.clear();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * (kCols + 1) + c);
            const std::size_t corners[] = {i, i + 1, i + kCols + 1, i + kCols + 2};
            if (std::all_of(std::begin(corners), std::end(corners), [&](std::size_t k) { return hidden[k]; })) continue;
            const bool any = std::any_of(std::begin(corners), std::end(corners), [&](std::size_t k) { return cloudy[k]; });
            const float x0 = at(c, kCols), x1 = at(c + 1, kCols), y0 = at(r, kRows), y1 = at(r + 1, kRows);
            std::vector<float>& to = any ? cloudyPoints_ : skyPoints_;
            to.insert(to.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
    const std::size_t clear = skyPoints_.size() / 2;
    skyPoints_.insert(skyPoints_.end(), cloudyPoints_.begin(), cloudyPoints_.end());
    if (!skyPoints_.empty()) {
        glBindVertexArray(skyGridVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyGridVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyPoints_.size() * sizeof(float)), skyPoints_.data(), GL_STREAM_DRAW);
        const Program kind = quality_.detailedShading ? Program::Sky : Program::SkyGrid;
        const auto total = static_cast<GLsizei>(skyPoints_.size() / 2), plain = static_cast<GLsizei>(clear);
        if (plain > 0) {
            use(kind);
            glDrawArrays(GL_TRIANGLES, 0, plain);
            ++stats_.drawCalls;
        }
        if (total > plain) {
            setCloudUniforms(use(kind, true));
            glDrawArrays(GL_TRIANGLES, plain, total - plain);
            ++stats_.drawCalls;
        }
        if (!quality_.detailedShading) {
            // The sun's patch reaches 14 degrees from it.
            const bool sunInClouds = clouds && sunDir_.y + 0.25f > cloudSine;
            drawSun(sunInClouds);
        }
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::setCloudUniforms(ShaderProgram& p) {
    // World-anchored: the layer lies over the whole view, and the clouds drift slowly (the
    // shadows in the frame's uniforms drift with them).
    const float drift = time_ * 3.0f;
    glUniform3f(p.uniform("u_clouds"), cloudHeight, drift, drift * 0.4f);
    glUniform3fv(p.uniform("u_cloudColor"), 1, glm::value_ptr(cloudColor_));
}

bool Renderer::bindClouds() {
    // From above the layer would hide the ground.
    if (!cloudsEnabled || !quality_.clouds || view_.position.y >= cloudHeight - 5.0f) return false;
    if (!cloudTexture_) cloudTexture_ = makeCloudTexture(!software_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cloudTexture_);
    return true;
}

void Renderer::drawSun(bool clouds) {
    // The glow ends where the direction is 14 degrees off the sun's (cosine 0.97): the patch is
    // the screen box of that cone, so the rest of the sky skips the sun's arithmetic.
    Vec2 lo, hi;
    if (!coneScreenBox(view_, sunDir_, glm::radians(14.1f), lo, hi)) return;
    const float quad[] = {lo.x, lo.y, hi.x, lo.y, hi.x, hi.y, lo.x, lo.y, hi.x, hi.y, lo.x, hi.y};
    glBindVertexArray(sunVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sunVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    ShaderProgram& p = use(Program::SkySun, clouds);
    if (clouds) setCloudUniforms(p);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisable(GL_BLEND);
    ++stats_.drawCalls;
}

void Renderer::collectMeshes(World& world) {
    for (std::size_t i = 0; i < groupCount_; ++i) {
        groups_[i].matrices.clear();
        groups_[i].mesh.reset();
    }
    groupCount_ = 0;
    groupIndex_.clear();

    const float farClip = view_.farClip;
    // Nearly every renderer has a parent, and they come in long runs under the same one: the
    // parent's world matrix is worked out once a run instead of again for every child.
    const Transform* lastParent = nullptr;
    Mat4 parentWorld(1.0f);
    const auto& renderers = world.registry<MeshRenderer>();
    const std::size_t count = renderers.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Most renderers are culled after a handful of arithmetic: the loop's time goes on
        // fetching each renderer and its transform from memory, one after the other. Asking
        // for them some entries ahead lets those fetches overlap.
        if (i + 16 < count) __builtin_prefetch(renderers[i + 16]);
        if (i + 8 < count) {
            // The pose spans two cache lines.
            const Transform& t = renderers[i + 8]->transform();
            __builtin_prefetch(&t.localPosition());
            __builtin_prefetch(&t.localScale());
        }
        MeshRenderer* r = renderers[i];
        if (!r->mesh || r->mesh->vertices.empty()) continue;
        const Material* mat = r->sharedMaterial ? r->sharedMaterial.get() : &defaultMaterial_;
        const Transform& t = r->transform();
        const Transform* parent = t.parent();
        if (parent && parent != lastParent) {
            parentWorld = parent->localToWorld();
            lastParent = parent;
        }
        const Mat4 m = parent ? parentWorld * t.localMatrix() : t.localMatrix();
        const Bounds& b = r->mesh->bounds;
        const Vec3 c = Vec3(m * Vec4(b.center, 1.0f));
        if (mat->shader == ShaderKind::Terrain) {
            // The world box of the piece, before culling: the ground out of view still hides
            // the sky behind the ground in view.
            const Vec3 e = glm::abs(Vec3(m[0])) * b.extents.x + glm::abs(Vec3(m[1])) * b.extents.y +
                           glm::abs(Vec3(m[2])) * b.extents.z;
            ground_.add(c - e, c + e);
        }
        const float sx = glm::length(Vec3(m[0])), sy = glm::length(Vec3(m[1])), sz = glm::length(Vec3(m[2]));
        const float scale = std::max({sx, sy, sz});
        // Meshes whose bounds were never computed get a generous sphere rather than vanishing.
        const bool bounded = glm::length(b.extents) > 0.0f;
        const float radius = (bounded ? glm::length(b.extents) : 1e4f) * scale;
        const float dist = glm::length(c - view_.position);
        // Small things in the last tenth before the far clip sit under more than 93 % haze
        // (see fogAmount in the shaders): nobody sees them go, and they are a fifth of all
        // trees in view.
        const float reach = radius < 20.0f ? farClip * 0.9f : farClip;
        if (dist - radius > reach || !sphereVisible(view_.planes, c, radius)) {
            ++stats_.culled;
            continue;
        }
        // Detail by size on screen: trees far away need a handful of triangles, not hundreds.
        // The coarse copies are gridded across the mesh's largest side, so that side's size
        // on screen is what their error scales with; the bounding sphere's diameter, up to
        // 1.7 times as long, kept objects finer than they need to be.
        const float side = 2.0f * (bounded ? std::max({b.extents.x, b.extents.y, b.extents.z}) : 1e4f) * scale;
        const float sidePixels = side / std::max(dist, view_.nearClip) * pixelsPerUnit_;
        const int level = MeshLodCache::levelFor(*r->mesh, sidePixels, 2.5f * lodScale_);
        const MeshPtr& mesh = level == 0 ? r->mesh : lods_.get(r->mesh, level);
        const GroupKey key{mesh.get(), mat};
        auto [it, fresh] = groupIndex_.try_emplace(key, groupCount_);
        if (fresh) {
            if (groupCount_ == groups_.size()) groups_.emplace_back();
            Group& g = groups_[groupCount_++];
            g.mesh = mesh;
            g.material = mat;
            g.nearest = dist;
            g.largest = 0.0f;
        }
        Group& g = groups_[it->second];
        g.nearest = std::min(g.nearest, std::max(dist - radius, 0.0f));
        g.largest = std::max(g.largest, radius);
        g.matrices.push_back(m);
    }
    ground_.finish();

    std::size_t total = 0;
    for (std::size_t i = 0; i < groupCount_; ++i) total += groups_[i].matrices.size();
    instanceStaging_.resize(total);
    std::size_t at = 0;
    for (std::size_t i = 0; i < groupCount_; ++i) {
        Group& g = groups_[i];
        g.firstInstance = static_cast<GLint>(at);
        std::copy(g.matrices.begin(), g.matrices.end(), instanceStaging_.begin() + static_cast<std::ptrdiff_t>(at));
        at += g.matrices.size();
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto bytes = static_cast<GLsizeiptr>(total * sizeof(Mat4));
    if (bytes > instanceCapacity_) instanceCapacity_ = bytes + bytes / 2 + 64 * 256;
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instanceStaging_.data());
}

void Renderer::bindMaterial(ShaderProgram& p, Program kind, const Material& m) {
    glUniform4fv(p.uniform("u_color"), 1, glm::value_ptr(m.color));
    glUniform4fv(p.uniform("u_emission"), 1, glm::value_ptr(m.emission));
    glUniform2fv(p.uniform("u_texOffset"), 1, glm::value_ptr(m.textureOffset));
    glUniform2fv(p.uniform("u_texScale"), 1, glm::value_ptr(m.textureScale));
    const bool blend = m.shader == ShaderKind::Transparent || m.shader == ShaderKind::Water ||
                       m.shader == ShaderKind::Additive || (m.shader == ShaderKind::Unlit && m.color.w < 0.999f);
    glUniform1i(p.uniform("u_alphaBlend"), blend ? 1 : 0);
    glUniform1i(p.uniform("u_additive"), m.shader == ShaderKind::Additive ? 1 : 0);
    if (kind == Program::Terrain) {
        const auto& slots = Material::terrainSlots();
        Mat4 tints(Vec4(1.0f, 1.0f, 1.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 0.0f));
        for (std::size_t i = 0; i < 4; ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            TexturePtr t;
            if (i < slots.size()) {
                auto it = m.textures.find(slots[i]);
                if (it != m.textures.end()) t = it->second;
            }
            glBindTexture(GL_TEXTURE_2D, textures_->get(t, terrainFallback_[i]));
            // The palette's colour over the texture's mean, as a factor on every texel.
            const Vec4& want = m.terrainColors[i];
            if (want.w > 0.0f) {
                const Vec3 mean = glm::max(textures_->meanColor(t, kGroundFallback[i]), Vec3(1e-3f));
                tints[static_cast<int>(i)] = Vec4(glm::mix(Vec3(1.0f), Vec3(want) / mean, std::min(want.w, 1.0f)), 0.0f);
            }
        }
        glUniformMatrix4fv(p.uniform("u_groundTints"), 1, GL_FALSE, glm::value_ptr(tints));
        glActiveTexture(GL_TEXTURE0);
        glUniform1f(p.uniform("u_tiling"), std::max(m.terrainTiling, 0.01f));
        glUniform3fv(p.uniform("u_bands"), 1, glm::value_ptr(m.terrainBands));
    } else if (drawsBakedGround(kind)) {
        const BakedGround& baked = bakedGround(m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, baked.id);
        // The texels hold half their brightness, and every pixel is tinted by the material's
        // colour: both go into the mean colours once here instead of into every pixel, and so
        // does the palette, which takes the place of a mean colour.
        Mat4 means = baked.meanColors;
        for (int i = 0; i < 4; ++i) {
            const Vec4& want = m.terrainColors[static_cast<std::size_t>(i)];
            if (want.w > 0.0f) means[i] = Vec4(glm::mix(Vec3(means[i]), Vec3(want), std::min(want.w, 1.0f)), 0.0f);
        }
        const Mat4 tinted = glm::scale(Mat4(1.0f), Vec3(m.color) * 2.0f) * means;
        // The mip level a texel would be read from at one unit's distance, face on; no fade
        // where the texture has its levels.
        const float tiling = std::max(m.terrainTiling, 0.01f);
        const float lodAtUnit = std::log2(static_cast<float>(baked.size) / tiling / std::max(pixelsPerUnit_, 1e-3f));
        glUniform2f(p.uniform("u_patternFade"), lodAtUnit, software_ ? 1.0f : 0.0f);
        glUniformMatrix4fv(p.uniform("u_groundColors"), 1, GL_FALSE, glm::value_ptr(tinted));
        glUniform1f(p.uniform("u_tiling"), tiling);
        glUniform3fv(p.uniform("u_bands"), 1, glm::value_ptr(m.terrainBands));
    } else {
        auto it = m.textures.find(kMainTex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_->get(it != m.textures.end() ? it->second : TexturePtr{}));
    }
}

const Renderer::FacetedMesh& Renderer::faceted(const MeshPtr& mesh, Vec4 heightRow, float lower, float upper) {
    auto [it, fresh] = facets_.try_emplace(mesh.get());
    FacetedMesh& f = it->second;
    if (fresh || f.source.lock() != mesh || f.version != mesh->version() || !f.orders.mesh || f.heightRow != heightRow ||
        f.lower != lower || f.upper != upper) {
        f.source = mesh;
        f.version = mesh->version();
        f.heightRow = heightRow;
        f.lower = lower;
        f.upper = upper;
        // Without a level to cut at (a quality level without parts) the copy would be the same.
        MeshPtr facets = facetMesh(*mesh);
        if (std::isfinite(lower) || std::isfinite(upper)) {
            const float levels[] = {lower, upper};
            facets = sliceMesh(*facets, heightRow, levels);
        }
        f.orders = withViewOrders(*facets, heightRow, lower, upper);
    }
    return f;
}

const MeshPtr& Renderer::finelyCut(const MeshPtr& mesh) {
    auto [it, fresh] = cut_.try_emplace(mesh.get());
    CutMesh& c = it->second;
    if (fresh || c.source.lock() != mesh || c.version != mesh->version() || !c.mesh) {
        c.source = mesh;
        c.version = mesh->version();
        c.mesh = subdivideMesh(*mesh, kCutEdge);
    }
    return c.mesh;
}

void Renderer::drawGroup(const Group& g, bool transparent, GroundPart part) {
    const Material& m = *g.material;
    Program kind = programFor(m);
    if (g.matrices.empty()) return;
    // The plain water takes its haze per vertex, which needs vertices: a water plane is one
    // quad as big as the world, so it is drawn cut into triangles of a few dozen metres.
    const bool cut = kind == Program::WaterPlain && g.largest > kCutEdge;
    const bool facets = kind == Program::TerrainBaked;
    const FacetedMesh* ground = nullptr;
    if (facets) {
        // The parts are cut in world heights, with the first instance's height row; a group
        // whose instances stand at different heights is drawn whole as shore. Under the water
        // means under the shore band too, where the shore's blend is whole.
        const Mat4& at = g.matrices.front();
        auto rowOf = [](const Mat4& mm) { return Vec4(mm[0][1], mm[1][1], mm[2][1], mm[3][1]); };
        const Vec4 row = rowOf(at);
        bool oneRow = true;
        for (const Mat4& mm : g.matrices) oneRow = oneRow && rowOf(mm) == row;
        const bool split = oneRow && part != GroundPart::All && quality_.groundParts;
        constexpr float kInf = std::numeric_limits<float>::infinity();
        const float upper = split ? m.terrainBands.x + kShoreHalfBand : kInf;
        const float lower = split ? std::min(m.terrainWaterLevel, m.terrainBands.x - kShoreHalfBand) : -kInf;
        ground = &faceted(g.mesh, row, lower, upper);
        if (part == GroundPart::Dry) kind = Program::TerrainDry;
        if (part == GroundPart::Seabed) kind = Program::TerrainSeabed;
    }
    // Lit models carry their light per corner: corners of different faces stay apart.
    const bool ownCorners = facets || kind == Program::Lit || kind == Program::LitPlain;
    GpuMesh* gm = meshes_->get(cut ? finelyCut(g.mesh) : ground ? ground->orders.mesh : g.mesh, instanceVbo_, !ownCorners);
    if (!gm) return;
    // The terrain's pieces come in several orders (see withViewOrders): the one that runs
    // the way the eye looks across the piece. Beside the eye that is where it looks; farther
    // off, the way from the eye to the piece. Each order holds the ground above the shore
    // first, then the shore, then the seabed.
    GLsizei indices = gm->indexCount;
    std::size_t first = 0;
    if (ground) {
        indices /= kViewOrders;
        const Mat4& at = g.matrices.front();
        const Vec3 centre = Vec3(at * Vec4(g.mesh->bounds.center, 1.0f));
        Vec3 towards = centre - view_.position;
        if (glm::length(Vec2(towards.x, towards.z)) < g.largest) towards = view_.forward;
        first = static_cast<std::size_t>(viewOrderFor(glm::transpose(glm::mat3(at)) * towards)) * static_cast<std::size_t>(indices);
        const auto dry = static_cast<GLsizei>(ground->orders.above * 3);
        const auto seabed = static_cast<GLsizei>(ground->orders.below * 3);
        if (part == GroundPart::Dry) indices = dry;
        if (part == GroundPart::Shore) {
            first += static_cast<std::size_t>(dry);
            indices -= dry + seabed;
        }
        if (part == GroundPart::Seabed) {
            first += static_cast<std::size_t>(indices - seabed);
            indices = seabed;
        }
        if (indices <= 0) return;
    }
    // Per-vertex fog only holds while triangles are small next to the fog's depth. Terrain
    // chunks are big but made of small triangles.
    const bool smallTriangles = facets || cut;
    ShaderProgram& p = use(kind, !smallTriangles && g.largest > 250.0f);
    bindMaterial(p, kind, m);
    if (transparent) {
        if (m.shader == ShaderKind::Additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto base = static_cast<std::size_t>(g.firstInstance) * sizeof(Mat4);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kAttribInstance0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(base + sizeof(float) * 4 * c));
    const auto count = static_cast<GLsizei>(g.matrices.size());
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(GLuint)), count);
    ++stats_.drawCalls;
    stats_.meshInstances += count;
    stats_.triangles += static_cast<long long>(indices / 3) * count;
}

const Renderer::BakedGround& Renderer::bakedGround(const Material& m) {
    const auto& slots = Material::terrainSlots();
    std::array<TexturePtr, 4> tex;
    for (std::size_t i = 0; i < 4 && i < slots.size(); ++i) {
        auto it = m.textures.find(slots[i]);
        if (it != m.textures.end() && it->second && it->second->width > 0 && it->second->height > 0 &&
            it->second->pixels.size() >= static_cast<std::size_t>(it->second->width) * it->second->height * 4)
            tex[i] = it->second;
    }
    // Few combinations ever meet (one per run); a changed texture or a new combination bakes
    // anew, and bakes whose textures are gone are dropped.
    for (auto it = baked_.begin(); it != baked_.end();) {
        bool gone = false;
        for (std::size_t i = 0; i < 4; ++i) gone = gone || (it->sources[i] && it->alive[i].expired());
        if (!gone) { ++it; continue; }
        glDeleteTextures(1, &it->id);
        it = baked_.erase(it);
    }
    for (BakedGround& b : baked_) {
        bool same = true;
        for (std::size_t i = 0; i < 4; ++i)
            same = same && b.sources[i] == tex[i].get() && (!tex[i] || b.versions[i] == tex[i]->version());
        if (same) return b;
    }
    // Each texel keeps its brightness against its texture's mean colour (halved, so that
    // twice the mean still fits a byte); the shader multiplies it back onto the mean colour.
    int size = 1;
    for (const auto& t : tex)
        if (t) size = std::max({size, t->width, t->height});
    // In flight the ground is seen from far enough that its finest level would be used within
    // a few dozen metres of the camera only: 512 texels look the same and hold a quarter.
    size = std::min(size, 512);
    BakedGround b;
    b.size = size;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 128);
    for (std::size_t i = 0; i < 4; ++i) {
        Vec3 mean = kGroundFallback[i];
        const TexturePtr& t = tex[i];
        if (t) {
            b.sources[i] = t.get();
            b.versions[i] = t->version();
            b.alive[i] = t;
            const std::uint8_t* src = t->pixels.data();
            mean = meanRgb(src, static_cast<std::size_t>(t->width) * t->height);
            const float meanLuma = std::max(0.299f * mean.x + 0.587f * mean.y + 0.114f * mean.z, 1e-3f);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Rows go up reversed, as TextureCache uploads them (v = 0 at the bottom). A
                    // larger source is averaged over the texel's footprint, as its mip level would be.
                    const int sy = size - 1 - y;
                    const int x0 = x * t->width / size, x1 = std::max(x0 + 1, (x + 1) * t->width / size);
                    const int y0 = sy * t->height / size, y1 = std::max(y0 + 1, (sy + 1) * t->height / size);
                    float luma = 0.0f;
                    for (int v = y0; v < y1; ++v)
                        for (int u = x0; u < x1; ++u) {
                            const std::uint8_t* q = src + (static_cast<std::size_t>(v) * t->width + u) * 4;
                            luma += 0.299f * q[0] + 0.587f * q[1] + 0.114f * q[2];
                        }
                    luma /= 255.0f * static_cast<float>((x1 - x0) * (y1 - y0));
                    px[(static_cast<std::size_t>(y) * size + x) * 4 + i] = toByte(luma / meanLuma * 0.5f);
                }
        }
        b.meanColors[static_cast<int>(i)] = Vec4(mean, 0.0f);
        // The bake is all this quality draws from them; a library texture reads its pixels
        // back from the content cache if they are wanted again.
        if (t) t->pixels.drop();
    }
    glGenTextures(1, &b.id);
    glBindTexture(GL_TEXTURE_2D, b.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A software rasteriser spends more on choosing a mip level than on the filtering itself
    // (about a third of the ground's pixel cost): it reads the one level, and the corners fade
    // the pattern where coarser levels would have smoothed it (see u_patternFade).
    if (software_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        uploadMipLevels(size, size, px.data());
    }
    baked_.push_back(b);
    return baked_.back();
}

void Renderer::buildSprites(World& world) {
    spriteBatches_.clear();
    for (SpriteRenderer* s : world.registry<SpriteRenderer>()) {
        if (s->color.w <= 0.0f) continue;
        const Mat4 m = s->transform().localToWorld();
        const Vec3 center(m[3]);
        if (glm::length(center - view_.position) > view_.farClip) continue;
        const float x0 = s->pivotLeft ? 0.0f : -0.5f * s->size.x;
        const float x1 = x0 + s->size.x;
        const float y0 = -0.5f * s->size.y, y1 = 0.5f * s->size.y;
        const Vec3 corner[4] = {Vec3(m * Vec4(x0, y0, 0, 1)), Vec3(m * Vec4(x1, y0, 0, 1)),
                                Vec3(m * Vec4(x1, y1, 0, 1)), Vec3(m * Vec4(x0, y1, 0, 1))};
        if (!sphereVisible(view_.planes, center, glm::length(corner[2] - corner[0]))) continue;
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        const GLuint tex = s->texture ? textures_->get(s->texture) : textures_->white();
        if (spriteBatches_.empty() || spriteBatches_.back().texture != tex) {
            EffectBatch b;
            b.texture = tex;
            b.first = static_cast<GLint>(effectVerts_.size());
            spriteBatches_.push_back(b);
        }
        for (int k : order) {
            EffectVertex v{};
            v.pos[0] = corner[k].x; v.pos[1] = corner[k].y; v.pos[2] = corner[k].z;
            v.color[0] = toByte(s->color.x); v.color[1] = toByte(s->color.y);
            v.color[2] = toByte(s->color.z); v.color[3] = toByte(s->color.w);
            v.uv[0] = uv[k][0]; v.uv[1] = uv[k][1];
            effectVerts_.push_back(v);
        }
        spriteBatches_.back().count += 6;
    }
}

void Renderer::buildTrails(World& world) {
    trailBatches_.clear();
    std::vector<Trail::Point> pts;
    for (Trail* t : world.registry<Trail>()) {
        if (!t->isActiveAndEnabled()) continue;
        // Newest point first, and the object's own position leads the ribbon.
        pts.assign(t->points().begin(), t->points().end());
        if (pts.size() >= 2 && pts.front().age > pts.back().age) std::reverse(pts.begin(), pts.end());
        const Vec3 head = t->transform().position();
        if (pts.empty() || !pointsEqual(pts.front().position, head)) pts.insert(pts.begin(), Trail::Point{head, 0.0f});
        if (pts.size() < 2) continue;
        const float life = std::max(t->time, 1e-3f);
        EffectBatch b;
        b.texture = textures_->white();
        b.additive = t->additive;
        b.first = static_cast<GLint>(effectVerts_.size());
        auto edge = [&](std::size_t i, Vec3& left, Vec3& right, Vec4& col, float& v) {
            const Vec3 prev = pts[i > 0 ? i - 1 : i].position;
            const Vec3 next = pts[i + 1 < pts.size() ? i + 1 : i].position;
            const Vec3 along = safeNormalize(next - prev);
            const Vec3 toCam = safeNormalize(view_.position - pts[i].position);
            Vec3 side = safeNormalize(glm::cross(along, toCam));
            if (glm::length(side) < 0.5f) side = view_.right;
            const float f = std::clamp(pts[i].age / life, 0.0f, 1.0f);
            const float w = lerp(t->startWidth, t->endWidth, f) * 0.5f;
            left = pts[i].position - side * w;
            right = pts[i].position + side * w;
            col = t->colorAt(f);
            v = f;
        };
        auto push = [&](const Vec3& p, const Vec4& c, float u, float v) {
            EffectVertex e{};
            e.pos[0] = p.x; e.pos[1] = p.y; e.pos[2] = p.z;
            e.color[0] = toByte(c.x); e.color[1] = toByte(c.y); e.color[2] = toByte(c.z); e.color[3] = toByte(c.w);
            e.uv[0] = u; e.uv[1] = v;
            effectVerts_.push_back(e);
        };
        Vec3 l0, r0, l1, r1;
        Vec4 c0, c1;
        float v0 = 0, v1 = 0;
        edge(0, l0, r0, c0, v0);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            edge(i, l1, r1, c1, v1);
            // The default white texture ignores uv; a textured trail would read u across.
            push(l0, c0, 0, v0); push(r0, c0, 1, v0); push(r1, c1, 1, v1);
            push(l0, c0, 0, v0); push(r1, c1, 1, v1); push(l1, c1, 0, v1);
            l0 = l1; r0 = r1; c0 = c1; v0 = v1;
        }
        b.count = static_cast<GLsizei>(effectVerts_.size()) - b.first;
        trailBatches_.push_back(b);
    }
}

void Renderer::buildStreaks(World& world) {
    for (WindStreaks* w : world.registry<WindStreaks>()) {
        if (!w->isActiveAndEnabled() || w->strength <= 0.0f || w->streaks().empty()) continue;
        const Vec3 blur = -w->wind * w->trailSeconds;  // from now back to where the air was met
        if (glm::length(blur) < 1e-3f) continue;
        EffectBatch b;
        b.texture = textures_->white();
        b.first = static_cast<GLint>(effectVerts_.size());
        const Vec3 along = glm::normalize(blur);
        const float fadeFrom = w->radius * 0.7f;
        for (const WindStreaks::Streak& s : w->streaks()) {
            const Vec3 head = s.position, tail = s.position + blur;
            const Vec3 mid = (head + tail) * 0.5f;
            const float dist = glm::length(mid - view_.position);
            if (!sphereVisible(view_.planes, mid, glm::length(blur) * 0.5f + 1.0f)) continue;
            float a = w->color.w * w->strength * WindStreaks::lifeFade(s.age, s.lifetime);
            a *= 1.0f - glm::smoothstep(fadeFrom, w->radius, dist);
            if (a <= 0.004f) continue;
            // As wide as a pixel or two wherever it is.
            const float half = 0.5f * w->widthPixels * std::max(dist, view_.nearClip) / std::max(pixelsPerUnit_, 1e-3f);
            Vec3 side = glm::cross(along, view_.position - mid);
            if (glm::length(side) < 1e-6f) continue;
            side = glm::normalize(side) * half;
            EffectVertex v[4]{};
            const Vec3 corner[4] = {head - side, head + side, tail + side, tail - side};
            const float alpha[4] = {a, a, 0.0f, 0.0f};
            for (int k = 0; k < 4; ++k) {
                v[k].pos[0] = corner[k].x; v[k].pos[1] = corner[k].y; v[k].pos[2] = corner[k].z;
                v[k].color[0] = toByte(w->color.x); v[k].color[1] = toByte(w->color.y);
                v[k].color[2] = toByte(w->color.z); v[k].color[3] = toByte(alpha[k]);
            }
            for (int k : {0, 1, 2, 0, 2, 3}) effectVerts_.push_back(v[k]);
        }
        b.count = static_cast<GLsizei>(effectVerts_.size()) - b.first;
        if (b.count > 0) trailBatches_.push_back(b);
    }
}

void Renderer::drawEffects(const std::vector<EffectBatch>& batches) {
    if (batches.empty()) return;
    // Trails and sprites are small or long and thin: their haze is worked out per pixel.
    ShaderProgram& p = use(Program::Ribbon, true);
    glBindVertexArray(effectVao_);
    glDisable(GL_CULL_FACE);
    for (const EffectBatch& b : batches) {
        if (b.count <= 0) continue;
        glUniform1i(p.uniform("u_additive"), b.additive ? 1 : 0);
        if (b.additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats_.drawCalls;
    }
    glEnable(GL_CULL_FACE);
}

void Renderer::drawParticles(World& world) {
    struct Batch {
        GLuint texture;
        bool additive;
        std::vector<std::pair<float, ParticleInstance>> items;
    };
    std::vector<Batch> batches;
    for (ParticleEmitter* e : world.registry<ParticleEmitter>()) {
        if (!e->isActiveAndEnabled() || e->particles().empty() || e->minimumQuality > world.qualityLevel) continue;
        const GLuint tex = e->texture ? textures_->get(e->texture) : textures_->softDot();
        Batch* batch = nullptr;
        for (auto& b : batches)
            if (b.texture == tex && b.additive == e->additive) batch = &b;
        if (!batch) {
            batches.push_back(Batch{tex, e->additive, {}});
            batch = &batches.back();
        }
        const Mat4 local = e->worldSpace ? Mat4(1.0f) : e->transform().localToWorld();
        for (const auto& p : e->particles()) {
            const float f = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            const Vec3 pos = e->worldSpace ? p.position : Vec3(local * Vec4(p.position, 1.0f));
            // p.size is the particle's own factor (born with a little jitter) on the emitter's
            // size curve.
            const float size = p.size * lerp(e->startSize, e->endSize, f);
            Vec4 col = glm::mix(e->startColor, e->endColor, f);
            const Vec3 d = pos - view_.position;
            if (e->fadeNearCamera) col.w *= ParticleEmitter::nearCameraFade(glm::length(d), size);
            if (col.w <= 0.0f || size <= 0.0f) continue;
            if (!sphereVisible(view_.planes, pos, size)) continue;
            ParticleInstance inst{};
            inst.centerSize[0] = pos.x; inst.centerSize[1] = pos.y; inst.centerSize[2] = pos.z;
            inst.centerSize[3] = size;
            inst.color[0] = toByte(col.x); inst.color[1] = toByte(col.y);
            inst.color[2] = toByte(col.z); inst.color[3] = toByte(col.w);
            inst.spin = p.spin;
            batch->items.emplace_back(glm::dot(d, d), inst);
        }
    }
    if (batches.empty()) return;
    // Alpha-blended smoke first (far to near), glows added on top.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return !a.additive && b.additive; });
    particleStaging_.clear();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (auto& b : batches) {
        if (!b.additive)
            std::sort(b.items.begin(), b.items.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        ranges.emplace_back(particleStaging_.size(), b.items.size());
        for (const auto& it : b.items) particleStaging_.push_back(it.second);
    }
    if (particleStaging_.empty()) return;
    stats_.particles = static_cast<int>(particleStaging_.size());
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const auto bytes = static_cast<GLsizeiptr>(particleStaging_.size() * sizeof(ParticleInstance));
    if (bytes > particleCapacity_) particleCapacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, particleCapacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, particleStaging_.data());

    glBindVertexArray(particleVao_);
    glDisable(GL_CULL_FACE);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const auto [first, count] = ranges[i];
        if (count == 0) continue;
        const bool dot = batches[i].texture == textures_->softDot();
        ShaderProgram& p = use(dot ? Program::BillboardDot : Program::Billboard);
        glUniform1i(p.uniform("u_additive"), batches[i].additive ? 1 : 0);
        if (batches[i].additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batches[i].texture);
        const auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
        const auto base = first * sizeof(ParticleInstance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, centerSize)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, color)));
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, spin)));
        glDrawArraysInstanced(GL_TRIANGLES, dot ? 6 : 0, dot ? 18 : 6, static_cast<GLsizei>(count));
        ++stats_.drawCalls;
    }
    glEnable(GL_CULL_FACE);
}

}  // namespace sr::gl

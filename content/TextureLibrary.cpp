#include "content/TextureLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <iterator>
#include <vector>

#include "content/ContentCache.h"
#include "content/TileNoise.h"
#include "core/Math.h"

namespace sr::content {

namespace {

constexpr float kTwoPi = 6.283185307179586f;

using Shader = std::function<Vec4(float u, float v)>;

std::uint8_t byte(float c) { return static_cast<std::uint8_t>(std::lround(glm::clamp(c, 0.0f, 1.0f) * 255.0f)); }

Vec3 col(int r, int g, int b) { return Vec3(r, g, b) / 255.0f; }

// Set while a library is built without pixels (or from the cache): paint() then only names and
// sizes the image. Each library is built on one thread, so a thread-local flag is enough.
thread_local bool skipPainting = false;

TexturePtr paint(const std::string& name, int size, bool tiles, const Shader& shader) {
    auto t = std::make_shared<Texture>(name, size, size);
    t->repeat = tiles;
    if (skipPainting) {
        t->pixels.clear();
        return t;
    }
    const float inv = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres: u runs 0..1 exactly once across the image, so the tile wraps.
            const Vec4 c = shader((static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv);
            t->set(x, y, byte(c.x), byte(c.y), byte(c.z), byte(c.w));
        }
    }
    return t;
}

// Ground textures share one recipe: a base colour mixed towards a second colour by broad
// noise, speckled by fine noise, so the ground never reads as a flat fill.
Vec4 ground(const TileNoise& n, float u, float v, const Vec3& a, const Vec3& b, float speckle) {
    const float broad = n.fbm(u, v, 4, 4);
    const float fine = n.value(u, v, 64) - 0.5f;
    Vec3 c = glm::mix(a, b, glm::smoothstep(0.3f, 0.7f, broad));
    c *= 1.0f + fine * speckle;
    return Vec4(c, 1.0f);
}

TexturePtr sand(int variant) {
    TileNoise n(101 + variant);
    const Vec3 a = variant == 0 ? col(216, 198, 150) : col(190, 170, 128);
    const Vec3 b = variant == 0 ? col(196, 176, 126) : col(160, 138, 100);
    return paint(variant == 0 ? "ground_sand" : "ground_sand_dark", TextureLibrary::kGroundSize, true,
                 [=](float u, float v) {
                     Vec4 c = ground(n, u, v, a, b, 0.25f);
                     // Wind ripples: an integer number of waves across the tile keeps it seamless.
                     const float warp = n.fbm(u, v, 8, 2) * 2.0f;
                     const float ripple = std::sin(kTwoPi * (v * 12.0f + u * 2.0f) + warp * 3.0f);
                     c = Vec4(Vec3(c) * (1.0f + 0.05f * ripple), 1.0f);
                     return c;
                 });
}

TexturePtr dirt() {
    TileNoise n(111);
    return paint("ground_dirt", TextureLibrary::kGroundSize, true, [=](float u, float v) {
        Vec4 c = ground(n, u, v, col(128, 98, 68), col(104, 78, 54), 0.35f);
        // Pebbles: bright blobs where a mid-frequency noise peaks.
        const float p = n.value(u + 0.37f, v + 0.11f, 32);
        if (p > 0.78f) c = Vec4(glm::mix(Vec3(c), col(158, 146, 128), (p - 0.78f) * 4.0f), 1.0f);
        return c;
    });
}

TexturePtr grass(int variant) {
    TileNoise n(201 + variant);
    static const char* const kNames[3] = {"ground_grass", "ground_grass_lush", "ground_grass_dry"};
    const Vec3 a[3] = {col(96, 152, 62), col(70, 138, 56), col(140, 156, 76)};
    const Vec3 b[3] = {col(76, 128, 50), col(58, 114, 46), col(118, 130, 62)};
    return paint(kNames[variant], TextureLibrary::kGroundSize, true, [=](float u, float v) {
        Vec4 c = ground(n, u, v, a[variant], b[variant], 0.4f);
        // Blades: streaks that are taller than wide.
        const float blades = n.value(u * 1.0f, v, 128) * 0.6f + n.value(u, v, 64) * 0.4f;
        c = Vec4(Vec3(c) * (0.86f + 0.28f * blades), 1.0f);
        if (variant == 1) {
            const float f = n.value(u + 0.5f, v + 0.25f, 64);
            if (f > 0.9f) c = Vec4(glm::mix(Vec3(c), col(240, 230, 120), 0.7f), 1.0f);
        }
        return c;
    });
}

TexturePtr rock(int variant) {
    TileNoise n(301 + variant);
    return paint(variant == 0 ? "ground_rock" : "ground_rock_layered", TextureLibrary::kGroundSize, true,
                 [=](float u, float v) {
                     if (variant == 0) {
                         Vec4 c = ground(n, u, v, col(124, 122, 116), col(98, 96, 92), 0.3f);
                         const float crack = n.ridged(u, v, 4, 3);
                         return Vec4(Vec3(c) * (1.0f - 0.45f * glm::smoothstep(0.75f, 0.95f, crack)), 1.0f);
                     }
                     Vec4 c = ground(n, u, v, col(138, 116, 94), col(110, 92, 76), 0.3f);
                     const float warp = n.fbm(u, v, 4, 3);
                     const float strata = std::sin(kTwoPi * (v * 9.0f + warp * 1.5f));
                     return Vec4(Vec3(c) * (1.0f + 0.1f * strata), 1.0f);
                 });
}

TexturePtr snow(int variant) {
    TileNoise n(401 + variant);
    return paint(variant == 0 ? "ground_snow" : "ground_snow_rocky", TextureLibrary::kGroundSize, true,
                 [=](float u, float v) {
                     Vec4 c = ground(n, u, v, col(240, 244, 250), col(214, 224, 238), 0.08f);
                     if (variant == 1) {
                         const float r = n.fbm(u + 0.3f, v, 8, 3);
                         const float k = glm::smoothstep(0.62f, 0.7f, r);
                         c = Vec4(glm::mix(Vec3(c), col(112, 110, 108) * (0.8f + 0.4f * r), k), 1.0f);
                     }
                     return c;
                 });
}

TexturePtr water() {
    TileNoise n(501);
    return paint("water", TextureLibrary::kGroundSize, true, [=](float u, float v) {
        const float warp = n.fbm(u, v, 4, 3);
        float w = 0.0f;
        // Crossing wave trains with whole numbers of crests per tile.
        w += std::sin(kTwoPi * (u * 6.0f + v * 2.0f) + warp * 4.0f);
        w += std::sin(kTwoPi * (u * -3.0f + v * 7.0f) + warp * 5.0f) * 0.7f;
        w += std::sin(kTwoPi * (u * 11.0f - v * 5.0f) + warp * 7.0f) * 0.35f;
        w += (n.fbm(u, v, 8, 3) - 0.5f) * 0.8f;
        w = w / 2.4f * 0.5f + 0.5f;
        const Vec3 deep = col(30, 92, 160), light = col(92, 168, 222);
        Vec3 c = glm::mix(deep, light, glm::clamp(w, 0.0f, 1.0f));
        const float glint = glm::smoothstep(0.82f, 0.95f, w);
        c = glm::mix(c, Vec3(0.92f, 0.97f, 1.0f), glint * 0.6f);
        return Vec4(c, 0.72f + 0.12f * glint);
    });
}

TexturePtr softParticle() {
    return paint("particle_soft", 64, false, [](float u, float v) {
        const float r = glm::length(Vec2(u - 0.5f, v - 0.5f)) * 2.0f;
        const float a = glm::clamp(1.0f - r * r, 0.0f, 1.0f);
        return Vec4(1.0f, 1.0f, 1.0f, a * a);
    });
}

TexturePtr smokePuff() {
    TileNoise n(601);
    return paint("smoke_puff", 64, false, [=](float u, float v) {
        const float r = glm::length(Vec2(u - 0.5f, v - 0.5f)) * 2.0f;
        const float lump = n.fbm(u, v, 4, 4);
        const float edge = glm::clamp(1.0f - r / (0.6f + 0.45f * lump), 0.0f, 1.0f);
        const float shade = 0.72f + 0.28f * (1.0f - v) * lump + 0.1f;
        return Vec4(Vec3(glm::clamp(shade, 0.0f, 1.0f)), glm::smoothstep(0.0f, 0.6f, edge) * (0.5f + 0.5f * lump));
    });
}

TexturePtr cloud() {
    TileNoise n(701);
    return paint("cloud", 128, false, [=](float u, float v) {
        // A few overlapping puffs with a flatter base, as fair-weather clouds have.
        const Vec2 p(u - 0.5f, (v - 0.5f) * 1.4f);
        float d = 0.0f;
        const Vec3 puffs[4] = {{0.0f, 0.05f, 0.32f}, {-0.2f, 0.12f, 0.22f}, {0.22f, 0.1f, 0.24f}, {0.05f, -0.12f, 0.22f}};
        for (const auto& q : puffs) {
            const float r = glm::length(p - Vec2(q.x, q.y)) / q.z;
            d = std::max(d, 1.0f - r);
        }
        const float detail = n.fbm(u, v, 4, 4);
        // The window keeps the noise from reaching the sprite's border as a hard edge.
        const float window = glm::smoothstep(0.5f, 0.38f, std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)));
        const float a = glm::smoothstep(0.0f, 0.45f, d + (detail - 0.5f) * 0.35f) * window;
        const float base = glm::smoothstep(0.75f, 0.35f, v);
        const float shade = 0.8f + 0.2f * base;
        return Vec4(shade, shade, std::min(1.0f, shade + 0.03f), a * 0.95f);
    });
}

TexturePtr white() {
    return paint("white", 4, true, [](float, float) { return Vec4(1.0f); });
}

}  // namespace

namespace {

std::atomic<TextureLibrary::Mode> sharedMode{TextureLibrary::Mode::Paint};

// In table order: the terrain lists, then the rest.
using Maker = TexturePtr (*)();
constexpr Maker kMakers[] = {
    [] { return sand(0); },  dirt, [] { return sand(1); },
    [] { return grass(0); }, [] { return grass(1); }, [] { return grass(2); },
    [] { return rock(0); },  [] { return rock(1); },
    [] { return snow(0); },  [] { return snow(1); },
    water, softParticle, smokePuff, cloud, white};

// The cached form: each texture's RGBA bytes under a name of its own, so that each is read
// back only when something draws with it.
std::string entryName(const Texture& t) { return "texture-" + t.name; }

std::size_t byteCount(const Texture& t) { return static_cast<std::size_t>(t.width) * t.height * 4; }

std::uint64_t cacheVersion(const Texture& t) {
    std::string key = "texture-1|";
    key += t.name;
    key += ':';
    key += std::to_string(t.width);
    key += 'x';
    key += std::to_string(t.height);
    return ContentCache::hash(key, ContentCache::buildStamp());
}

bool store(const Texture& t) {
    const std::string_view bytes(reinterpret_cast<const char*>(t.pixels.data()), t.pixels.size());
    return ContentCache::store(entryName(t), cacheVersion(t), bytes);
}

// Reads texture `index` back from its entry; paints it again (and stores it for the next run)
// should the entry have gone missing or been damaged since the start.
TexturePixels::Loader loader(std::size_t index, const Texture& t) {
    return [index, name = entryName(t), version = cacheVersion(t), count = byteCount(t)] {
        if (const auto hit = ContentCache::load(name, version); hit && hit->size() == count)
            return std::vector<std::uint8_t>(hit->begin(), hit->end());
        const TexturePtr again = kMakers[index]();
        store(*again);
        return std::vector<std::uint8_t>(again->pixels.data(), again->pixels.data() + again->pixels.size());
    };
}

}  // namespace

TextureLibrary::TextureLibrary() : TextureLibrary(Mode::Paint, false) {}

TextureLibrary::TextureLibrary(Mode mode, bool cached) {
    const bool painting = mode == Mode::Paint;
    // With a cache to read them back from, textures stay out of memory until first drawn:
    // a battle draws a handful of the ground textures, and their GL copies need no CPU copy.
    const bool deferring = painting && cached && ContentCache::enabled();
    std::vector<TexturePtr> made(std::size(kMakers));
    // Sizes first, with no painting: enough to know the cache keys, and all a run that draws
    // nothing needs.
    auto paintAll = [&made](const std::vector<std::size_t>& which, bool paintNow) {
#ifndef __EMSCRIPTEN__
        if (paintNow) {
            // Every texture has noise of its own, so they are painted side by side (a new
            // thread paints: its skipPainting is false).
            std::vector<std::future<void>> jobs;
            for (std::size_t i : which) jobs.push_back(std::async(std::launch::async, [&made, i] { made[i] = kMakers[i](); }));
            for (auto& j : jobs) j.get();
            return;
        }
#endif
        skipPainting = !paintNow;
        for (std::size_t i : which) made[i] = kMakers[i]();
        skipPainting = false;
    };
    std::vector<std::size_t> all(made.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    paintAll(all, painting && !deferring);
    if (deferring) {
        std::vector<std::size_t> missing;
        for (std::size_t i : all)
            if (!ContentCache::holds(entryName(*made[i]), cacheVersion(*made[i]))) missing.push_back(i);
        paintAll(missing, true);
        for (std::size_t i : all) {
            Texture& t = *made[i];
            const bool fresh = std::find(missing.begin(), missing.end(), i) != missing.end();
            // A texture the cache cannot take keeps its pixels.
            if (fresh && !store(t)) continue;
            t.pixels.defer(byteCount(t), loader(i, t));
        }
    }
    terrain_[0] = {made[0], made[1], made[2]};
    terrain_[1] = {made[3], made[4], made[5]};
    terrain_[2] = {made[6], made[7]};
    terrain_[3] = {made[8], made[9]};
    textures_ = std::move(made);
    for (const auto& t : textures_) names_.push_back(t->name);
}

void TextureLibrary::setSharedMode(Mode mode) { sharedMode = mode; }

const TexturePtr& TextureLibrary::texture(std::string_view name) const {
    static const TexturePtr kNone;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return textures_[i];
    }
    return kNone;
}

const std::vector<TexturePtr>& TextureLibrary::terrainList(int k) const {
    static const std::vector<TexturePtr> kNone;
    return (k >= 0 && k < kTerrainLists) ? terrain_[static_cast<std::size_t>(k)] : kNone;
}

const TextureLibrary& TextureLibrary::shared() {
    static const TextureLibrary instance(sharedMode.load(), ContentCache::enabled());
    return instance;
}

}  // namespace sr::content

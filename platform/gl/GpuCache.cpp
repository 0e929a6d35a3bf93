/*
 * Turns meshes and images held in memory into GL buffers and textures, and keeps them until a
 * sweep finds their source object gone. A lookup goes by the object's address, then checks a weak
 * reference and a version number, and only a mismatch leads to an upload. Mesh uploads pack the
 * vertices, optionally merge equal corners, filter the triangles and fill a vertex array object
 * that also reads the instance matrices. Texture uploads flip the rows and build mip levels on the
 * CPU. GL calls run in constructors, destructors, lookups and sweeps alike, so the context must be
 * current for all of them.
 */
#include "platform/gl/GpuCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gl/Shaders.h"

namespace sr::gl {

namespace {

// Interleaved layout of one vertex in the buffer. The attribute pointers in MeshCache::upload take
// their offsets from these fields, so the types and component counts there must change together
// with them.
struct PackedVertex {
    float pos[3];
    float normal[3];
    std::uint8_t color[4];
    float uv[2];
};
// 12 + 12 + 4 + 8 bytes, so there is no padding between the fields or at the end.
static_assert(sizeof(PackedVertex) == 36);

// Clamps before scaling, so values outside 0..1 saturate instead of wrapping; 0.5 gives 127.5,
// which rounds to 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// ---- meshes ------------------------------------------------------------------------------

MeshCache::~MeshCache() {
    for (auto& entries : entries_)
        for (auto& [key, g] : entries) release(g);
}

// Zero names are skipped and the entry is reset to its defaults, so a second release does nothing
// and a later upload sees no vertex array and creates new objects.
void MeshCache::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = GpuMesh{};
}

// The pointer returned refers to the map's own entry: it survives later insertions, but not a
// sweep that erases the entry.
GpuMesh* MeshCache::get(const MeshPtr& mesh, GLuint instanceBuffer, bool weld) {
    if (!mesh || mesh->vertices.empty() || mesh->triangles.size() < 3) return nullptr;
    // A mesh may be drawn both ways (say by a lit and an unlit material): one copy each.
    auto [it, fresh] = entries_[weld ? 1 : 0].try_emplace(mesh.get());
    GpuMesh& g = it->second;
    // An expired reference locks to null and so never equals the non-null mesh; that is how a new
    // mesh at a reused address is told from the old one, even if their versions match.
    const bool sameObject = !fresh && g.source.lock() == mesh;
    if (!sameObject && !fresh) release(g);
    // An edited mesh keeps its GL objects and only has their contents replaced; a different mesh
    // at this address had them released above and starts afresh.
    if (!sameObject || g.version != mesh->version()) {
        g.source = mesh;
        upload(g, *mesh, instanceBuffer, weld);
    }
    // When no triangle survives the index check the count is 0 and the caller gets null, yet the
    // version is stored, so the mesh is not uploaded again on every call.
    return g.indexCount > 0 ? &g : nullptr;
}

void MeshCache::upload(GpuMesh& g, const Mesh& m, GLuint instanceBuffer, bool weld) {
    const std::size_t n = m.vertices.size();
    std::vector<PackedVertex> verts(n);
    // An optional array is used only if it has one element per vertex. Otherwise the whole mesh
    // gets the defaults below: zero normals, white, uv (0, 0).
    const bool hasN = m.normals.size() == n, hasC = m.colors.size() == n, hasUv = m.uvs.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        PackedVertex& v = verts[i];
        v.pos[0] = m.vertices[i].x; v.pos[1] = m.vertices[i].y; v.pos[2] = m.vertices[i].z;
        const Vec3 nn = hasN ? m.normals[i] : Vec3(0.0f);
        v.normal[0] = nn.x; v.normal[1] = nn.y; v.normal[2] = nn.z;
        const Vec4 c = hasC ? m.colors[i] : Vec4(1.0f);
        v.color[0] = toByte(c.x); v.color[1] = toByte(c.y); v.color[2] = toByte(c.z); v.color[3] = toByte(c.w);
        const Vec2 uv = hasUv ? m.uvs[i] : Vec2(0.0f);
        v.uv[0] = uv.x; v.uv[1] = uv.y;
    }
    // Flat-shaded meshes repeat every corner once per face. The shaders take the facet
    // normal from screen derivatives, so corners that agree in position, colour and uv can
    // be shared: several times fewer vertices to shade, the same picture.
    std::vector<std::uint32_t> remap(n);
    for (std::size_t i = 0; i < n; ++i) remap[i] = static_cast<std::uint32_t>(i);
    if (weld) {
        // Compares raw bytes, which works because the 24 bytes have no padding. Colours are
        // compared after packing, so two that round to the same bytes count as equal.
        struct Key {
            float p[3];
            std::uint8_t c[4];
            float uv[2];
            bool operator==(const Key& o) const { return std::memcmp(this, &o, sizeof(Key)) == 0; }
        };
        // Runs over the same bytes that equality compares, so equal keys get equal hashes.
        struct KeyHash {
            std::size_t operator()(const Key& k) const {
                std::uint64_t h = 1469598103934665603ull;
                const auto* b = reinterpret_cast<const unsigned char*>(&k);
                for (std::size_t i = 0; i < sizeof(Key); ++i) h = (h ^ b[i]) * 1099511628211ull;
                return static_cast<std::size_t>(h);
            }
        };
        std::unordered_map<Key, std::uint32_t, KeyHash> seen;
        seen.reserve(n);
        std::vector<PackedVertex> welded;
        welded.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            Key k{};
            std::memcpy(k.p, verts[i].pos, sizeof k.p);
            std::memcpy(k.c, verts[i].color, sizeof k.c);
            std::memcpy(k.uv, verts[i].uv, sizeof k.uv);
            // The index offered is the slot the next push_back fills. If corners 0 and 3 agree and
            // 1 and 2 differ, remap becomes 0, 1, 2, 0 and three vertices are kept. The normal of
            // the first corner seen stands for the whole group.
            auto [it, fresh] = seen.try_emplace(k, static_cast<std::uint32_t>(welded.size()));
            if (fresh) welded.push_back(verts[i]);
            remap[i] = it->second;
        }
        verts.swap(welded);
    }
    // Indices that point past the vertex array would read garbage on the GPU; drop those
    // triangles rather than trusting every producer of meshes.
    std::vector<std::uint32_t> idx;
    idx.reserve(m.triangles.size());
    // Adding 2 to t, rather than subtracting from the size, avoids unsigned wrap on short lists
    // and skips an incomplete last triangle: of 7 indices, the last is ignored.
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const auto a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        // Source indices are checked against n, the count before welding, and this has to happen
        // before they are used to look up remap.
        if (a >= n || b >= n || c >= n) continue;
        idx.push_back(remap[a]); idx.push_back(remap[b]); idx.push_back(remap[c]);
    }

    // The attribute layout is recorded once, when the vertex array is created. Later uploads
    // refill the same buffer names, so the recorded pointers stay valid.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
        glEnableVertexAttribArray(kAttribPosition);
        glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, pos)));
        glEnableVertexAttribArray(kAttribNormal);
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
        glEnableVertexAttribArray(kAttribColor);
        // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
        glEnableVertexAttribArray(kAttribUv);
        glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
        // An attribute pointer captures the buffer bound at the time of the call, so this binding
        // must come before the instance pointers. It is not repeated on later uploads: the entry
        // keeps the instance buffer it was created with.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // A 4 × 4 matrix takes four consecutive slots of four floats, at byte offsets 0, 16, 32
        // and 48 of a 64-byte stride. The divisor of 1 advances them once per instance instead of
        // once per vertex.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(kAttribInstance0 + c);
            glVertexAttribPointer(kAttribInstance0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 16,
                                  reinterpret_cast<void*>(sizeof(float) * 4 * c));
            glVertexAttribDivisor(kAttribInstance0 + c, 1);
        }
        // The index buffer binding is part of the vertex array's state, so it must be made while
        // the array is bound; binding the array again in the other branch brings it back.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    } else {
        glBindVertexArray(g.vao);
    }
    // Needed in both branches: the array buffer binding is not part of the vertex array, and after
    // creation it still points at the instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(PackedVertex)), verts.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(), GL_STATIC_DRAW);
    // Unbinding keeps later index buffer bindings elsewhere from changing this vertex array.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    g.version = m.version();
    uploaded_ += verts.size() * sizeof(PackedVertex) + idx.size() * sizeof(std::uint32_t);
}

// GpuMesh has no destructor that frees GL objects, so release must come before erase or their
// names would be lost.
void MeshCache::sweep() {
    for (auto& entries : entries_)
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.source.expired()) {
                release(it->second);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
}

// Reading resets the counter, so two readers would split the total between them.
std::size_t MeshCache::takeUploadedBytes() {
    const std::size_t b = uploaded_;
    uploaded_ = 0;
    return b;
}

// ---- textures ----------------------------------------------------------------------------

std::vector<std::uint8_t> halveRgba(const std::uint8_t* rgba, int width, int height) {
    const int w = std::max(width, 1), h = std::max(height, 1);
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
        // The clamps on rows and columns matter only for a side one texel long, where both samples
        // of the pair become the same texel. A 5 × 1 image gives 2 × 1: output column 1 averages
        // columns 2 and 3, and column 4 is left out.
        const std::uint8_t* r0 = &rgba[static_cast<std::size_t>(std::min(2 * y, h - 1)) * w * 4];
        const std::uint8_t* r1 = &rgba[static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * w * 4];
        std::uint8_t* o = &out[static_cast<std::size_t>(y) * nw * 4];
        for (int x = 0; x < nw; ++x) {
            const std::size_t a = static_cast<std::size_t>(std::min(2 * x, w - 1)) * 4;
            const std::size_t b = static_cast<std::size_t>(std::min(2 * x + 1, w - 1)) * 4;
            // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 sum to 43 and give
            // 11, where plain division would give 10.
            for (std::size_t c = 0; c < 4; ++c)
                o[static_cast<std::size_t>(x) * 4 + c] =
                    static_cast<std::uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
        }
    }
    return out;
}

void uploadMipLevels(int width, int height, const std::uint8_t* rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> level;
    const std::uint8_t* from = rgba;
    int w = width, h = height;
    // Runs until both sides are 1, since a mipmapped filter needs the complete chain. A 64 × 16
    // image gets levels 1 to 6: 32 × 8, 16 × 4, 8 × 2, 4 × 1, 2 × 1, 1 × 1.
    for (int n = 1; w > 1 || h > 1; ++n) {
        // `from` may point into `level` itself; the new image is finished before the assignment
        // replaces the old storage. The halving takes the source's size, so w and h are updated
        // only afterwards.
        level = halveRgba(from, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        from = level.data();
    }
}

namespace {

// Rows go up in the order given, without the flip that TextureCache::upload does, and the new
// texture is left bound.
GLuint makeTexture(int w, int h, const std::uint8_t* rgba, bool smooth) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (smooth) uploadMipLevels(w, h, rgba);
    return id;
}

}  // namespace

TextureCache::TextureCache(bool trilinear) : trilinear_(trilinear) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, white, false);
    // The default particle: a round spot with a soft edge.
    constexpr int kSize = 64;
    std::vector<std::uint8_t> dot(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at texel centres, mapped to -1..1, so the spot is symmetric: columns 31 and
            // 32 lie at -1/64 and +1/64.
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            std::uint8_t* p = &dot[(static_cast<std::size_t>(y) * kSize + x) * 4];
            // Colour stays white even where alpha is 0, so filtering across the edge brings in no
            // dark fringe.
            p[0] = p[1] = p[2] = 255;
            // A smoothstep falloff, flat at the centre and at the rim: r = 0.5 gives a = 0.5 and
            // alpha 128, and r of 1 or more, as in the corners, gives 0.
            p[3] = toByte(a * a * (3.0f - 2.0f * a));
        }
    softDot_ = makeTexture(kSize, kSize, dot.data(), true);
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &softDot_);
}

void TextureCache::upload(GLuint id, const Texture& t, GLint minFilter) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL's first row is texture coordinate v = 0, which meshes treat as the bottom of the
    // image; the game's images store their top row first, so rows go up reversed.
    const std::size_t row = static_cast<std::size_t>(t.width) * 4;
    // Row 0 of the copy comes from the last source row; with height 4, rows 0 to 3 take 3, 2, 1,
    // 0. The mip levels are made from this copy too, so they have the same orientation as level 0.
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(t.height));
    for (int y = 0; y < t.height; ++y)
        std::copy_n(&t.pixels[static_cast<std::size_t>(t.height - 1 - y) * row], row, &flipped[static_cast<std::size_t>(y) * row]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Without smoothing no mip levels are made, so the filter must be one that reads level 0
    // alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? minFilter : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
    if (t.smooth) uploadMipLevels(t.width, t.height, flipped.data());
}

// Alpha is neither summed nor used as a weight. The integer sums lose nothing however many texels
// there are; red values 255 and 0 give 255 / 510 = 0.5. A count of zero returns black instead of
// dividing by zero.
Vec3 meanRgb(const std::uint8_t* rgba, std::size_t count) {
    if (count == 0) return Vec3(0.0f);
    std::uint64_t sum[3] = {0, 0, 0};
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t c = 0; c < 3; ++c) sum[c] += rgba[k * 4 + c];
    const double n = static_cast<double>(count) * 255.0;
    return Vec3(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n));
}

// Shared by get and meanColor, so both see the same upload. Returns null for a missing texture, a
// side of zero or less, or fewer than 4 bytes per texel, which keeps the row copy in upload within
// the pixels.
TextureCache::Entry* TextureCache::entry(const TexturePtr& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0 ||
        tex->pixels.size() < static_cast<std::size_t>(tex->width) * tex->height * 4)
        return nullptr;
    auto [it, fresh] = entries_.try_emplace(tex.get());
    Entry& e = it->second;
    const bool sameObject = !fresh && e.source.lock() == tex;
    // The texture name is kept even when a different object turns up at this address, because
    // upload sets the image and its parameters again.
    if (!e.id) glGenTextures(1, &e.id);
    if (!sameObject || e.version != tex->version()) {
        e.source = tex;
        e.version = tex->version();
        upload(e.id, *tex, trilinear_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        // A mean worked out from the previous contents no longer applies, so meanColor must
        // compute it again.
        e.meanKnown = false;
        // The driver holds its own copy now; pixels the library can read back leave memory
        // until something reads them again.
        tex->pixels.drop();
    }
    return &e;
}

GLuint TextureCache::get(const TexturePtr& tex, GLuint fallback) {
    const Entry* e = entry(tex);
    return e ? e->id : fallback;
}

Vec3 TextureCache::meanColor(const TexturePtr& tex, const Vec3& fallback) {
    // Going through entry first brings the upload up to date and clears an outdated mean before
    // meanKnown is tested.
    Entry* e = entry(tex);
    if (!e) return fallback;
    if (!e->meanKnown) {
        // Asked for by few textures (the detailed ground's): worked out on first use, when
        // the pixels are read back once more, rather than for every upload.
        e->mean = meanRgb(tex->pixels.data(), static_cast<std::size_t>(tex->width) * tex->height);
        e->meanKnown = true;
        tex->pixels.drop();
    }
    return e->mean;
}

void TextureCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The GL name lives only in the entry, so it is deleted before the entry is erased.
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sr::gl

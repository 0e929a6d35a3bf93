#pragma once
// GPU copies of the game's meshes and textures. Entries are keyed by the object's address and
// remember its version: an edited mesh (a deformed terrain chunk) or texture is uploaded again
// on its next use. A weak reference tells a freed object from a new one at the same address,
// and entries whose object is gone are released by sweep().
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>
#include <memory>
#include <unordered_map>

#include "core/Math.h"
#include "core/Mesh.h"
#include "core/Texture.h"

namespace sr::gl {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Mesh> source;
};

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    /// The uploaded mesh (uploading it now if new or changed); nullptr for an empty mesh.
    /// `instanceBuffer` is attached to the VAO's per-instance matrix slots.
    /// With `weld`, corners that agree in position, colour and uv are shared whatever their
    /// normals (the shaders take facet normals from screen derivatives); without, every
    /// corner stays, for meshes lit per corner.
    GpuMesh* get(const MeshPtr& mesh, GLuint instanceBuffer, bool weld = true);
    /// Frees entries whose mesh no longer exists.
    void sweep();
    std::size_t size() const { return entries_[0].size() + entries_[1].size(); }
    /// Bytes uploaded since the last call (for statistics).
    std::size_t takeUploadedBytes();

private:
    void upload(GpuMesh& g, const Mesh& m, GLuint instanceBuffer, bool weld);
    static void release(GpuMesh& g);
    std::unordered_map<const Mesh*, GpuMesh> entries_[2];  ///< by weld: corners kept, corners shared
    std::size_t uploaded_ = 0;
};

/// The next mip level of an RGBA8 image: max(1, width / 2) × max(1, height / 2), each texel
/// the rounded mean of its 2 × 2 source texels (a side one texel long is its own pair; an
/// odd last row or column, which the halved size leaves no room for, is dropped).
std::vector<std::uint8_t> halveRgba(const std::uint8_t* rgba, int width, int height);
/// Uploads mip levels 1 and up of the bound 2D texture, made from its level 0 (`rgba`, the
/// RGBA8 rows as uploaded) by halveRgba. In place of glGenerateMipmap: on a software
/// rasteriser that call JIT-compiles a blit shader, some 60 ms at every start.
void uploadMipLevels(int width, int height, const std::uint8_t* rgba);

/// The mean colour (0..1) of `count` RGBA8 texels.
Vec3 meanRgb(const std::uint8_t* rgba, std::size_t count);

class TextureCache {
public:
    /// `trilinear`: blend between mip levels (smoother distance, about a tenth more work
    /// per textured pixel on a software rasteriser).
    explicit TextureCache(bool trilinear = true);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The GL texture of `tex` (uploaded now if new or changed), or `fallback` when empty.
    GLuint get(const TexturePtr& tex, GLuint fallback);
    GLuint get(const TexturePtr& tex) { return get(tex, white_); }
    /// The mean colour of `tex` as last uploaded (uploading it now if new or changed), or
    /// `fallback` when empty.
    Vec3 meanColor(const TexturePtr& tex, const Vec3& fallback);
    /// 1×1 white and soft-round-sprite textures for missing slots.
    GLuint white() const { return white_; }
    GLuint softDot() const { return softDot_; }
    void sweep();

private:
    struct Entry {
        GLuint id = 0;
        std::uint64_t version = 0;
        std::weak_ptr<Texture> source;
        Vec3 mean{0.5f};
        bool meanKnown = false;
    };
    Entry* entry(const TexturePtr& tex);
    static void upload(GLuint id, const Texture& t, GLint minFilter);
    std::unordered_map<const Texture*, Entry> entries_;
    GLuint white_ = 0;
    GLuint softDot_ = 0;
    bool trilinear_ = true;
};

}  // namespace sr::gl

#include "platform/bullet/BulletMeshShape.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

namespace sr {

namespace {
// Trees already built, by triangle list. Terrain chunks all share one triangle layout, and
// copying a tree and refitting it to new heights costs a third of building it afresh; the
// refit recomputes every node's bounds, so the copy is exact for the new vertices.
struct TreePrototype {
    std::vector<int> indices;
    std::unique_ptr<btOptimizedBvh> tree;
};
std::vector<TreePrototype>& prototypes() {
    static std::vector<TreePrototype> list;
    return list;
}
const btOptimizedBvh* findPrototype(const std::vector<int>& indices) {
    for (const auto& p : prototypes())
        if (p.indices == indices) return p.tree.get();
    return nullptr;
}
}  // namespace

// Bullet keeps the local bounds in protected members and recomputes them by visiting every
// triangle six times; the vertex copy already knows them, so they are set directly.
class BulletMeshShape::Shape : public btBvhTriangleMeshShape {
public:
    Shape(btStridingMeshInterface* mesh, const btVector3& qmin, const btVector3& qmax, bool buildTree)
        : btBvhTriangleMeshShape(mesh, true, qmin, qmax, buildTree) {}
    void setLocalBounds(const btVector3& lo, const btVector3& hi) {
        m_localAabbMin = lo;
        m_localAabbMax = hi;
    }
};

BulletMeshShape::BulletMeshShape() = default;
BulletMeshShape::~BulletMeshShape() = default;

btBvhTriangleMeshShape* BulletMeshShape::shape() const { return shape_.get(); }

bool BulletMeshShape::sameTopology(const Mesh& mesh) const {
    if (mesh.vertices.size() * 3 != vertices_.size()) return false;
    const std::size_t n = mesh.vertices.size();
    std::size_t k = 0;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const auto a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        if (k + 3 > indices_.size()) return false;
        if (indices_[k] != static_cast<int>(a) || indices_[k + 1] != static_cast<int>(b) ||
            indices_[k + 2] != static_cast<int>(c))
            return false;
        k += 3;
    }
    return k == indices_.size();
}

void BulletMeshShape::measureBounds() {
    // Only vertices that some triangle uses count: stray vertices must not stretch the tree.
    min_ = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    max_ = -min_;
    for (int idx : indices_) {
        const btVector3 v(vertices_[3 * idx], vertices_[3 * idx + 1], vertices_[3 * idx + 2]);
        min_.setMin(v);
        max_.setMax(v);
    }
}

void BulletMeshShape::fitQuantization() {
    // Room around the vertices lets later craters refit without re-quantising the tree.
    const btVector3 ext = max_ - min_;
    const btScalar pad = 0.25f * std::max({ext.x(), ext.y(), ext.z()}) + 16.0f;
    quantMin_ = min_ - btVector3(pad, pad, pad);
    quantMax_ = max_ + btVector3(pad, pad, pad);
}

bool BulletMeshShape::build(const Mesh& mesh, const Vec3& scale) {
    shape_.reset();
    ownBvh_.reset();
    array_.reset();
    const std::size_t n = mesh.vertices.size();
    vertices_.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 v = mesh.vertices[i] * scale;
        vertices_[3 * i] = v.x;
        vertices_[3 * i + 1] = v.y;
        vertices_[3 * i + 2] = v.z;
    }
    indices_.clear();
    indices_.reserve(mesh.triangles.size());
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const auto a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        indices_.push_back(static_cast<int>(a));
        indices_.push_back(static_cast<int>(b));
        indices_.push_back(static_cast<int>(c));
    }
    if (indices_.empty()) return false;

    measureBounds();
    fitQuantization();
    array_ = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices_.size() / 3), indices_.data(),
                                                          static_cast<int>(3 * sizeof(int)), static_cast<int>(n),
                                                          vertices_.data(), static_cast<int>(3 * sizeof(float)));
    array_->setPremadeAabb(min_, max_);
    if (const btOptimizedBvh* proto = findPrototype(indices_)) {
        ownBvh_ = std::make_unique<btOptimizedBvh>(*proto);
        ownBvh_->refit(array_.get(), quantMin_, quantMax_);
        shape_ = std::make_unique<Shape>(array_.get(), quantMin_, quantMax_, false);
        shape_->setOptimizedBvh(ownBvh_.get());
    } else {
        shape_ = std::make_unique<Shape>(array_.get(), quantMin_, quantMax_, true);
        // Keep a handful of layouts only: meshes that differ in topology gain nothing here.
        if (prototypes().size() < 8)
            prototypes().push_back({indices_, std::make_unique<btOptimizedBvh>(*shape_->getOptimizedBvh())});
    }
    shape_->setLocalBounds(min_, max_);
    return true;
}

bool BulletMeshShape::refit(const Mesh& mesh, const Vec3& scale) {
    if (!shape_) return false;
    bool moved = false;
    const std::size_t n = mesh.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 v = mesh.vertices[i] * scale;
        float* dst = &vertices_[3 * i];
        if (dst[0] != v.x || dst[1] != v.y || dst[2] != v.z) {
            dst[0] = v.x;
            dst[1] = v.y;
            dst[2] = v.z;
            moved = true;
        }
    }
    if (!moved) return false;

    measureBounds();
    bool inside = true;
    for (int a = 0; a < 3; ++a)
        if (min_[a] < quantMin_[a] || max_[a] > quantMax_[a]) inside = false;
    if (!inside) fitQuantization();
    // A full refit of a chunk-sized tree costs a few microseconds; a partial one would leave
    // the nodes above the refitted subtrees with their old bounds.
    shape_->getOptimizedBvh()->refit(array_.get(), quantMin_, quantMax_);
    array_->setPremadeAabb(min_, max_);
    shape_->setLocalBounds(min_, max_);
    return true;
}

}  // namespace sr

#include "platform/bullet/BulletMeshShape.h"

#include <algorithm>
#include <bit>
#include <cmath>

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
// Bullet keeps the tree's node count and traversal mode protected: a member pointer named
// through a derived class reads them without pretending the tree is of another type.
struct BvhAccess : btQuantizedBvh {
    static int nodeCount(const btQuantizedBvh& b) { return b.*(&BvhAccess::m_curNodeIndex); }
    static bool stackless(const btQuantizedBvh& b) { return b.*(&BvhAccess::m_traversalMode) == TRAVERSAL_STACKLESS; }
};

// About nine cells to a quad of a chunk-like mesh keep a cell's list at a few leaves. A
// segment over more cells than kMaxRayCells (one along most of the mesh) walks the tree.
constexpr int kMaxGridSide = 128;
constexpr int kMaxRayRows = 32;
constexpr int kMaxRayCells = 48;
// Cells are widened by this much on every side, far beyond the rounding of Bullet's own box
// test, so that every leaf that test lets through lies in a cell the segment covers.
constexpr float kCellMargin = 0.05f;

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

const BulletMeshShape* BulletMeshShape::of(const btCollisionShape& shape) {
    if (shape.getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    return static_cast<const BulletMeshShape*>(shape.getUserPointer());
}

void BulletMeshShape::buildLeafGrid() const {
    LeafGrid& g = grid_;
    g.built = true;
    g.usable = false;
    btOptimizedBvh* bvh = shape_ ? shape_->getOptimizedBvh() : nullptr;
    if (!bvh || !bvh->isQuantized() || !BvhAccess::stackless(*bvh)) return;
    const int count = BvhAccess::nodeCount(*bvh);
    const auto& nodes = bvh->getQuantizedNodeArray();
    if (count <= 0 || count > nodes.size()) return;

    float lx = BT_LARGE_FLOAT, lz = BT_LARGE_FLOAT, hx = -BT_LARGE_FLOAT, hz = -BT_LARGE_FLOAT;
    int leafCount = 0;
    for (int i = 0; i < count; ++i) {
        if (!nodes[i].isLeafNode()) continue;
        const btVector3 lo = bvh->unQuantize(nodes[i].m_quantizedAabbMin);
        const btVector3 hi = bvh->unQuantize(nodes[i].m_quantizedAabbMax);
        lx = std::min(lx, lo.x());
        lz = std::min(lz, lo.z());
        hx = std::max(hx, hi.x());
        hz = std::max(hz, hi.z());
        ++leafCount;
    }
    const float side = std::max(hx - lx, hz - lz);
    if (leafCount == 0 || !std::isfinite(side) || !(side > 0.0f)) return;
    GroundCells& c = g.cells;
    const int across = std::clamp(static_cast<int>(std::ceil(3.0 * std::sqrt(leafCount / 2.0))), 1, kMaxGridSide);
    c.cell = side / static_cast<float>(across);
    c.invCell = 1.0f / c.cell;
    // Half a cell out from the lowest leaf: a mesh laid out on a regular grid (a terrain
    // chunk) then has its quads' edges inside cells rather than on their borders, and a
    // cell's list holds fewer quads that only reach into it by their boxes' rounding.
    c.x0 = lx - 0.5f * c.cell;
    c.z0 = lz - 0.5f * c.cell;
    c.nx = std::clamp(static_cast<int>(std::ceil((hx - c.x0) * c.invCell)), 1, kMaxGridSide);
    c.nz = std::clamp(static_cast<int>(std::ceil((hz - c.z0) * c.invCell)), 1, kMaxGridSide);

    // Two passes, counting then filling, in node order: each cell's list comes out in the
    // order in which the stackless walk meets its leaves.
    g.start.assign(static_cast<std::size_t>(c.nx * c.nz + 1), 0);
    std::vector<int> fill;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (std::size_t k = 1; k < g.start.size(); ++k) g.start[k] += g.start[k - 1];
            g.leaves.assign(static_cast<std::size_t>(g.start.back()), 0);
            fill.assign(g.start.begin(), g.start.end() - 1);
        }
        for (int i = 0; i < count; ++i) {
            if (!nodes[i].isLeafNode()) continue;
            const btVector3 lo = bvh->unQuantize(nodes[i].m_quantizedAabbMin);
            const btVector3 hi = bvh->unQuantize(nodes[i].m_quantizedAabbMax);
            const int cx0 = c.cellX(lo.x() - kCellMargin), cx1 = c.cellX(hi.x() + kCellMargin);
            const int cz0 = c.cellZ(lo.z() - kCellMargin), cz1 = c.cellZ(hi.z() + kCellMargin);
            for (int cz = cz0; cz <= cz1; ++cz)
                for (int cx = cx0; cx <= cx1; ++cx) {
                    const auto k = static_cast<std::size_t>(cz * c.nx + cx);
                    if (pass == 0)
                        ++g.start[k + 1];
                    else
                        g.leaves[static_cast<std::size_t>(fill[k]++)] = i;
                }
        }
    }
    g.bounds.assign(static_cast<std::size_t>(2 * count), btVector3(0, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (!nodes[i].isLeafNode()) continue;
        g.bounds[static_cast<std::size_t>(2 * i)] = bvh->unQuantize(nodes[i].m_quantizedAabbMin);
        g.bounds[static_cast<std::size_t>(2 * i + 1)] = bvh->unQuantize(nodes[i].m_quantizedAabbMax);
    }
    g.usable = true;
}

void BulletMeshShape::raycast(btTriangleCallback& cb, const btVector3& from, const btVector3& to) const {
    if (!shape_) return;
    if (!grid_.built) buildLeafGrid();
    const LeafGrid& g = grid_;
    const bool finite = std::isfinite(from.x()) && std::isfinite(from.y()) && std::isfinite(from.z()) &&
                        std::isfinite(to.x()) && std::isfinite(to.y()) && std::isfinite(to.z());
    GroundCells::Span spans[kMaxRayRows];
    int rows = 0;
    const int cells = g.usable && finite ? g.cells.spans(from.x(), from.z(), to.x(), to.z(), kCellMargin, spans,
                                                         kMaxRayRows, kMaxRayCells, rows)
                                         : -1;
    if (cells < 0) {
        shape_->performRaycast(&cb, from, to);
        return;
    }

    // What follows is btQuantizedBvh::walkStacklessQuantizedTreeAgainstRay's test of a node,
    // computed the same way, for the leaves of those cells alone. A leaf passes it only inside
    // ancestors that pass too (their boxes hold its box, and the test only widens with the
    // box), so the walk hands over exactly the leaves that pass, in node order.
    const btQuantizedBvh& bvh = *shape_->getOptimizedBvh();
    const auto& nodes = const_cast<btQuantizedBvh&>(bvh).getQuantizedNodeArray();
    btVector3 dir = to - from;
    dir.safeNormalize();
    const btScalar lambdaMax = dir.dot(to - from);
    dir[0] = dir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[0];
    dir[1] = dir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[1];
    dir[2] = dir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[2];
    const unsigned int sign[3] = {dir[0] < 0.0, dir[1] < 0.0, dir[2] < 0.0};
    btVector3 boxMin = from, boxMax = from;
    boxMin.setMin(to);
    boxMax.setMax(to);
    unsigned short qmin[3], qmax[3];
    bvh.quantizeWithClamp(qmin, boxMin, 0);
    bvh.quantizeWithClamp(qmax, boxMax, 1);

    const int* first;
    const int* last;
    const int nx = g.cells.nx;
    if (cells == 1) {
        const auto k = static_cast<std::size_t>(spans[0].row * nx + spans[0].first);
        first = g.leaves.data() + g.start[k];
        last = g.leaves.data() + g.start[k + 1];
    } else {
        // Several cells: their lists merged into node order, each leaf once, through one bit
        // a node.
        marks_.assign(static_cast<std::size_t>(BvhAccess::nodeCount(bvh) + 63) / 64, 0);
        for (int r = 0; r < rows; ++r) {
            const auto a = static_cast<std::size_t>(spans[r].row * nx + spans[r].first);
            const auto b = static_cast<std::size_t>(spans[r].row * nx + spans[r].last);
            for (std::size_t k = g.start[a]; k < g.start[b + 1]; ++k) {
                const auto i = static_cast<std::size_t>(g.leaves[k]);
                marks_[i / 64] |= std::uint64_t(1) << (i % 64);
            }
        }
        gathered_.clear();
        for (std::size_t w = 0; w < marks_.size(); ++w)
            for (std::uint64_t bits = marks_[w]; bits; bits &= bits - 1)
                gathered_.push_back(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        first = gathered_.data();
        last = first + gathered_.size();
    }

    const btVector3& scaling = array_->getScaling();
    for (const int* it = first; it != last; ++it) {
        const btQuantizedBvhNode& node = nodes[*it];
        if (!testQuantizedAabbAgainstQuantizedAabb(qmin, qmax, node.m_quantizedAabbMin, node.m_quantizedAabbMax))
            continue;
        btScalar param = 1.0;
        if (!btRayAabb2(from, dir, sign, &g.bounds[static_cast<std::size_t>(2 * *it)], param, 0.0f, lambdaMax)) continue;
        // The triangle as performRaycast reads it from the vertex array.
        const int triangle = node.getTriangleIndex();
        const int* corners = &indices_[static_cast<std::size_t>(3 * triangle)];
        btVector3 tri[3];
        for (int j = 2; j >= 0; --j) {
            const float* v = &vertices_[static_cast<std::size_t>(3 * corners[j])];
            tri[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
        }
        cb.processTriangle(tri, node.getPartId(), triangle);
    }
}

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
    shape_->setUserPointer(this);
    grid_.built = false;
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
    grid_.built = false;
    return true;
}

}  // namespace sr

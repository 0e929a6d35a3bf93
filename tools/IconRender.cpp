// Draws the application icon from the game's own first aircraft: the model seen from above
// and behind, nose to the upper right, lit like the game's sun, on a round patch of sky.
// A small software rasteriser (depth buffer, per-vertex colour, one light), four samples per
// pixel each way, so no window or GPU is needed at build time.
//
//   skyrain_icon_render OUTDIR SIZE...   writes OUTDIR/<S>x<S>/apps/skyrain.png per size
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "content/ModelLibrary.h"

namespace {

using sr::Vec3;
using sr::Vec4;

// A square canvas in row-major order, sample (x, y) at y * size + x. Samples start fully
// transparent and infinitely far away, so the first triangle to reach one wins the depth test, and
// an alpha still at 0 marks what no triangle covered.
struct Image {
    int size;
    std::vector<Vec4> px;
    std::vector<float> depth;
    explicit Image(int s) : size(s), px(static_cast<std::size_t>(s * s), Vec4(0.0f)),
                            depth(static_cast<std::size_t>(s * s), std::numeric_limits<float>::infinity()) {}
};

// The view: turn the aircraft so its nose points to the upper right, tip it towards the
// viewer, and look straight down on it.
Vec3 view(const Vec3& p) {
    // Angles in radians, about 43 and 52 degrees. A point one unit along +z lands at screen (0.68,
    // 0.45), right of and above the origin.
    const float yaw = 0.75f, pitch = 0.9f;
    const float x1 = p.x * std::cos(yaw) + p.z * std::sin(yaw);
    const float z1 = -p.x * std::sin(yaw) + p.z * std::cos(yaw);
    const float y2 = p.y * std::cos(pitch) - z1 * std::sin(pitch);
    const float z2 = p.y * std::sin(pitch) + z1 * std::cos(pitch);
    // The viewer looks down the y axis, so a higher point is nearer. Negating y2 gives it the
    // smaller depth, which is what the test in drawMesh keeps.
    return Vec3(x1, z2, -y2);  // screen x, screen y (up), depth
}

// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line from a
// to b the point lies. With a (0,0), b (4,0) and p (0,3) it gives 12.
float edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

void drawMesh(Image& img, const sr::Mesh& mesh) {
    std::vector<Vec3> v(mesh.vertices.size());
    Vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = view(mesh.vertices[i]);
        lo = glm::min(lo, v[i]);
        hi = glm::max(hi, v[i]);
    }
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    // One scale for both axes keeps the proportions: on a 256-sample canvas the longer side of the
    // model takes 204.8 samples. Depth stays unscaled, since it is compared and never measured.
    const float scale = img.size * 0.8f / extent;
    const Vec3 centre = (lo + hi) * 0.5f;
    for (Vec3& p : v) {
        p.x = (p.x - centre.x) * scale + img.size * 0.5f;
        // Rows count downwards while the view's y points up, hence the flip.
        p.y = img.size * 0.5f - (p.y - centre.y) * scale;
    }
    const Vec3 sun = glm::normalize(Vec3(0.4f, 1.0f, -0.3f));
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t ia = mesh.triangles[t], ib = mesh.triangles[t + 1], ic = mesh.triangles[t + 2];
        const Vec3 a = v[ia], b = v[ib], c = v[ic];
        const Vec3 wa = mesh.vertices[ia], wb = mesh.vertices[ib], wc = mesh.vertices[ic];
        const Vec3 n = glm::normalize(glm::cross(wb - wa, wc - wa));
        // The normal comes from the untransformed vertices, so the light stays fixed to the model.
        // The absolute value makes the winding of a triangle irrelevant and keeps the factor
        // between 0.45 and 1.
        const float light = 0.45f + 0.55f * std::abs(glm::dot(n, sun));
        auto colour = [&](std::uint32_t i) { return i < mesh.colors.size() ? mesh.colors[i] : Vec4(0.8f, 0.8f, 0.8f, 1.0f); };
        const Vec4 ca = colour(ia), cb = colour(ib), cc = colour(ic);
        const float area = edge(a.x, a.y, b.x, b.y, c.x, c.y);
        // Triangles seen edge-on cover nothing, and the weights below would divide by zero.
        if (std::abs(area) < 1e-6f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(img.size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(img.size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Dividing by the signed area makes the weights positive inside a triangle of
                // either winding, so both faces are drawn. w0 is taken from the edge opposite a
                // and therefore belongs to a.
                const float w0 = edge(b.x, b.y, c.x, c.y, px, py) / area;
                const float w1 = edge(c.x, c.y, a.x, a.y, px, py) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                const std::size_t i = static_cast<std::size_t>(y * img.size + x);
                if (z >= img.depth[i]) continue;
                img.depth[i] = z;
                const Vec4 col = ca * w0 + cb * w1 + cc * w2;
                img.px[i] = Vec4(Vec3(col) * light, 1.0f);
            }
        }
    }
}

// Returns false when the PNG cannot be written; a directory that cannot be created throws instead.
bool writeIcon(const sr::Mesh& mesh, int size, const std::filesystem::path& file) {
    const int ss = 4;  // samples per pixel each way
    Image big(size * ss);
    drawMesh(big, mesh);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size * size * 4));
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vec4 plane(0.0f);
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) plane += big.px[static_cast<std::size_t>((y * ss + sy) * big.size + x * ss + sx)];
            // The alpha becomes the share of samples the aircraft covers: 8 of 16 give 0.5.
            plane /= static_cast<float>(ss * ss);
            // The sky patch: a disc, lighter towards the top, with a soft edge.
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // The alpha ramps over the last pixel of the radius: for size 64 the radius is 32, and
            // a pixel centre 31.5 away gets 0.5.
            const float disc = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float up = 1.0f - static_cast<float>(y) / size;
            const Vec3 sky = glm::mix(Vec3(0.16f, 0.38f, 0.66f), Vec3(0.55f, 0.78f, 0.96f), up);
            const Vec3 rgb = glm::mix(sky, Vec3(plane), plane.w);
            // The larger of the two, so wing tips that reach past the disc stay visible.
            const float alpha = std::max(disc, plane.w);
            const std::size_t o = static_cast<std::size_t>((y * size + x) * 4);
            for (int k = 0; k < 3; ++k) rgba[o + k] = static_cast<unsigned char>(std::clamp(rgb[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            rgba[o + 3] = static_cast<unsigned char>(alpha * 255.0f + 0.5f);
        }
    }
    std::filesystem::create_directories(file.parent_path());
    return stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const sr::content::ModelLibrary library;
    const auto& names = sr::content::ModelLibrary::playerAircraft();
    // Points into the library, which must stay alive as long as the mesh is drawn.
    const sr::MeshPtr* mesh = names.empty() ? nullptr : &library.mesh(names.front());
    if (!mesh || !*mesh) {
        std::fprintf(stderr, "no aircraft model to draw\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        // A word that is no number becomes 0 and fails the size test below.
        const int size = std::atoi(argv[i]);
        const std::string s = std::to_string(size);
        const auto file = std::filesystem::path(argv[1]) / (s + "x" + s) / "apps" / "skyrain.png";
        // The range is tested first, so a bad size creates no directory. The first failure ends
        // the run, and icons written before it stay.
        if (size < 8 || size > 1024 || !writeIcon(**mesh, size, file)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

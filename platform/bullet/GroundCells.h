#pragma once
// A uniform grid over the ground plane (x, z) and the cells a segment passes over, for the
// ray casts' candidate lists. Indices outside the grid are clamped to its edge cells, so a
// box or a segment beyond the edge still shares a cell with everything it overlaps.
#include <algorithm>
#include <cmath>
#include <limits>

namespace sr {

struct GroundCells {
    float x0 = 0, z0 = 0;     // corner of cell (0, 0)
    float cell = 1, invCell = 1;
    int nx = 1, nz = 1;

    static int clampCell(float c, int n) {
        if (!(c > 0.0f)) return 0;  // NaN included
        if (!(c < static_cast<float>(n - 1))) return n - 1;
        return static_cast<int>(c);
    }
    int cellX(float x) const { return clampCell((x - x0) * invCell, nx); }
    int cellZ(float z) const { return clampCell((z - z0) * invCell, nz); }

    /// One row of cells a segment passes over: cells first..last of row `row`.
    struct Span {
        int row, first, last;
    };

    /// The cells within `margin` of the segment a -> b, row by row, into `out` (room for
    /// `maxRows`). Returns the number of cells, or -1 when there are more than `maxCells` or
    /// more rows than `maxRows` (the caller then takes another way).
    int spans(float ax, float az, float bx, float bz, float margin, Span* out, int maxRows, int maxCells,
              int& rows) const {
        const int r0 = cellZ(std::min(az, bz) - margin), r1 = cellZ(std::max(az, bz) + margin);
        rows = r1 - r0 + 1;
        if (rows > maxRows) return -1;
        if (ax == bx && az == bz) {
            // Straight up or down, as most probes are: the same cells in every row.
            const int c0 = cellX(ax - margin), c1 = cellX(ax + margin);
            const int cells = rows * (c1 - c0 + 1);
            if (cells > maxCells) return -1;
            for (int r = r0; r <= r1; ++r) out[r - r0] = {r, c0, c1};
            return cells;
        }
        const float dx = bx - ax, dz = bz - az;
        const float inf = std::numeric_limits<float>::infinity();
        int cells = 0;
        for (int r = r0; r <= r1; ++r) {
            float t0 = 0.0f, t1 = 1.0f;
            if (std::fabs(dz) > 1e-12f) {
                // The part of the segment over this row (widened by the margin); the edge rows
                // reach to infinity, as their clamped indices do.
                const float lo = r == 0 ? -inf : z0 + static_cast<float>(r) * cell - margin;
                const float hi = r == nz - 1 ? inf : z0 + static_cast<float>(r + 1) * cell + margin;
                float ta = (lo - az) / dz, tb = (hi - az) / dz;
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta);
                t1 = std::min(t1, tb);
                if (t0 > t1) {
                    // Rounding at a row's edge: take the whole segment's width rather than none.
                    t0 = 0.0f;
                    t1 = 1.0f;
                }
            }
            const float xa = ax + dx * t0, xb = ax + dx * t1;
            const int c0 = cellX(std::min(xa, xb) - margin), c1 = cellX(std::max(xa, xb) + margin);
            cells += c1 - c0 + 1;
            if (cells > maxCells) return -1;
            out[r - r0] = {r, c0, c1};
        }
        return cells;
    }
};

}  // namespace sr

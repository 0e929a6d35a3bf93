#pragma once
// The geometry behind the HUD's filled shapes, apart from ImGui so that it can be checked on
// its own.
#include <vector>

#include "core/Math.h"

namespace sr::gl {

/// Cuts the inside of the convex outline `points` (n >= 3, in order) into n - 2 triangles and
/// appends their corners' indices to `out`. A fan from one point, as ImGui fills, turns a
/// rounded rectangle into slivers across its whole width and a circle into wedges that all
/// meet at its centre; a software rasteriser pays for every 4 x 4 block a triangle touches,
/// so slivers cost it several times their area. Here the points where the outline leaves a
/// straight side (or, on an outline with none, every eighth point) span a polygon that is
/// cut back and forth across into broad triangles, and only the thin caps between it and
/// the outline are fanned.
void cutConvex(const std::vector<Vec2>& points, std::vector<int>& out);

/// Sides enough for a circle of `radius` pixels to stray at most half a pixel from round,
/// which a one-pixel fringe hides (12 to 64).
int roundSegments(float radius);

/// `top` drawn over `under` (straight alpha, as the HUD blends) as one colour: wherever both
/// cover, one layer of it gives the same picture as the two, for one layer's pixels. Zero
/// where neither covers.
Vec4 over(const Vec4& top, const Vec4& under);

/// The rim of a round drop shadow that shows beside its body: the circle of `radius` round
/// `shadow` less the same circle round `body`. Fills `edge` with points on the shadow's
/// outline, from where it leaves the body's to where it meets it again, and `inner` with as
/// many points `fringe` inside the body's outline, so that the strip between the two rows
/// reaches under the body's own fringe and leaves no seam. The edge keeps the corners of a
/// circle of `segments` sides. False, with nothing filled, when the body does not cover most
/// of the shadow (offset of half the radius or more) or the shadow is not offset at all.
bool shadowRim(Vec2 body, Vec2 shadow, float radius, float fringe, int segments, std::vector<Vec2>& edge,
               std::vector<Vec2>& inner);

}  // namespace sr::gl

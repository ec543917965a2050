#pragma once
// Which boxes lie at another box's place on the page. A box's face and its
// shape both lie within the pixel columns floor(left) to ceil(right), both
// included, and the rows floor(top) to ceil(bottom), so two boxes whose
// bounds of that kind do not meet are apart: one pixel between them is
// enough. Where the document draws borders, a box's place reaches as far
// as its border (rf::render::BorderReach), which the box paints over its
// shape.
#include <vector>

namespace rf {
class Document;
}

// For each box, whether it meets another one. When some box's bounds are
// not worth sorting (far outside any page, reversed, over very many
// cells), every box counts as meeting one.
std::vector<bool> BoxesMeetingOthers(const rf::Document &doc);

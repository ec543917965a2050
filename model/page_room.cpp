#include "model/page_room.h"

#include "model/document.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// The page keeps this many twips past its farthest box.
constexpr double kMargin = 240;

}  // namespace

double LargestPageSide(double otherSide)
{
    if (!(otherSide > 0))
        return kMaxPageTwips;
    // Whole pixels, so that the page the side makes is within the limit
    // whatever the rounding of the product.
    const double pixels = std::floor(kMaxPagePixels / (otherSide / 15.0));
    return std::min(double(kMaxPageTwips), pixels * 15.0);
}

void KeepBoxSideWithinLargestPage(const Document &d, int index, bool across, bool moveStart, float &start, float &size,
                                   float otherStart, float otherSize)
{
    if (!std::isfinite(start) || !std::isfinite(size) || !std::isfinite(otherStart) || !std::isfinite(otherSize))
        return;
    double right = d.ContWidth(), bottom = d.ContHeight();
    for (int i = 0; i < d.Count(); ++i) {
        if (i == index)
            continue;
        const BoxData &b = d.Box(i);
        right = std::max(right, double(b.Left) + double(b.Width) + kMargin);
        bottom = std::max(bottom, double(b.Top) + double(b.Height) + kMargin);
    }
    const double far = double(start) + double(size) + kMargin;
    const double otherFar = double(otherStart) + double(otherSize) + kMargin;
    const double w = std::max(right, across ? far : otherFar);
    const double h = std::max(bottom, across ? otherFar : far);
    if (PageSizeFits(w, h))
        return;
    const double room = LargestPageSide(across ? h : w);
    if (far <= room)
        return;  // this side is not what takes the page past
    const double most = std::max(0.0, std::floor(room - kMargin));
    if (moveStart) {
        if (double(size) > most)
            size = float(most);
        start = float(std::floor(room - kMargin - double(size)));
    } else {
        size = float(std::max(0.0, std::floor(room - kMargin - double(start))));
    }
}

}  // namespace rf

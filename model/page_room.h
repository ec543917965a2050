#pragma once

namespace rf {

class Document;

// The largest side, in whole pixels (twips), that a page may have when its
// other side is `otherSide` twips: within kMaxPageTwips, and the page within
// kMaxPagePixels.
double LargestPageSide(double otherSide);

// Box `index`'s start and size on one side (`across`: Left and Width, else
// Top and Height) kept within the largest page the program opens, beside
// the box's other side (`otherStart`, `otherSize`), the page's own size
// and the other boxes: a box whose far edge would take the page past it
// stops at the page's edge, its start moved back (`moveStart`) or its size
// made smaller, as a drag stops there and as the saved document is read.
// So the window, the box's record and the document read back agree.
// Nothing changes for a value that is no number (it is refused).
void KeepBoxSideWithinLargestPage(const Document &d, int index, bool across, bool moveStart, float &start, float &size,
                                   float otherStart, float otherSize);

}  // namespace rf

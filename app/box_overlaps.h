#pragma once
// Which boxes lie at another box's place on the page. A box's face and its
// shape both lie within the pixel columns floor(left) to ceil(right), both
// included, and the rows floor(top) to ceil(bottom), so two boxes whose
// bounds of that kind do not meet are apart: one pixel between them is
// enough. Where the document draws borders, a box's place reaches as far
// as its border (rf::render::BorderReach), which the box paints over its
// shape.
#include <QHash>
#include <QRect>

#include <vector>

namespace rf {
class Document;
}

// For each box, whether it meets another one. When some box's bounds are
// not worth sorting (far outside any page, reversed, over very many
// cells), every box counts as meeting one.
std::vector<bool> BoxesMeetingOthers(const rf::Document &doc);

// The places of a document's boxes, sorted into the cells of a coarse grid
// of page pixels and kept up to date box by box, so that whether one box
// meets another is found from the boxes near it, not from every box. The
// answers are BoxesMeetingOthers's.
class BoxPlaces
{
public:
    // Every box is taken again at the next question (a new diagram, the
    // borders drawn another way, boxes renumbered).
    void Reset() { m_reset = true; }
    // Box `index` may have moved, changed its size or its border's reach.
    void Touched(int index);
    // The document's boxes are now `count`: boxes from `count` on went, the
    // boxes beyond those taken came (each added as the new highest).
    void Resized(int count);
    // Whether box `index` of `doc` meets another box (true when some box's
    // bounds are not worth sorting, and for no such box).
    bool Meets(const rf::Document &doc, int index);

private:
    struct Place
    {
        QRect rect;        // in page pixels, both corners included
        bool taken = false;
        bool sorted = false;  // in the grid's cells (false: not worth sorting)
    };
    void TakeAll(const rf::Document &doc);
    void Take(const rf::Document &doc, int index);
    void Leave(int index);
    void TakeAllWhenMost();
    template <class F> static void EachCell(const QRect &r, F &&f);

    QHash<quint64, std::vector<int>> m_cells;
    std::vector<Place> m_places;
    std::vector<int> m_touched;
    std::vector<char> m_isTouched;
    int m_unsorted = 0;  // boxes taken whose bounds are not worth sorting
    bool m_reset = true;
};

#include "app/box_overlaps.h"

#include "model/document.h"
#include "platform/rounding.h"
#include "render/borders.h"

#include <QHash>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kCell = 128;

// Box i's place in page pixels (both corners included); false when its
// bounds are not worth sorting (far outside any page, reversed, over very
// many cells).
bool PlaceOf(const rf::Document &doc, int i, QRect *rect)
{
    constexpr float kTw = rf::kTwipsPerPixel;
    const rf::BoxData &b = doc.Box(i);
    // A box paints its own border after its shape: where borders are
    // drawn, its place reaches as far as its border.
    const double out = rf::render::BorderReach(doc, i);
    const double l = std::floor((b.Left - out) / kTw), t = std::floor((b.Top - out) / kTw);
    const double r = std::ceil((b.Left + b.Width + out) / kTw), bt = std::ceil((b.Top + b.Height + out) / kTw);
    if (!(l >= -1e6 && r <= 1e6 && t >= -1e6 && bt <= 1e6) || r < l || bt < t
        || (r - l) * (bt - t) > 4096.0 * kCell * kCell)
        return false;
    *rect = QRect{QPoint(int(l), int(t)), QPoint(int(r), int(bt))};
    return true;
}

quint64 CellKey(int cx, int cy)
{
    return (quint64(quint32(cy)) << 32) | quint32(cx);
}

int CellOf(int pixel)
{
    return int(std::floor(double(pixel) / kCell));
}

// Calls meet(i, j) for boxes i and j (j made before i) whose bounds meet,
// maybe more than once for one pair, until it returns false. False when
// some box's bounds are not worth sorting. The bounds are sorted into cells
// of a coarse grid; large diagrams pack their boxes a few pixels apart.
template <class Meet> bool FindMeetings(const rf::Document &doc, Meet &&meet)
{
    QHash<quint64, std::vector<std::pair<QRect, int>>> cells;
    for (int i = 0; i < doc.Count(); ++i) {
        QRect rect;
        if (!PlaceOf(doc, i, &rect))
            return false;
        const int top = CellOf(rect.top()), bottom = CellOf(rect.bottom());
        const int left = CellOf(rect.left()), right = CellOf(rect.right());
        for (int cy = top; cy <= bottom; ++cy) {
            for (int cx = left; cx <= right; ++cx) {
                std::vector<std::pair<QRect, int>> &cell = cells[CellKey(cx, cy)];
                for (const auto &[o, j] : cell) {
                    if (o.intersects(rect) && !meet(i, j))
                        return true;
                }
                cell.emplace_back(rect, i);
            }
        }
    }
    return true;
}

} // namespace

std::vector<bool> BoxesMeetingOthers(const rf::Document &doc)
{
    std::vector<bool> meets(size_t(doc.Count()), false);
    const bool sorted = FindMeetings(doc, [&meets](int i, int j) {
        meets[size_t(i)] = true;
        meets[size_t(j)] = true;
        return true;
    });
    if (!sorted)
        meets.assign(meets.size(), true);
    return meets;
}

// ---------------------------------------------------------------- BoxPlaces

template <class F> void BoxPlaces::EachCell(const QRect &r, F &&f)
{
    const int top = CellOf(r.top()), bottom = CellOf(r.bottom());
    const int left = CellOf(r.left()), right = CellOf(r.right());
    for (int cy = top; cy <= bottom; ++cy)
        for (int cx = left; cx <= right; ++cx)
            f(CellKey(cx, cy));
}

void BoxPlaces::Touched(int index)
{
    if (m_reset || index < 0 || size_t(index) >= m_places.size() || m_isTouched[size_t(index)])
        return;
    m_isTouched[size_t(index)] = 1;
    m_touched.push_back(index);
    TakeAllWhenMost();
}

void BoxPlaces::Resized(int count)
{
    if (m_reset || count < 0)
        return;
    if (int(m_places.size()) > count) {
        while (int(m_places.size()) > count) {
            Leave(int(m_places.size()) - 1);
            m_places.pop_back();
            m_isTouched.pop_back();
        }
        std::erase_if(m_touched, [count](int i) { return i >= count; });
    }
    // Boxes come untaken: taken with the touched ones at the next question.
    while (int(m_places.size()) < count) {
        m_places.emplace_back();
        m_isTouched.push_back(1);
        m_touched.push_back(int(m_places.size()) - 1);
    }
    TakeAllWhenMost();
}

void BoxPlaces::TakeAllWhenMost()
{
    // Most boxes to be taken again (a diagram coming in, every box moved):
    // all of them are, at once, rather than each leaving its cells first.
    if (m_touched.size() > 64 && m_touched.size() * 2 > m_places.size()) {
        m_reset = true;
        m_touched.clear();
    }
}

void BoxPlaces::Leave(int index)
{
    Place &p = m_places[size_t(index)];
    if (!p.taken)
        return;
    if (p.sorted) {
        EachCell(p.rect, [&](quint64 key) {
            const auto it = m_cells.find(key);
            if (it == m_cells.end())
                return;
            std::vector<int> &cell = it.value();
            const auto at = std::find(cell.begin(), cell.end(), index);
            if (at != cell.end()) {
                *at = cell.back();
                cell.pop_back();
            }
            if (cell.empty())
                m_cells.erase(it);
        });
    } else {
        --m_unsorted;
    }
    p = Place();
}

void BoxPlaces::Take(const rf::Document &doc, int index)
{
    Place &p = m_places[size_t(index)];
    p.taken = true;
    p.sorted = PlaceOf(doc, index, &p.rect);
    if (!p.sorted) {
        ++m_unsorted;
        return;
    }
    EachCell(p.rect, [&](quint64 key) { m_cells[key].push_back(index); });
}

void BoxPlaces::TakeAll(const rf::Document &doc)
{
    m_cells.clear();
    m_touched.clear();
    m_unsorted = 0;
    m_places.assign(size_t(doc.Count()), Place());
    m_isTouched.assign(m_places.size(), 0);
    for (int i = 0; i < doc.Count(); ++i)
        Take(doc, i);
    m_reset = false;
}

bool BoxPlaces::Meets(const rf::Document &doc, int index)
{
    if (m_reset || int(m_places.size()) != doc.Count()) {
        TakeAll(doc);
    } else {
        for (const int i : m_touched) {
            m_isTouched[size_t(i)] = 0;
            Leave(i);
            Take(doc, i);
        }
        m_touched.clear();
    }
    if (m_unsorted > 0 || index < 0 || size_t(index) >= m_places.size())
        return true;
    const QRect rect = m_places[size_t(index)].rect;
    bool meets = false;
    EachCell(rect, [&](quint64 key) {
        if (meets)
            return;
        const auto it = m_cells.constFind(key);
        if (it == m_cells.cend())
            return;
        for (const int j : it.value()) {
            if (j != index && m_places[size_t(j)].rect.intersects(rect)) {
                meets = true;
                return;
            }
        }
    });
    return meets;
}

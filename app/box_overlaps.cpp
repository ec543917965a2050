#include "app/box_overlaps.h"

#include "model/document.h"
#include "platform/rounding.h"
#include "render/borders.h"

#include <QHash>
#include <QRect>

#include <cmath>
#include <utility>

namespace {

// Calls meet(i, j) for boxes i and j (j made before i) whose bounds meet,
// maybe more than once for one pair, until it returns false. False when
// some box's bounds are not worth sorting. The bounds are sorted into cells
// of a coarse grid; large diagrams pack their boxes a few pixels apart.
template <class Meet> bool FindMeetings(const rf::Document &doc, Meet &&meet)
{
    constexpr int kCell = 128;
    constexpr float kTw = rf::kTwipsPerPixel;
    QHash<quint64, std::vector<std::pair<QRect, int>>> cells;
    for (int i = 0; i < doc.Count(); ++i) {
        const rf::BoxData &b = doc.Box(i);
        // A box paints its own border after its shape: where borders are
        // drawn, its place reaches as far as its border.
        const double out = rf::render::BorderReach(doc, i);
        const double l = std::floor((b.Left - out) / kTw), t = std::floor((b.Top - out) / kTw);
        const double r = std::ceil((b.Left + b.Width + out) / kTw), bt = std::ceil((b.Top + b.Height + out) / kTw);
        if (!(l >= -1e6 && r <= 1e6 && t >= -1e6 && bt <= 1e6) || r < l || bt < t
            || (r - l) * (bt - t) > 4096.0 * kCell * kCell)
            return false;
        const QRect rect{QPoint(int(l), int(t)), QPoint(int(r), int(bt))};
        const int top = int(std::floor(t / kCell)), bottom = int(std::floor(bt / kCell));
        const int left = int(std::floor(l / kCell)), right = int(std::floor(r / kCell));
        for (int cy = top; cy <= bottom; ++cy) {
            for (int cx = left; cx <= right; ++cx) {
                std::vector<std::pair<QRect, int>> &cell = cells[(quint64(quint32(cy)) << 32) | quint32(cx)];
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

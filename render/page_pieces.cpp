// Pieces of a stage kept in drawing order and drawn on the page at once,
// serially or in bands of rows on several threads.
#include "render/page_pieces.h"

#include "graphics/page_clip.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/bands.h"

#include <QImage>
#include <QLineF>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rf::render {

namespace {

// Thin lines handed to the painter at once at most.
constexpr size_t kRunAtOnce = 1024;

// Work counted for a piece whose extent is not a usable number.
constexpr double kFarWork = 1.0e6;

// Lists given back, for the next batch.
struct SpareLists
{
    QMutex lock;
    std::vector<std::unique_ptr<PagePieces>> lists;
};

SpareLists &Spares()
{
    static SpareLists spares;
    return spares;
}

// Lists kept at most, and pieces a kept list may have room for (a list that
// grew beyond it gives its memory back).
constexpr size_t kSpareLists = 4;
constexpr size_t kSpareRoom = size_t(1) << 19;

double Capped(double v) { return std::isfinite(v) ? std::min(v, kFarWork) : kFarWork; }

} // namespace

std::unique_ptr<PagePieces> PagePieces::Borrow()
{
    SpareLists &s = Spares();
    QMutexLocker locker(&s.lock);
    if (s.lists.empty())
        return std::make_unique<PagePieces>();
    std::unique_ptr<PagePieces> pieces = std::move(s.lists.back());
    s.lists.pop_back();
    return pieces;
}

void PagePieces::Return(std::unique_ptr<PagePieces> pieces)
{
    if (!pieces || pieces->m_pieces.capacity() > kSpareRoom)
        return;
    pieces->clear();
    SpareLists &s = Spares();
    QMutexLocker locker(&s.lock);
    if (s.lists.size() < kSpareLists)
        s.lists.push_back(std::move(pieces));
}

void PagePieces::Line(float x1, float y1, float x2, float y2, int32_t colour, int width)
{
    Piece &p = m_pieces.emplace_back();
    p.kind = Kind::Line;
    p.colour = colour;
    p.width = width;
    p.v.f[0] = x1;
    p.v.f[1] = y1;
    p.v.f[2] = x2;
    p.v.f[3] = y2;
    // Half the pen, its round cap, and the anti-aliased edge beyond.
    const double margin = std::max(1, width) * 0.5 + 3;
    SetRows(p, std::min(double(y1), double(y2)) + 0.5 - margin,
            std::max(double(y1), double(y2)) + 0.5 + margin);
    m_work += Capped((std::fabs(double(x2) - x1) + std::fabs(double(y2) - y1) + 1) * std::max(1, width));
}

void PagePieces::Polygon(const std::vector<int32_t> &points, int32_t count, int32_t colour)
{
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(points.size() / 2));
    if (n < 3)
        return;
    Piece &p = m_pieces.emplace_back();
    p.kind = Kind::Polygon;
    p.colour = colour;
    p.v.i[0] = int32_t(m_points.size());
    p.v.i[1] = n;
    double top = 0, bottom = 0, left = 0, right = 0;
    for (int32_t i = 0; i < n; ++i) {
        const QPointF q(points[size_t(2 * i)] + 0.5, points[size_t(2 * i + 1)] + 0.5);
        m_points.push_back(q);
        if (i == 0 || q.y() < top)
            top = q.y();
        if (i == 0 || q.y() > bottom)
            bottom = q.y();
        if (i == 0 || q.x() < left)
            left = q.x();
        if (i == 0 || q.x() > right)
            right = q.x();
    }
    SetRows(p, top - 3, bottom + 3);
    m_work += Capped((right - left + 2) * (bottom - top + 2) / 2);
}

void PagePieces::Box(const QRect &r, int32_t colour)
{
    Piece &p = m_pieces.emplace_back();
    p.kind = Kind::Box;
    p.colour = colour;
    p.v.i[0] = r.left();
    p.v.i[1] = r.top();
    p.v.i[2] = r.right();
    p.v.i[3] = r.bottom();
    SetRows(p, r.top(), r.bottom());
    m_work += Capped(double(r.width()) * double(r.height()) / 8 + 1);
}

void PagePieces::clear()
{
    m_pieces.clear();
    m_points.clear();
    m_work = 0;
}

void PagePieces::SetRows(Piece &piece, double top, double bottom)
{
    if (top <= bottom) {
        piece.top = int32_t(std::clamp(std::floor(top), double(INT32_MIN), double(INT32_MAX)));
        piece.bottom = int32_t(std::clamp(std::ceil(bottom), double(INT32_MIN), double(INT32_MAX)));
    } else {
        piece.top = INT32_MIN;
        piece.bottom = INT32_MAX;
    }
}

void PagePieces::DrawSome(QPainter &p, const uint32_t *which, size_t n) const
{
    // The painter's state is set as each piece needs it and kept while the
    // next piece needs the same: the pen of the anti-aliased lines (round,
    // of the surface's width), no pen and a solid fill for the polygons,
    // no anti-aliasing for the boxes.
    bool smoothKnown = false;
    bool smooth = false;
    bool penSet = false;
    QRgb penColour = 0;
    int penWidth = 0;
    // Consecutive lines of one pen a pixel wide go to the painter together:
    // each is still drawn on its own (a pixel-wide pen draws line by line,
    // never joining them), minus the per-call set-up. Wider pens draw every
    // call as one shape, so their lines go one at a time.
    std::vector<QLineF> run;
    const QPointF half(0.5, 0.5);
    const auto flushRun = [&] {
        if (!run.empty()) {
            p.drawLines(run.data(), int(run.size()));
            run.clear();
        }
    };
    const auto setSmooth = [&](bool on) {
        if (!smoothKnown || smooth != on) {
            flushRun();
            p.setRenderHint(QPainter::Antialiasing, on);
            smooth = on;
            smoothKnown = true;
        }
    };
    for (size_t k = 0; k < n; ++k) {
        const Piece &piece = m_pieces[which ? which[k] : k];
        switch (piece.kind) {
        case Kind::Line: {
            setSmooth(true);
            const QColor colour = ColorFromBytes(piece.colour);
            if (!penSet || penColour != colour.rgba() || penWidth != piece.width) {
                flushRun();
                QPen pen(colour);
                pen.setWidthF(piece.width);
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                penSet = true;
                penColour = colour.rgba();
                penWidth = piece.width;
            }
            const QLineF line(QPointF(piece.v.f[0], piece.v.f[1]) + half,
                              QPointF(piece.v.f[2], piece.v.f[3]) + half);
            if (piece.width == 1) {
                run.push_back(line);
                if (run.size() >= kRunAtOnce)
                    flushRun();
            } else {
                p.drawLine(line);
            }
            break;
        }
        case Kind::Polygon: {
            flushRun();
            QPolygonF poly;
            const size_t first = size_t(piece.v.i[0]);
            const size_t count = size_t(piece.v.i[1]);
            poly.reserve(qsizetype(count));
            for (size_t i = 0; i < count; ++i)
                poly << m_points[first + i];
            setSmooth(true);
            p.setPen(Qt::NoPen);
            p.setBrush(ColorFromBytes(piece.colour));
            p.drawPolygon(poly, Qt::OddEvenFill);
            penSet = false;
            break;
        }
        case Kind::Box:
            setSmooth(false);
            p.fillRect(QRect(QPoint(piece.v.i[0], piece.v.i[1]), QPoint(piece.v.i[2], piece.v.i[3])),
                       OleColorToQColor(piece.colour));
            break;
        }
    }
    flushRun();
}

void PagePieces::Draw(QPainter &p) const { DrawSome(p, nullptr, m_pieces.size()); }

int PagePieces::UsefulBands(int height, int bands, int threads) const
{
    if (height < 1 || m_pieces.empty())
        return 1;
    threads = std::max(1, threads);
    // Each halving of the band count at least halves the repeats; stop at
    // the first count whose work shared among the threads is well below
    // the work of one painter.
    for (; bands >= 2; bands /= 2) {
        const int rowsPer = (height + bands - 1) / bands;
        double repeated = 0;
        for (const Piece &piece : m_pieces) {
            if (piece.bottom < 0 || piece.top > height - 1)
                continue;
            repeated += std::min(piece.bottom, height - 1) / rowsPer - std::max(piece.top, 0) / rowsPer + 1;
        }
        // Work per piece is taken alike here: what counts is how often the
        // pieces are drawn.
        const double perThread = repeated / double(std::min(threads, bands));
        if (perThread * 2 <= double(m_pieces.size()))
            return bands;
    }
    return 1;
}

bool PagePieces::DrawInBands(QImage &page, int bands, int threads, const PageClip *clip) const
{
    const QImage::Format format = page.format();
    if (page.isNull()
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied)
        || page.devicePixelRatio() != 1.0)
        return false;
    const int w = page.width();
    const int h = page.height();
    const int rowsPer = (h + std::clamp(bands, 1, h) - 1) / std::clamp(bands, 1, h);
    bands = (h + rowsPer - 1) / rowsPer;

    // The pieces of each band, in drawing order.
    std::vector<std::vector<uint32_t>> &lists = m_bands;
    if (lists.size() < size_t(bands))
        lists.resize(size_t(bands));
    for (std::vector<uint32_t> &list : lists)
        list.clear();
    for (uint32_t i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        if (piece.bottom < 0 || piece.top > h - 1)
            continue;  // wholly above or below the page
        const int first = std::max(piece.top, 0) / rowsPer;
        const int last = std::min(piece.bottom, h - 1) / rowsPer;
        for (int b = first; b <= last; ++b)
            lists[size_t(b)].push_back(i);
    }

    // The buffer the page's own painter draws into (taken here, so that
    // no thread touches the page's sharing).
    uchar *bits = const_cast<uchar *>(page.constBits());
    const qsizetype stride = page.bytesPerLine();
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            const std::vector<uint32_t> &list = lists[size_t(b)];
            const QRect band(0, b * rowsPer, w, rowsPer);
            if (list.empty() || (clip && !clip->Touches(band)))
                continue;
            QImage view(bits, w, h, stride, format);
            QPainter p(&view);
            if (clip)
                p.setClipRegion(clip->Region().intersected(band));
            else
                p.setClipRect(band);
            DrawSome(p, list.data(), list.size());
        }
    };
    // The window owners' band pool; without one the caller draws every band.
    const std::shared_ptr<BandPool> pool = BandPool::Live();
    if (pool)
        pool->Together(std::min(threads, bands) - 1, work);
    else
        work();
    return true;
}

} // namespace rf::render

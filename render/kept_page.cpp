// Drawing the page again only where it changed: what the last redraw drew
// from, and the region the next one draws again.
#include "render/kept_page.h"

#include "graphics/shadow_creator.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/shadows.h"
#include "render/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rf::render {

namespace {

// Reaching everywhere: values that are no usable numbers, or that lie far
// beyond any page.
constexpr int kFar = 1 << 28;
const QRect kEverywhere(QPoint(-kFar, -kFar), QPoint(kFar, kFar));

// Whether two rectangles share a pixel, as QRect::intersects tells, here
// where the plan asks it of every box at every redraw.
inline bool Overlap(const QRect &a, const QRect &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The device pixels between two corners in twips, with `margin` pixels to
// spare around them.
QRect Pixels(double x1, double y1, double x2, double y2, double margin)
{
    const double left = std::floor(std::min(x1, x2) / kTwipsPerPixel - margin);
    const double right = std::ceil(std::max(x1, x2) / kTwipsPerPixel + margin);
    const double top = std::floor(std::min(y1, y2) / kTwipsPerPixel - margin);
    const double bottom = std::ceil(std::max(y1, y2) / kTwipsPerPixel + margin);
    if (!(left > -kFar && right < kFar && top > -kFar && bottom < kFar))
        return kEverywhere;
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// The smallest and largest of values seen.
struct Span
{
    double lo = INFINITY, hi = -INFINITY;
    void Add(double v)
    {
        // A value that is no number makes the span reach everywhere.
        if (std::isnan(v)) {
            lo = -INFINITY;
            hi = INFINITY;
            return;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

QRect Pixels(const Span &x, const Span &y, double margin)
{
    return Pixels(x.lo, y.lo, x.hi, y.hi, margin);
}

// The reach of the alpha shadow of box b: the shadow picture lies at the
// box's top left pixel and holds the box's pixels, the offset and twice the
// blur (cDIBShadowCreator).
QRect AlphaShadowReach(const Document &doc, const BoxData &b)
{
    const double pw = std::nearbyint(double(b.Width) / kTwipsPerPixel);
    const double ph = std::nearbyint(double(b.Height) / kTwipsPerPixel);
    if (!(pw >= 1 && ph >= 1))
        return QRect();
    const double ox = std::min<double>(std::abs(double(doc.ASHOffsetX)), kMaxShadowOffset);
    const double oy = std::min<double>(std::abs(double(doc.ASHOffsetY)), kMaxShadowOffset);
    const double blur = std::clamp<double>(double(doc.ASHBlur), 0, cDIBShadowCreator::kMaxMatrixSize);
    const double x = std::nearbyint(double(b.Left) / kTwipsPerPixel);
    const double y = std::nearbyint(double(b.Top) / kTwipsPerPixel);
    return Pixels(x * kTwipsPerPixel, y * kTwipsPerPixel, (x + pw + ox + 2 * blur + 2) * kTwipsPerPixel,
                  (y + ph + oy + 2 * blur + 2) * kTwipsPerPixel, 2);
}

// The stepped shadow's rectangles run from the box moved by ShDesX, ShDesY
// to the box moved ShProf further (their bottom moved by ShDesX, as they
// are drawn).
QRect SteppedShadowReach(const Document &doc, const BoxData &b)
{
    const double prof = std::min(double(doc.ShProf), kMaxShProf);
    if (!(prof >= 0))
        return QRect();
    const double L = b.Left, T = b.Top, W = b.Width, H = b.Height, dx = doc.ShDesX, dy = doc.ShDesY;
    Span x, y;
    for (double d : {0.0, prof}) {
        x.Add(L + dx + d);
        x.Add(L + W + dx + d);
        y.Add(T + dy + d);
        y.Add(T + H + dx + d);
    }
    return Pixels(x, y, 2);
}

// The drop shadow's nine rectangles, each row within its rectangle's sides
// moved in or out by the bevel ShDesX.
QRect DropShadowReach(const Document &doc, const BoxData &b)
{
    const double c = std::abs(double(doc.ShDesX));
    Span x, y;
    for (int i = 0; i <= 120; i += 15) {
        const double l = double(b.Left) + doc.ShDesY + i / 2.0;
        const double t = double(b.Top) + doc.ShDesY + i / 2.0;
        const double w = double(b.Width) - i;
        const double h = double(b.Height) - i;
        if (std::isnan(h) || std::isnan(w)) {
            x.Add(NAN);
            continue;
        }
        if (h < 0)
            continue;
        x.Add(l - c);
        x.Add(l + c);
        x.Add(l + w - c);
        x.Add(l + w + c);
        y.Add(t);
        y.Add(t + h);
    }
    if (x.lo > x.hi || y.lo > y.hi)
        return QRect();
    return Pixels(x, y, 2);
}

// Which link style TipoLinea names, -1 for none.
int LineStyle(double tipo)
{
    if (!(tipo >= 0 && tipo <= 8) || tipo != std::floor(tipo))
        return -1;
    return int(tipo);
}

// The items of an old and a new list that stand for each other (equal, in
// the same order, as many as found): the ones left over changed. Equal runs
// at both ends are matched first; between them, lists of the same length
// are matched item by item, others by the fewest insertions and removals
// when there are few of them (kMaxEdits), else not at all.
template <typename Eq>
void Match(size_t n, size_t m, Eq &&eq, std::vector<uint8_t> &oldMatched, std::vector<uint8_t> &newMatched)
{
    oldMatched.assign(n, 0);
    newMatched.assign(m, 0);
    size_t p = 0;
    while (p < n && p < m && eq(p, p)) {
        oldMatched[p] = newMatched[p] = 1;
        ++p;
    }
    size_t s = 0;
    while (s < n - p && s < m - p && eq(n - 1 - s, m - 1 - s)) {
        oldMatched[n - 1 - s] = newMatched[m - 1 - s] = 1;
        ++s;
    }
    const int64_t N = int64_t(n - p - s), M = int64_t(m - p - s);
    if (N == 0 || M == 0)
        return;
    if (N == M) {
        for (int64_t i = 0; i < N; ++i) {
            if (eq(p + size_t(i), p + size_t(i)))
                oldMatched[p + size_t(i)] = newMatched[p + size_t(i)] = 1;
        }
        return;
    }
    // The shortest edit script (Myers), kept per step to trace it back.
    constexpr int64_t kMaxEdits = 64;
    const int64_t maxD = std::min<int64_t>(kMaxEdits, N + M);
    const auto at = [&](std::vector<int64_t> &v, int64_t k) -> int64_t & { return v[size_t(k + maxD + 1)]; };
    std::vector<std::vector<int64_t>> trace;
    std::vector<int64_t> v(size_t(2 * maxD + 3), 0);
    int64_t found = -1;
    for (int64_t d = 0; d <= maxD && found < 0; ++d) {
        for (int64_t k = -d; k <= d; k += 2) {
            int64_t x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
            int64_t y = x - k;
            while (x < N && y < M && eq(p + size_t(x), p + size_t(y))) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x >= N && y >= M) {
                found = d;
                break;
            }
        }
        trace.push_back(v);
    }
    if (found < 0)
        return;
    const auto match = [&](int64_t i, int64_t j) {
        oldMatched[p + size_t(i)] = 1;
        newMatched[p + size_t(j)] = 1;
    };
    // Back from the end: each step's diagonal run is matched, its one
    // insertion or removal is not.
    int64_t x = N, y = M;
    for (int64_t d = found; d > 0; --d) {
        std::vector<int64_t> &before = trace[size_t(d - 1)];
        const int64_t k = x - y;
        const bool down = k == -d || (k != d && at(before, k - 1) < at(before, k + 1));
        const int64_t prevK = down ? k + 1 : k - 1;
        const int64_t prevX = at(before, prevK);
        const int64_t prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            match(x - 1, y - 1);
            --x;
            --y;
        }
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) {
        match(x - 1, y - 1);
        --x;
        --y;
    }
}

} // namespace

namespace {

// Box b's shape, picture and face cover its pixels (a pixel more where an
// outline is smoothed); its border reaches `border` twips beyond.
QRect TurnReach(const BoxData &b, double border)
{
    return Pixels(double(b.Left) - border, double(b.Top) - border, double(b.Left) + b.Width + border,
                  double(b.Top) + b.Height + border, 2);
}

} // namespace

QRect KeptPage::BoxFace(const BoxData &b)
{
    return Pixels(b.Left, b.Top, double(b.Left) + b.Width, double(b.Top) + b.Height, 1);
}

QRect KeptPage::BoxTurnReach(const Document &doc, int i)
{
    return TurnReach(doc.Box(i), BorderReach(doc, i));
}

QRect KeptPage::BoxReach(const Document &doc, int i, bool imgTransparent)
{
    return BoxReach(doc, i, imgTransparent, BoxTurnReach(doc, i));
}

QRect KeptPage::BoxReach(const Document &doc, int i, bool imgTransparent, const QRect &turn)
{
    const BoxData &b = doc.Box(i);
    QRect r = turn;
    if (!doc.DoSh)
        return r;
    const double kind = doc.TipoSombra;
    if (kind == 2) {
        if (!b.TRANSPARENT)
            r |= AlphaShadowReach(doc, b);
    } else if (kind == 0 || kind == 1) {
        if (b.TRANSPARENT || (imgTransparent && IsTransEx(doc, i)))
            return r;
        r |= kind == 0 ? SteppedShadowReach(doc, b) : DropShadowReach(doc, b);
    }
    return r;
}

QRect KeptPage::LinkReach(const Document &doc, const Document::LinkPair &link)
{
    if (!doc.IsValidIndex(link.parent) || !doc.IsValidIndex(link.child))
        return QRect();
    const int style = LineStyle(doc.TipoLinea);
    if (style < 0)
        return QRect();
    const BoxData &p = doc.Box(link.parent);
    const BoxData &c = doc.Box(link.child);
    // Every style runs between the two boxes' centres, edges and the lines
    // under them; some reach further: the organic styles by Ancho2Linea
    // around the parent's centre, the connectors 45 twips under the boxes,
    // the elbow by its bar's width, an arrowhead by its height beyond the
    // child grown by the border.
    Span x, y;
    x.Add(p.Left);
    x.Add(double(p.Left) + p.Width);
    x.Add(c.Left);
    x.Add(double(c.Left) + c.Width);
    y.Add(p.Top);
    y.Add(double(p.Top) + p.Height);
    y.Add(c.Top);
    y.Add(double(c.Top) + c.Height);
    double more = 15;
    if (style == 2 || style == 3)
        more += std::abs(double(doc.Ancho2Linea));
    else if (style == 5 || style == 6)
        more += 45;
    else if (style == 7)
        more += std::abs(std::floor((double(p.Height) + p.Width) / 2 * double(doc.PAnchura) / 100)) + 15;
    if (doc.Flechas && (style == 0 || style == 1))
        more = std::max(more, std::abs(double(doc.AlturaFlechas)) + std::abs(double(GetBorderW(doc))) + 30);
    if (std::isnan(more))
        return kEverywhere;
    const double pen = std::clamp(std::abs(std::nearbyint(double(doc.GrosorLinea))), 1.0, 32767.0);
    return Pixels(x.lo - more, y.lo - more, x.hi + more, y.hi + more, pen / 2 + 3);
}

namespace {

// Whether "imgtransparent" says 1.
bool ImgTransparentOn(const PageDrawState &state)
{
    bool ok = false;
    const double d = state.imgTransparent.trimmed().toDouble(&ok);
    return ok && d == 1;
}

// A box's face copies nothing of the page: a plain opaque rectangle (one
// whose fill is still see-through, made opaque at its turn, is counted as
// copying it).
bool FaceOfFillAlone(const KeptPage::BoxKey &k)
{
    return !k.transparent && k.backStyle != 0 && k.shape <= 0 && !k.usePicture;
}

// The most pieces a region drawn again piece by piece has: more is drawn
// whole.
constexpr size_t kMaxRects = 2048;

} // namespace

bool KeptPage::PrepareBoxes(const Document &doc, const PageDrawState &state, bool sameSettings)
{
    // A box whose record has not changed since the last redraw
    // (Document::BoxChange), under the same settings, is what it was then:
    // its key and reaches are taken over, the rest worked out.
    const int n = doc.Count();
    const bool borders = doc.dibujarborde;
    const bool imgTransparent = ImgTransparentOn(state);
    // No box's LetUpdate changed but with its record's change number: a box
    // whose number is the same is not looked at.
    const bool sameLetUpdate = m_letUpdateChange != 0 && m_letUpdateChange == doc.LetUpdateChange();
    m_nextLetUpdateChange = doc.LetUpdateChange();
    // The lists prepared last hold what was drawn before the last redraw:
    // the items that redraw took over are those it drew.
    const bool older =
        m_nextIsOlder && sameSettings && m_reused.size() == size_t(n) && m_nextBoxes.size() == size_t(n);
    m_nextIsOlder = false;
    m_olderReused.swap(m_reused);
    m_olderReusedLinks.swap(m_reusedLinks);
    m_nextBoxes.resize(size_t(n));
    m_nextChanges.resize(size_t(n));
    std::vector<uint8_t> &kept = m_reused;
    kept.assign(size_t(n), 0);
    PictureCopies &copies = KeptPictureCopies();
    for (int i = 0; i < n; ++i) {
        const BoxData &b = doc.Box(i);
        BoxItem &item = m_nextBoxes[size_t(i)];
        const quint64 change = doc.BoxChange(i);
        m_nextChanges[size_t(i)] = change;
        if (sameSettings && size_t(i) < m_boxes.size() && m_changes[size_t(i)] == change && change != 0
            && (sameLetUpdate || m_boxes[size_t(i)].key.letUpdate == b.LetUpdate)) {
            if (!older || !m_olderReused[size_t(i)])
                item = m_boxes[size_t(i)];
            item.complete = true;
            kept[size_t(i)] = 1;
            continue;
        }
        BoxKey &k = item.key;
        k.left = b.Left;
        k.top = b.Top;
        k.width = b.Width;
        k.height = b.Height;
        k.back = b.BackColor;
        k.shape = b.Shape;
        k.backStyle = b.BackStyle;
        k.transparent = b.TRANSPARENT;
        k.usePicture = b.UsePicture;
        k.letUpdate = b.LetUpdate;
        k.transEx = b.TRANSPARENT || (!b.PictureName.isEmpty() && IsTransEx(doc, i));
        k.picture = b.UsePicture ? copies.Identify(b.PicArray) : PictureId{};
        item.turn = TurnReach(b, borders ? BorderReach(doc, i) : 0.0);
        item.face = BoxFace(b);
        item.reach = BoxReach(doc, i, imgTransparent, item.turn);
        item.complete = true;
    }
    return older;
}

void KeptPage::PrepareLinks(const Document &doc, bool sameSettings, bool older)
{
    const std::vector<Document::LinkPair> &links = doc.Links();
    const std::vector<uint8_t> &kept = m_reused;
    // A link between two boxes taken over, at the same place in the list,
    // is taken over too.
    const std::vector<Document::LinkPair> &before = m_linkPairs;
    const bool sameLinks = sameSettings && before.size() == m_links.size();
    const bool olderLinks =
        older && m_olderReusedLinks.size() == links.size() && m_nextLinks.size() == links.size();
    m_nextLinks.resize(links.size());
    std::vector<uint8_t> &keptLinks = m_reusedLinks;
    keptLinks.assign(links.size(), 0);
    for (size_t j = 0; j < links.size(); ++j) {
        LinkItem &item = m_nextLinks[j];
        const Document::LinkPair &l = links[j];
        if (sameLinks && j < before.size() && before[j].parent == l.parent && before[j].child == l.child
            && doc.IsValidIndex(l.parent) && doc.IsValidIndex(l.child) && kept[size_t(l.parent)]
            && kept[size_t(l.child)]) {
            if (!olderLinks || !m_olderReusedLinks[j])
                item = m_links[j];
            keptLinks[j] = 1;
            continue;
        }
        item.key = LinkKey{};
        item.key.valid = doc.IsValidIndex(l.parent) && doc.IsValidIndex(l.child);
        if (item.key.valid) {
            const auto end = [](const BoxData &b) {
                return End{b.Left, b.Top, b.Width, b.Height, b.BackColor, b.Shape};
            };
            item.key.parent = end(doc.Box(l.parent));
            item.key.child = end(doc.Box(l.child));
        }
        item.reach = LinkReach(doc, l);
    }
    m_nextLinkPairs = links;
}

std::vector<QRect> KeptPage::ChangedReaches(const std::vector<int> &facesWaiting)
{
    const std::vector<uint8_t> &kept = m_reused;
    const std::vector<uint8_t> &keptLinks = m_reusedLinks;
    std::vector<QRect> rects = m_written;
    std::vector<uint8_t> oldMatched, newMatched;
    Match(
        m_boxes.size(), m_nextBoxes.size(),
        [&](size_t a, size_t b) {
            // A box taken over is its old self.
            return m_boxes[a].complete && ((a == b && kept[b]) || m_boxes[a].key == m_nextBoxes[b].key);
        },
        oldMatched, newMatched);
    for (size_t a = 0; a < m_boxes.size(); ++a)
        if (!oldMatched[a])
            rects.push_back(m_boxes[a].reach);
    for (size_t b = 0; b < m_nextBoxes.size(); ++b)
        if (!newMatched[b])
            rects.push_back(m_nextBoxes[b].reach);
    Match(
        m_links.size(), m_nextLinks.size(),
        [&](size_t a, size_t b) { return (a == b && keptLinks[b]) || m_links[a].key == m_nextLinks[b].key; },
        oldMatched, newMatched);
    for (size_t a = 0; a < m_links.size(); ++a)
        if (!oldMatched[a])
            rects.push_back(m_links[a].reach);
    for (size_t b = 0; b < m_nextLinks.size(); ++b)
        if (!newMatched[b])
            rects.push_back(m_nextLinks[b].reach);
    // Faces waiting for a turn of their own. One that lies wholly within
    // the part left to draw takes its turn when a redraw first draws part
    // of it (its face taken in whole): after an edit of every box most
    // faces out of sight wait, and as many pieces would have the whole page
    // drawn again.
    for (int i : facesWaiting)
        if (i >= 0 && size_t(i) < m_nextBoxes.size()) {
            const QRect &face = m_nextBoxes[size_t(i)].face;
            if (!WithinOwed(face))
                rects.push_back(face);
        }
    return rects;
}

namespace {

// The region of `rects` on `page`; false when they are too many or cover
// too much of it to be drawn piece by piece.
bool RegionOf(const std::vector<QRect> &rects, const QRect &page, QRegion &region)
{
    if (rects.size() > kMaxRects)
        return false;
    const double pageArea = double(page.width()) * page.height();
    double sum = 0;
    for (const QRect &r : rects) {
        const QRect on = r.intersected(page);
        if (on.isEmpty())
            continue;
        sum += double(on.width()) * on.height();
        if (sum > KeptPage::kWholeShare * 4 * pageArea)
            return false;
        region += on;
    }
    return true;
}

} // namespace

bool KeptPage::TakeInFaces(const Items &items, const QRect &page, QRegion &region,
                           std::vector<uint8_t> &turns) const
{
    const std::vector<BoxItem> &boxes = items.boxes;
    turns.assign(boxes.size(), 0);
    if (region.isEmpty())
        return true;
    // A box takes its turn where what changed reaches its face, the face
    // taken in whole unless it copies nothing of the page. Looked at
    // against what changed alone: a face the grown region reaches only
    // where nothing changed holds what its turn would give it there, and
    // is kept as it is.
    const QRegion changed = region;
    const QRect changedBounds = changed.boundingRect();
    std::vector<QRect> taken;
    const auto look = [&](size_t i) {
        const BoxItem &item = boxes[i];
        // The region lies on the page: a face away from its bounds is away
        // from it (most faces, looked at first).
        if (!Overlap(changedBounds, item.face))
            return;
        const QRect t = item.face.intersected(page);
        if (t.isEmpty() || !changed.intersects(t))
            return;
        turns[i] = 1;
        if (!FaceOfFillAlone(item.key))
            taken.push_back(t);
    };
    std::vector<int> near;
    if (items.cells) {
        // A face lies within its box's reach: the boxes whose reach meets
        // the bounds are all there is to look at.
        items.cells->BoxesMeeting(changedBounds, near);
        for (int i : near)
            look(size_t(i));
    } else {
        for (size_t i = 0; i < boxes.size(); ++i)
            look(i);
    }
    for (const QRect &t : taken)
        region += t;
    // A picture box whose face the region reaches draws its picture at its
    // turn: it takes it, its face taken in too, until no such box is left.
    for (int pass = 0;; ++pass) {
        if (pass > 32 || region.rectCount() > int(kMaxRects))
            return false;
        bool grew = false;
        const QRect bounds = region.boundingRect();
        const auto picture = [&](size_t i) {
            const BoxItem &item = boxes[i];
            if (turns[i] || !item.key.usePicture || !Overlap(bounds, item.face))
                return;
            const QRect t = item.face.intersected(page);
            if (t.isEmpty() || !region.intersects(t))
                return;
            turns[i] = 1;
            region += t;
            grew = true;
        };
        if (items.pictures) {
            for (int i : *items.pictures)
                picture(size_t(i));
        } else {
            for (size_t i = 0; i < boxes.size(); ++i)
                picture(i);
        }
        if (!grew)
            return true;
    }
}

KeptPage::Plan KeptPage::PlanWithin(const Items &items, const QRegion &region, const std::vector<uint8_t> &turns)
{
    Plan plan;
    plan.whole = false;
    const std::vector<BoxItem> &boxes = items.boxes;
    const std::vector<LinkItem> &links = items.links;
    const size_t n = boxes.size();
    constexpr uint8_t kAllOutside = RedrawClip::kDrawOutside | RedrawClip::kTurnOutside | RedrawClip::kShapeOutside;
    if (!region.isEmpty()) {
        const QRect bounds = region.boundingRect();
        const auto outside = [&](const QRect &r) {
            return !Overlap(bounds, r) || !region.intersects(r);
        };
        const auto flags = [&](size_t i) {
            const BoxItem &item = boxes[i];
            uint8_t f = 0;
            if (outside(item.reach))
                f |= RedrawClip::kDrawOutside;
            if (!turns[i])
                f |= RedrawClip::kTurnOutside;
            if (outside(item.turn))
                f |= RedrawClip::kShapeOutside;
            plan.boxes[i] = f;
        };
        if (items.cells) {
            // Whatever reaches no cell the region meets lies outside it (and
            // takes no turn: its face lies within its reach).
            plan.boxes.assign(n, kAllOutside);
            plan.links.assign(links.size(), 1);
            plan.near = true;
            items.cells->BoxesMeeting(bounds, plan.nearBoxes);
            std::sort(plan.nearBoxes.begin(), plan.nearBoxes.end());
            for (int i : plan.nearBoxes)
                flags(size_t(i));
            items.cells->LinksMeeting(bounds, plan.nearLinks);
            std::sort(plan.nearLinks.begin(), plan.nearLinks.end());
            for (int j : plan.nearLinks)
                plan.links[size_t(j)] = outside(links[size_t(j)].reach) ? 1 : 0;
        } else {
            plan.boxes.assign(n, 0);
            plan.links.assign(links.size(), 0);
            for (size_t i = 0; i < n; ++i)
                flags(i);
            for (size_t j = 0; j < links.size(); ++j)
                plan.links[j] = outside(links[j].reach) ? 1 : 0;
        }
    } else {
        plan.boxes.assign(n, kAllOutside);
        plan.links.assign(links.size(), 1);
    }
    plan.region = region;
    m_lastInPart = true;
    m_lastRegion = region;
    return plan;
}

namespace {

double Area(const QRegion &region)
{
    double area = 0;
    for (const QRect &r : region)
        area += double(r.width()) * r.height();
    return area;
}

} // namespace

KeptPage::Plan KeptPage::PlanRegion(const Items &items, const QRect &page, QRegion region, const QRect &first)
{
    std::vector<uint8_t> turns;
    const QRect now = first.intersected(page);
    if (!now.isEmpty() && Area(region) > kOwedShare * double(now.width()) * now.height()) {
        // What is to be drawn within `first` is drawn now, the faces it
        // reaches taken in whole; the rest is owed. A face that only the
        // grown region reaches took no turn: where it lies over the owed
        // part, it takes its turn when that part is drawn.
        QRegion within = region.intersected(now);
        QRegion owed = region.subtracted(QRegion(now));
        if (TakeInFaces(items, page, within, turns)) {
            // Owed in a few pieces: drawing more again later is harmless.
            if (owed.rectCount() > int(kMaxRects))
                owed = QRegion(owed.boundingRect()).subtracted(QRegion(now));
            m_nextOwed = std::move(owed);
            return PlanWithin(items, within, turns);
        }
    }
    m_nextOwed = QRegion();
    // Taking in the faces only adds to the region: one too large already
    // is drawn whole, without looking at every face it meets.
    const double wholeArea = kWholeShare * double(page.width()) * page.height();
    if (Area(region) > wholeArea)
        return Plan{};
    if (!TakeInFaces(items, page, region, turns))
        return Plan{};
    if (Area(region) > wholeArea)
        return Plan{};
    return PlanWithin(items, region, turns);
}

KeptPage::Plan KeptPage::Prepare(const Document &doc, const PageDrawState &state, qint64 pageKey,
                                 const std::vector<int> &facesWaiting, const QRect &first)
{
    m_lastInPart = false;
    m_lastRegion = QRegion();

    // What this redraw draws from, kept once it is over. A page of another
    // size drawn alike at any size is drawn from the same.
    bool sameState = m_state == state;
    if (!sameState && m_state.anySize && state.anySize && m_state.pageSize != state.pageSize) {
        PageDrawState sized = m_state;
        sized.pageSize = state.pageSize;
        sameState = sized == state;
    }
    const bool usable = m_valid && m_pageKey == pageKey && sameState && state.dotsAsDrawn;
    const QRect page(QPoint(0, 0), state.pageSize);
    m_nextState = state;
    m_nextRevision = doc.Revision();
    m_prepared = true;
    // A whole plan leaves nothing owed.
    m_nextOwed = QRegion();
    // The document is the one the record was drawn from, as it was: its
    // items hold, and what may need drawing is found near what is owed.
    m_unchanged = usable && m_revision != 0 && m_revision == m_nextRevision && m_boxes.size() == size_t(doc.Count())
                  && m_changes.size() == m_boxes.size() && m_links.size() == doc.Links().size();
    if (m_unchanged) {
        m_valid = false;
        return PrepareUnchanged(page, facesWaiting, first);
    }

    const bool sameSettings = sameState && m_changes.size() == m_boxes.size();
    const bool older = PrepareBoxes(doc, state, sameSettings);
    PrepareLinks(doc, sameSettings, older);
    const Items items{m_nextBoxes, m_nextLinks};

    // A page drawn to be read (an export's or a print's flattening) is
    // drawn back for the window as an edit of every box is: the part in
    // sight first. The record was kept, and so is the next one: the rest
    // is drawn by plans that take it over.
    const bool drawnToBeRead = m_state.forPrint || m_state.sinCuadricula || m_state.sinFondo;
    const bool anew = !usable && m_valid && drawnToBeRead && !first.isEmpty();
    m_valid = false;
    if (anew) {
        Plan plan = PlanRegion(items, page, QRegion(page), first);
        plan.anew = !plan.whole;
        TurnsOffThePage(m_nextBoxes, plan, facesWaiting, page);
        return plan;
    }
    if (!usable)
        return Plan{};

    QRegion region;
    if (RegionOf(ChangedReaches(facesWaiting), page, region)) {
        // What is owed is drawn as what changed.
        region += m_owed.intersected(page);
    } else {
        // Changed all over: the whole page, drawn at once unless a part of
        // it is drawn first.
        if (first.isEmpty())
            return Plan{};
        region = QRegion(page);
    }
    Plan plan = PlanRegion(items, page, std::move(region), first);
    TurnsOffThePage(m_nextBoxes, plan, facesWaiting, page);
    return plan;
}

KeptPage::Plan KeptPage::PrepareUnchanged(const QRect &page, const std::vector<int> &facesWaiting,
                                          const QRect &first)
{
    // The page's cells pay off over the bands that draw what is owed; a
    // redraw with nothing owed (one after an edit, giving waiting faces
    // their turn) looks at the full lists rather than build them anew.
    const bool byCells = !m_owed.isEmpty();
    if (byCells && !m_cells.Built())
        m_cells.Build(page.size(), m_boxes, m_links);
    // What a plan of the full lists would find changed: what was drawn on
    // since, the picture boxes not drawn from what is kept (which match
    // nothing), and the faces waiting for a turn of their own.
    std::vector<QRect> rects = m_written;
    for (int i : m_incomplete)
        rects.push_back(m_boxes[size_t(i)].reach);
    for (int i : facesWaiting)
        if (i >= 0 && size_t(i) < m_boxes.size() && !WithinOwed(m_boxes[size_t(i)].face))
            rects.push_back(m_boxes[size_t(i)].face);
    QRegion region;
    if (RegionOf(rects, page, region)) {
        region += m_owed.intersected(page);
    } else {
        if (first.isEmpty())
            return Plan{};
        region = QRegion(page);
    }
    const Items items{m_boxes, m_links, byCells ? &m_cells : nullptr, &m_pictureBoxes};
    Plan plan = PlanRegion(items, page, std::move(region), first);
    TurnsOffThePage(m_boxes, plan, facesWaiting, page);
    return plan;
}

std::function<bool(int)> KeptPage::FaceOwedTest(const Document &doc) const
{
    if (!m_valid || m_owed.isEmpty() || m_revision == 0 || m_revision != doc.Revision()
        || m_boxes.size() != size_t(doc.Count()))
        return {};
    return [this](int i) { return i >= 0 && size_t(i) < m_boxes.size() && WithinOwed(m_boxes[size_t(i)].face); };
}

bool KeptPage::WithinOwed(const QRect &face) const
{
    if (face.isEmpty())
        return false;
    // The pieces of a region lie in bands of rows, top to bottom, each
    // band's pieces sharing their rows and neither touching nor
    // overlapping. The face lies within the region when, from its top row
    // down to its bottom one, band after band without a gap, one piece of
    // each band holds its columns.
    const QRect *b = m_owed.begin();
    const QRect *e = m_owed.end();
    const QRect *it = std::upper_bound(b, e, face.top(), [](int y, const QRect &r) { return y < r.top(); });
    if (it == b)
        return false;
    // The start of the band of the last piece starting at or above the top.
    const int bandTop = (it - 1)->top();
    while (it != b && (it - 1)->top() == bandTop)
        --it;
    int y = face.top();
    while (y <= face.bottom()) {
        if (it == e || it->top() > y)
            return false;
        const int top = it->top(), bottom = it->bottom();
        if (bottom < y)
            return false;
        bool held = false;
        for (; it != e && it->top() == top; ++it)
            held = held || (it->left() <= face.left() && it->right() >= face.right());
        if (!held)
            return false;
        y = bottom + 1;
    }
    return true;
}

void KeptPage::TurnsOffThePage(const std::vector<BoxItem> &boxes, Plan &plan, const std::vector<int> &facesWaiting,
                               const QRect &page) const
{
    // A face waiting for its turn that lies wholly off the page is reached
    // by no region of it, yet holds what it was drawn with before (a box
    // deleted before it gave it its record while the boxes did not
    // repaint): it takes its turn, which draws nothing on the page.
    if (plan.whole)
        return;
    bool added = false;
    for (int i : facesWaiting)
        if (i >= 0 && size_t(i) < boxes.size() && size_t(i) < plan.boxes.size() && !boxes[size_t(i)].face.isEmpty()
            && !Overlap(boxes[size_t(i)].face, page)) {
            plan.boxes[size_t(i)] &= uint8_t(~RedrawClip::kTurnOutside);
            if (plan.near) {
                plan.nearBoxes.push_back(i);
                added = true;
            }
        }
    if (added) {
        std::sort(plan.nearBoxes.begin(), plan.nearBoxes.end());
        plan.nearBoxes.erase(std::unique(plan.nearBoxes.begin(), plan.nearBoxes.end()), plan.nearBoxes.end());
    }
}

void KeptPage::Drawn(qint64 pageKey, const std::function<bool(int)> &complete, quint64 revision)
{
    if (!m_prepared) {
        Forget();
        return;
    }
    m_prepared = false;
    m_state = m_nextState;
    if (!m_unchanged) {
        m_boxes.swap(m_nextBoxes);
        m_changes.swap(m_nextChanges);
        m_links.swap(m_nextLinks);
        m_linkPairs.swap(m_nextLinkPairs);
        m_letUpdateChange = m_nextLetUpdateChange;
        m_nextIsOlder = true;
        m_cells.Clear();
        m_pictureBoxes.clear();
        for (size_t i = 0; i < m_boxes.size(); ++i)
            if (m_boxes[i].key.usePicture)
                m_pictureBoxes.push_back(int(i));
    }
    m_unchanged = false;
    m_owed = std::move(m_nextOwed);
    m_nextOwed = QRegion();
    m_incomplete.clear();
    for (int i : m_pictureBoxes) {
        BoxItem &item = m_boxes[size_t(i)];
        item.complete = complete(i);
        if (!item.complete)
            m_incomplete.push_back(i);
    }
    m_pageKey = pageKey;
    m_written.clear();
    // Drawn from the document as it was planned: nothing changed it
    // meanwhile (a stage setting a box's value changes it).
    m_revision = revision != 0 && revision == m_nextRevision ? revision : 0;
    m_valid = Bytes() <= kMaxBytes;
}

void KeptPage::Forget()
{
    // What is owed stays owed: the next redraw draws the whole page.
    m_nextOwed = QRegion();
    m_valid = false;
    m_prepared = false;
    m_lastInPart = false;
    m_lastRegion = QRegion();
    m_written.clear();
    m_written.shrink_to_fit();
    for (auto *v : {&m_boxes, &m_nextBoxes}) {
        v->clear();
        v->shrink_to_fit();
    }
    for (auto *v : {&m_links, &m_nextLinks}) {
        v->clear();
        v->shrink_to_fit();
    }
    for (auto *v : {&m_changes, &m_nextChanges}) {
        v->clear();
        v->shrink_to_fit();
    }
    for (auto *v : {&m_linkPairs, &m_nextLinkPairs}) {
        v->clear();
        v->shrink_to_fit();
    }
    for (auto *v : {&m_reused, &m_reusedLinks, &m_olderReused, &m_olderReusedLinks}) {
        v->clear();
        v->shrink_to_fit();
    }
    m_nextIsOlder = false;
    m_letUpdateChange = m_nextLetUpdateChange = 0;
    m_pictures.Clear();
    m_edges.Forget();
    m_revision = m_nextRevision = 0;
    m_unchanged = false;
    m_cells.Clear();
    for (auto *v : {&m_pictureBoxes, &m_incomplete}) {
        v->clear();
        v->shrink_to_fit();
    }
}

void KeptPage::TextPaintedOver(const PageDrawState &now)
{
    m_state.fontSize = now.fontSize;
    m_state.fontName = now.fontName;
    m_state.fontBold = now.fontBold;
    m_state.fontItalic = now.fontItalic;
    m_state.fontUnderline = now.fontUnderline;
    m_state.fontStrikethru = now.fontStrikethru;
    m_state.fontTransparent = now.fontTransparent;
    m_state.foreColor = now.foreColor;
}

void KeptPage::PageResized(qint64 keyBefore, qint64 keyAfter, const QSize &before, const QSize &after)
{
    if (!m_valid || keyBefore != m_pageKey)
        return;
    m_pageKey = keyAfter;
    if (after.width() > before.width())
        m_written.push_back(QRect(before.width(), 0, after.width() - before.width(), after.height()));
    if (after.height() > before.height())
        m_written.push_back(QRect(0, before.height(), after.width(), after.height() - before.height()));
}

void KeptPage::PageWritten(qint64 keyBefore, qint64 keyAfter, const QRect &r)
{
    if (!m_valid || keyBefore != m_pageKey)
        return;
    m_pageKey = keyAfter;
    m_written.push_back(r);
    // Written on all over: the next redraw draws all of it.
    if (m_written.size() > 1024)
        m_valid = false;
}

qint64 KeptPage::Bytes() const
{
    return qint64(sizeof(BoxItem)) * qint64(m_boxes.capacity() + m_nextBoxes.capacity())
           + qint64(sizeof(LinkItem)) * qint64(m_links.capacity() + m_nextLinks.capacity())
           + qint64(sizeof(quint64)) * qint64(m_changes.capacity() + m_nextChanges.capacity())
           + qint64(sizeof(Document::LinkPair)) * qint64(m_linkPairs.capacity() + m_nextLinkPairs.capacity())
           + qint64(m_reused.capacity() + m_reusedLinks.capacity() + m_olderReused.capacity()
                    + m_olderReusedLinks.capacity())
           + qint64(sizeof(QRect)) * qint64(m_written.capacity())
           + m_pictures.Bytes() + m_edges.Bytes() + m_cells.Bytes()
           + qint64(sizeof(int)) * qint64(m_pictureBoxes.capacity() + m_incomplete.capacity());
}

// ---- the record's items by page cells ----

namespace {

// The cell of pixel `v` in cells of `side` pixels, within 0 .. count - 1.
int CellOf(int v, int side, int count)
{
    const int q = v >= 0 ? v / side : -((-v + side - 1) / side);
    return std::clamp(q, 0, count - 1);
}

} // namespace

void KeptPage::Cells::Build(QSize page, const std::vector<BoxItem> &boxes, const std::vector<LinkItem> &links)
{
    // Places beyond the page fall in the cells at its edge, and so do the
    // rectangles asked about: whatever meets a rectangle is found.
    m_columns = std::max(1, (page.width() + kCell - 1) / kCell);
    m_rows = std::max(1, (page.height() + kCell - 1) / kCell);
    for (Grid *g : {&m_boxes, &m_links}) {
        g->cells.assign(size_t(m_columns) * size_t(m_rows), {});
        g->far.clear();
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        Add(m_boxes, int(i), boxes[i].reach);
    for (size_t j = 0; j < links.size(); ++j)
        Add(m_links, int(j), links[j].reach);
    m_seen.assign(std::max(boxes.size(), links.size()), 0);
    m_stamp = 0;
    m_built = true;
}

void KeptPage::Cells::Clear()
{
    m_built = false;
    for (Grid *g : {&m_boxes, &m_links}) {
        g->cells = {};
        g->far = {};
    }
    m_seen = {};
}

void KeptPage::Cells::Add(Grid &g, int i, const QRect &r) const
{
    // An empty reach meets nothing.
    if (r.isEmpty())
        return;
    const int c0 = CellOf(r.left(), kCell, m_columns), c1 = CellOf(r.right(), kCell, m_columns);
    const int r0 = CellOf(r.top(), kCell, m_rows), r1 = CellOf(r.bottom(), kCell, m_rows);
    if (qint64(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsOfOne) {
        g.far.push_back(i);
        return;
    }
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x)
            g.cells[size_t(y) * size_t(m_columns) + size_t(x)].push_back(i);
}

void KeptPage::Cells::Meeting(const Grid &g, const QRect &r, std::vector<int> &out) const
{
    if (r.isEmpty() || !m_built)
        return;
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    const auto take = [&](int i) {
        uint32_t &seen = m_seen[size_t(i)];
        if (seen != m_stamp) {
            seen = m_stamp;
            out.push_back(i);
        }
    };
    const int c0 = CellOf(r.left(), kCell, m_columns), c1 = CellOf(r.right(), kCell, m_columns);
    const int r0 = CellOf(r.top(), kCell, m_rows), r1 = CellOf(r.bottom(), kCell, m_rows);
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x)
            for (int i : g.cells[size_t(y) * size_t(m_columns) + size_t(x)])
                take(i);
    for (int i : g.far)
        take(i);
}

void KeptPage::Cells::BoxesMeeting(const QRect &r, std::vector<int> &out) const
{
    Meeting(m_boxes, r, out);
}

void KeptPage::Cells::LinksMeeting(const QRect &r, std::vector<int> &out) const
{
    Meeting(m_links, r, out);
}

qint64 KeptPage::Cells::Bytes() const
{
    qint64 bytes = qint64(sizeof(uint32_t)) * qint64(m_seen.capacity());
    for (const Grid *g : {&m_boxes, &m_links}) {
        bytes += qint64(sizeof(std::vector<int>)) * qint64(g->cells.capacity())
                 + qint64(sizeof(int)) * qint64(g->far.capacity());
        for (const std::vector<int> &c : g->cells)
            bytes += qint64(sizeof(int)) * qint64(c.capacity());
    }
    return bytes;
}

} // namespace rf::render

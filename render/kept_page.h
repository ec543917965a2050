#pragma once
// Drawing the page again only where it changed.
//
// A full redraw paints the whole page from scratch. What it paints at a
// pixel comes from the drawing's settings and from the boxes and links whose
// drawing reaches that pixel, taken in their order. So where the settings
// are those of the last redraw, a pixel that no changed box or link reaches
// (at its old place or its new one) gets what it holds already, and the
// redraw draws again only the rest: the region of the changed boxes' and
// links' reaches. Within it every stage draws as the full redraw does, every
// box and link that reaches it included, the page's surface clipped to it
// (graphics/page_clip.h), so that it gets what a full redraw gives it, pixel
// for pixel.
//
// A box's face is the page under it as the redraw left it at the box's
// turn (its fill alone for a plain opaque rectangle), copied whole: a box
// whose face is drawn again must have the whole page under it drawn again,
// since elsewhere the page holds what later turns and the grid painted over
// it. A face needs drawing again where what changed reaches it (or when it
// waits for a turn of its own); such a box takes its turn, its face taken
// into the region whole. A face the region reaches only where nothing
// changed holds there what the turn would give it again: the box keeps it
// and takes no turn, so that on a page of boxes touching each other the
// region does not spread from face to face. A box without a turn whose
// shape or border reaches into the region has them painted there at its
// place in the order; a picture box whose picture the region reaches takes
// its turn, the picture being drawn at it.
//
// What reaches where is measured generously (KeptPage::BoxReach, LinkReach):
// a reach too small would leave a changed pixel out; one too large only
// draws more again.
//
// The record is kept while the page picture is the one the last redraw
// drew (its cache key) and nothing drew on it since, but what told its
// region here (PageWritten). Whatever else (another page size, background
// kind, settings, surface state, a redraw that was cut short) draws the
// whole page again.
//
// A redraw whose region reaches far beyond the part of the page the window
// shows (every box moved, a Ctrl+Z of it, many boxes deleted or brought
// back) may draw that part first (Prepare's `first`) and leave the rest of
// its region owed (Owed): those pixels still hold the page before it, and
// the faces over them their old pages. A later redraw draws what is owed
// as it draws what changed (the faces it reaches taking their turns), so
// that once nothing is owed the page holds what a full redraw gives.
#include "model/document.h"
#include "render/picture_copies.h"
#include "render/redraw_clip.h"

#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace rf::render {

// What a page drawing comes from besides the boxes and the links: the
// settings, the page and the state of the surface at the start.
struct PageDrawState
{
    DocumentSettings settings;  // DrawingSettings
    QString imgTransparent;     // "imgtransparent" of section "misc"
    bool sinCuadricula = false;
    bool sinFondo = false;
    bool forPrint = false;
    int16_t platform = 0;
    QSize pageSize;
    int32_t pageBack = 0;
    int32_t pictureBack = 0;
    // The surface's drawing state (its position aside, which no stage reads
    // before setting it).
    int drawStyle = 0, drawWidth = 0, fillStyle = 0;
    int32_t fillColor = 0, foreColor = 0, surfaceBack = 0;
    float fontSize = 0;
    QString fontName;
    bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikethru = false;
    bool fontTransparent = false, useGdip = false;
    // The grid dots of the last drawing lie where these dots would.
    bool dotsAsDrawn = true;
    // What is drawn within a part of the page does not depend on the
    // page's size (its background is a colour, no gradient): a page that
    // grew or shrank may be drawn again in part.
    bool anySize = false;
    bool operator==(const PageDrawState &) const = default;
};

// The boxes that needed nothing of a redraw's picture decoding when last
// looked at: they show no picture, or their picture's copy at its drawn size
// and their shadow were kept. Looked up by the change number of the box's
// record (Document::BoxChange), which changes with the box's place, size,
// shape and picture; worth nothing once the settings they depend on changed
// or a copy or a shadow was let go (Stamp).
class PicturesSettled
{
public:
    struct Stamp
    {
        quint64 copyDrops = 0, shadowDrops = 0;  // PictureCopies::Drops, AlphaShadowDrops
        int32_t back = 0;                        // the colour behind the copies
        bool transImage = false, shadows = false;
        double kind = 0;
        int32_t offX = 0, offY = 0, blur = 0, opacity = 0, colour = 0;
        bool operator==(const Stamp &) const = default;
    };
    // What is known holds under `stamp` only: otherwise it is forgotten.
    void Under(const Stamp &stamp)
    {
        if (!(stamp == m_stamp)) {
            m_settledAt.clear();
            m_stamp = stamp;
        }
    }
    bool Settled(int i, quint64 change) const
    {
        return change != 0 && i >= 0 && size_t(i) < m_settledAt.size() && m_settledAt[size_t(i)] == change;
    }
    void Settle(int i, quint64 change)
    {
        if (i < 0)
            return;
        if (size_t(i) >= m_settledAt.size())
            m_settledAt.resize(size_t(i) + 1, 0);
        m_settledAt[size_t(i)] = change;
    }
    void Clear()
    {
        m_settledAt.clear();
        m_settledAt.shrink_to_fit();
    }
    qint64 Bytes() const { return qint64(sizeof(quint64)) * qint64(m_settledAt.capacity()); }

private:
    Stamp m_stamp;
    std::vector<quint64> m_settledAt;
};

// The right and bottom edges of the boxes (twips), as the page's growth
// reads them at every redraw: a box whose record has not changed since
// (Document::BoxChange) is not read again, its edges are taken from here,
// a few bytes a box side by side.
class BoxEdges
{
public:
    // Calls edge(right, bottom) for each box of `doc` in order.
    template <typename F> void ForEach(const Document &doc, F &&edge)
    {
        const size_t n = size_t(doc.Count());
        m_changes.resize(n, 0);
        m_edges.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const quint64 change = doc.BoxChange(int(i));
            Edge &e = m_edges[i];
            if (change == 0 || m_changes[i] != change) {
                const BoxData &b = doc.Box(int(i));
                e.right = b.Left + b.Width;
                e.bottom = b.Top + b.Height;
                m_changes[i] = change;
            }
            edge(e.right, e.bottom);
        }
    }
    void Forget()
    {
        m_changes = std::vector<quint64>();
        m_edges = std::vector<Edge>();
        m_unchangedAt = 0;
    }
    // The page's growth found nothing to change for `doc` as it is now
    // (its Revision and page size), or something.
    void Checked(const Document &doc, bool changed)
    {
        m_unchangedAt = changed ? 0 : doc.Revision();
        m_width = doc.ContWidth();
        m_height = doc.ContHeight();
    }
    // Nothing changed since the growth last found nothing to change: it
    // finds nothing again.
    bool Unchanged(const Document &doc) const
    {
        return m_unchangedAt != 0 && m_unchangedAt == doc.Revision() && m_width == doc.ContWidth()
               && m_height == doc.ContHeight();
    }
    qint64 Bytes() const
    {
        return qint64(sizeof(quint64)) * qint64(m_changes.capacity()) + qint64(sizeof(Edge)) * qint64(m_edges.capacity());
    }

private:
    struct Edge
    {
        float right = 0, bottom = 0;
    };
    std::vector<quint64> m_changes;
    std::vector<Edge> m_edges;
    quint64 m_unchangedAt = 0;
    float m_width = 0, m_height = 0;
};

class KeptPage
{
public:
    // What a box's drawing on the page comes from, of its own values.
    struct BoxKey
    {
        float left = 0, top = 0, width = 0, height = 0;
        int32_t back = 0;
        int16_t shape = 0, backStyle = 0;
        bool transparent = false, usePicture = false, letUpdate = false, transEx = false;
        PictureId picture;
        bool operator==(const BoxKey &) const = default;
    };
    // What a link's drawing comes from: the two boxes' places, sizes,
    // shapes and colours.
    struct End
    {
        float left = 0, top = 0, width = 0, height = 0;
        int32_t back = 0;
        int16_t shape = 0;
        bool operator==(const End &) const = default;
    };
    struct LinkKey
    {
        bool valid = false;
        End parent, child;
        bool operator==(const LinkKey &) const = default;
    };

    // The plan of a redraw: the whole page, or the region (possibly empty)
    // with the boxes and links to leave out.
    struct Plan
    {
        bool whole = true;
        // Drawn in part, the whole page is drawn anew: `region` now, the
        // rest owed.
        bool anew = false;
        QRegion region;
        std::vector<uint8_t> boxes;  // RedrawClip flags per box
        std::vector<uint8_t> links;  // 1: the link is left out
        // With `near`: the boxes and links (in their order) that may draw
        // within the region; every other one is left out.
        bool near = false;
        std::vector<int> nearBoxes, nearLinks;
    };

    // Plans the redraw of `doc` in `state` on the page picture whose cache
    // key is `pageKey` now. `facesWaiting`: the boxes whose faces need a
    // turn of their own (RedrawHost::FacesWaiting). The record kept so far
    // is used up: until Drawn, the next plan draws the whole page.
    // `first` (device pixels; empty: none): when what is to be drawn again
    // is far larger than it (kOwedShare), the plan draws within `first`
    // alone and the rest is owed once it is drawn. So is a page last drawn
    // to be read (printed, or without its grid or background) and now drawn
    // for the window, whatever it holds: the whole of it is drawn anew.
    Plan Prepare(const Document &doc, const PageDrawState &state, qint64 pageKey,
                 const std::vector<int> &facesWaiting, const QRect &first = QRect());
    // The redraw planned last is over and the page picture's cache key is
    // now `pageKey`: it is kept as drawn. `complete(i)`: box i was drawn
    // from what is kept (its picture's copy and its shadow), so that
    // drawing it again gives the same; a box that was not is drawn again by
    // the next redraw.
    // `revision`: the document's Revision once drawn (0: not known), for
    // the next plan to tell that nothing but what is owed may need drawing.
    void Drawn(qint64 pageKey, const std::function<bool(int)> &complete, quint64 revision = 0);
    // Nothing is kept: the next redraw draws the whole page (and what was
    // owed is owed until then, as the whole page).
    void Forget();
    // The part of the page the redraws so far left to draw (device pixels):
    // it holds older pixels. Empty when the page holds what a full redraw
    // gives everywhere.
    const QRegion &Owed() const { return m_owed; }
    // The whole page was drawn without the record: nothing is owed.
    void NothingOwed() { m_owed = QRegion(); }
    bool Kept() const { return m_valid; }
    // What a face waiting for a turn may be passed over by when the next
    // plan is made for `doc`: a box of the record, unchanged since, whose
    // face lies wholly within what is owed (it takes its turn when that is
    // drawn). Null when the record is not of `doc` as it is now.
    std::function<bool(int)> FaceOwedTest(const Document &doc) const;
    // The last redraw planned drew only `LastRegion()` again (device
    // pixels): what the page shows changed nowhere else.
    bool LastInPart() const { return m_lastInPart; }
    const QRegion &LastRegion() const { return m_lastRegion; }

    // Something drew on the page outside a redraw, within `r` (device
    // pixels), changing its cache key from `keyBefore` to `keyAfter`: the
    // next redraw draws `r` again. A key other than the one kept leaves the
    // record for a whole redraw.
    void PageWritten(qint64 keyBefore, qint64 keyAfter, const QRect &r);
    // The page picture took a new size `after` (from `before`), keeping
    // what was drawn at its place, its cache key from `keyBefore` to
    // `keyAfter`: the next redraw draws the parts it gained. A key other
    // than the one kept leaves the record for a whole redraw.
    void PageResized(qint64 keyBefore, qint64 keyAfter, const QSize &before, const QSize &after);

    // Text was painted over the page outside a redraw (a flattening's
    // captions), leaving the surface's font and text colour as `now` has
    // them: no stage of the page's drawing prints text, so the record holds
    // under those as well.
    void TextPaintedOver(const PageDrawState &now);

    // Which boxes needed nothing of the picture decoding (forgotten with
    // the rest by Forget).
    PicturesSettled &Pictures() { return m_pictures; }
    // The boxes' edges as last read (forgotten with the rest by Forget).
    BoxEdges &Edges() { return m_edges; }

    // Memory the record takes.
    qint64 Bytes() const;
    // The most it may take: a document with more boxes is drawn whole.
    static constexpr qint64 kMaxBytes = qint64(64) * 1024 * 1024;

    // Device pixels of the page that box i's drawing may reach: all of it
    // (shadow, border, shape, picture and face), and its shape, border and
    // face alone. Empty for a box that draws nothing; a very large rectangle
    // where the values are no usable numbers.
    static QRect BoxReach(const Document &doc, int i, bool imgTransparent);
    static QRect BoxTurnReach(const Document &doc, int i);
    // The page pixels box i's face copies (and its picture covers), a pixel
    // to spare around them.
    static QRect BoxFace(const BoxData &b);
    // BoxReach with its turn's reach worked out already.
    static QRect BoxReach(const Document &doc, int i, bool imgTransparent, const QRect &turn);
    // Device pixels a link (and its arrowhead) may reach.
    static QRect LinkReach(const Document &doc, const Document::LinkPair &link);

    // A redraw drawing more than this share of the page draws all of it.
    static constexpr double kWholeShare = 0.5;
    // A redraw whose region is larger than this many times `first` draws
    // `first` alone, the rest owed.
    static constexpr double kOwedShare = 2.0;

private:
    struct BoxItem
    {
        BoxKey key;
        QRect reach;
        QRect turn;
        QRect face;
        bool complete = true;
    };
    struct LinkItem
    {
        LinkKey key;
        QRect reach;
    };

    // The boxes and links of the record by the page cells their reaches
    // meet, so that a plan drawing part of an unchanged page finds what
    // meets that part without passing over every box.
    class Cells
    {
    public:
        void Build(QSize page, const std::vector<BoxItem> &boxes, const std::vector<LinkItem> &links);
        void Clear();
        bool Built() const { return m_built; }
        // The boxes (links) whose reach may meet `r`, each once, in no
        // particular order.
        void BoxesMeeting(const QRect &r, std::vector<int> &out) const;
        void LinksMeeting(const QRect &r, std::vector<int> &out) const;
        qint64 Bytes() const;

    private:
        struct Grid
        {
            std::vector<std::vector<int>> cells;
            std::vector<int> far;  // reaching too many cells, or off the grid
        };
        void Add(Grid &g, int i, const QRect &r) const;
        void Meeting(const Grid &g, const QRect &r, std::vector<int> &out) const;
        static constexpr int kCell = 256;
        static constexpr int kMaxCellsOfOne = 64;
        bool m_built = false;
        int m_columns = 0, m_rows = 0;
        Grid m_boxes, m_links;
        mutable std::vector<uint32_t> m_seen;
        mutable uint32_t m_stamp = 0;
    };
    // What a plan works from: the boxes' and links' items, and their cells
    // when the record's items are used as they are.
    struct Items
    {
        const std::vector<BoxItem> &boxes;
        const std::vector<LinkItem> &links;
        const Cells *cells = nullptr;
        // With the cells: the boxes that show a picture.
        const std::vector<int> *pictures = nullptr;
    };

    // The parts of Prepare, in their order.
    // The boxes' items of this redraw, those unchanged taken over; true
    // when the lists prepared last hold what was drawn before the last
    // redraw (the items it took over are those it drew).
    bool PrepareBoxes(const Document &doc, const PageDrawState &state, bool sameSettings);
    // The links' items of this redraw, likewise.
    void PrepareLinks(const Document &doc, bool sameSettings, bool older);
    // The reaches of what changed, at its old place and its new one, and
    // the faces waiting for a turn.
    std::vector<QRect> ChangedReaches(const std::vector<int> &facesWaiting);
    // The boxes whose turn the redraw gives (`turns`), their faces taken
    // into `region` whole; false when the region grew too far.
    bool TakeInFaces(const Items &items, const QRect &page, QRegion &region, std::vector<uint8_t> &turns) const;
    // The plan of drawing `region` again, the boxes of `turns` with a turn.
    Plan PlanWithin(const Items &items, const QRegion &region, const std::vector<uint8_t> &turns);
    // The faces of `facesWaiting` wholly off `page` take their turn in a
    // plan drawn in part.
    void TurnsOffThePage(const std::vector<BoxItem> &boxes, Plan &plan, const std::vector<int> &facesWaiting,
                         const QRect &page) const;
    // The plan of drawing `region` (what changed, and what was owed) again:
    // within `first` alone when the region is far larger, the rest owed
    // (m_nextOwed); a whole plan when the region spreads too far.
    Plan PlanRegion(const Items &items, const QRect &page, QRegion region, const QRect &first);
    // Whether face `face` lies wholly within what is owed.
    bool WithinOwed(const QRect &face) const;
    // The plan of a redraw of the document the record was drawn from, as
    // it was (its Revision the same): only what is owed, what was drawn on
    // since, the picture boxes drawn without what is kept and the faces
    // waiting for a turn are drawn again, from the record's own items.
    Plan PrepareUnchanged(const QRect &page, const std::vector<int> &facesWaiting, const QRect &first);

    bool m_valid = false;
    // Left to draw by the redraws so far, and by the one prepared.
    QRegion m_owed, m_nextOwed;
    bool m_lastInPart = false;
    QRegion m_lastRegion;
    qint64 m_pageKey = 0;
    PageDrawState m_state;
    std::vector<BoxItem> m_boxes;
    std::vector<LinkItem> m_links;
    // Drawn on outside a redraw since.
    std::vector<QRect> m_written;
    // Prepared for the redraw under way.
    bool m_prepared = false;
    PageDrawState m_nextState;
    std::vector<BoxItem> m_nextBoxes;
    std::vector<LinkItem> m_nextLinks;
    // The boxes' records' change numbers (Document::BoxChange) and the
    // links, of the record kept and of the one prepared.
    std::vector<quint64> m_changes, m_nextChanges;
    std::vector<Document::LinkPair> m_linkPairs, m_nextLinkPairs;
    // Document::LetUpdateChange of the record kept and of the one prepared.
    quint64 m_letUpdateChange = 0, m_nextLetUpdateChange = 0;
    // Which boxes and links the plan under way took over unchanged; once
    // it is drawn, the prepared lists hold those before it, where the ones
    // taken over by it are what it took over (and are not copied again).
    std::vector<uint8_t> m_reused, m_reusedLinks;
    std::vector<uint8_t> m_olderReused, m_olderReusedLinks;
    bool m_nextIsOlder = false;
    PicturesSettled m_pictures;
    BoxEdges m_edges;
    // The document's Revision the record was drawn at (0: not known), and
    // whether the plan under way draws from the record's items as they are.
    quint64 m_revision = 0, m_nextRevision = 0;
    bool m_unchanged = false;
    // The boxes of the record that show a picture, and those of them not
    // drawn from what is kept (BoxItem::complete false).
    std::vector<int> m_pictureBoxes, m_incomplete;
    // The record's items by page cells, made when first asked for.
    Cells m_cells;
};

} // namespace rf::render

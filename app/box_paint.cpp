// How a box draws its own face: its fill, the copy of the page under it, the
// caption fitted into the text area of its shape, the resize handle, the
// selection outline and the error hatch.
#include "app/box_control.h"

#include "model/document.h"
#include "app/box_page.h"
#include "graphics/fittext.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/kept_page.h"
#include "render/redraw.h"
#include "render/shapes.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace {

constexpr float kHandle = 105;  // twips, side of a resize handle
constexpr float kTw = rf::kTwipsPerPixel;

QRectF PixelRect(const qzmBox::Decoration &d)
{
    return QRectF(d.left / kTw, d.top / kTw, d.width / kTw, d.height / kTw);
}

void DrawOutline(QPainter &p, const qzmBox::Decoration &d, const QRectF &r, const QPen &pen,
                 const QBrush &brush)
{
    p.setPen(pen);
    p.setBrush(brush);
    switch (d.forma) {
    case qzmBox::Forma::Ellipse:
        p.drawEllipse(r);
        break;
    case qzmBox::Forma::RoundedRectangle: {
        const qreal radius = std::min(r.width(), r.height()) / 6.0;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case qzmBox::Forma::Square:
        p.drawRect(r);
        break;
    }
}

// Every pixel of an RGB32 picture white.
bool AllWhite(const QImage &img)
{
    if (img.format() != QImage::Format_RGB32)
        return false;
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] | 0xFF000000u) != 0xFFFFFFFFu)
                return false;
        }
    }
    return true;
}

// The pixels of `src` in `from` drawn at `to` in `into`: copied row by row
// where both pictures are 32-bit without alpha (the page and a face), as
// the painter would draw them; painted otherwise. `to` and `src` lie
// within the pictures.
void CopyPixels(const QImage &from, const QRect &src, QImage &into, QPoint to)
{
    const QRect dst = QRect(to, src.size()).intersected(into.rect());
    if (from.format() == QImage::Format_RGB32 && into.format() == QImage::Format_RGB32 && dst.size() == src.size()) {
        const size_t bytes = size_t(src.width()) * sizeof(QRgb);
        uchar *out = into.bits() + qsizetype(to.y()) * into.bytesPerLine() + qsizetype(to.x()) * 4;
        const uchar *in = from.constBits() + qsizetype(src.y()) * from.bytesPerLine() + qsizetype(src.x()) * 4;
        for (int y = 0; y < src.height(); ++y, out += into.bytesPerLine(), in += from.bytesPerLine())
            std::memcpy(out, in, bytes);
        return;
    }
    QPainter p(&into);
    p.drawImage(to, from, src);
}

// A plain opaque rectangle shows its own fill: its face copies nothing of
// the page.
bool PlainRectangle(const rf::BoxData &b)
{
    return !b.TRANSPARENT && b.BackStyle != 0 && b.Shape <= 0 && !b.UsePicture;
}

// Faces from this many pixels on keep only what is shown of them when they
// can be drawn again (qzmBox::SparseFaces).
constexpr qint64 kSparseFromPixels = qint64(512) * 512;
// Hatches a sparse face draws again at most; more make it keep every pixel.
constexpr size_t kMostHatches = 16;
bool g_sparseFaces = true;

// The pixel QImage::fill(colour) gives a picture of the faces' format.
QRgb FillPixel(const QColor &colour)
{
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(colour);
    return reinterpret_cast<const QRgb *>(one.constScanLine(0))[0];
}

// The surface's members that drawing a sparse face's caption and hatches
// sets, kept and put back around drawing it again.
struct SurfaceMembers
{
    explicit SurfaceMembers(const rf::clsCont &c)
        : name(c.FontName()), size(c.FontSize()), bold(c.FontBold()), italic(c.FontItalic()),
          underline(c.FontUnderline()), strikethru(c.FontStrikethru()), transparent(c.FontTransparent()),
          fore(c.ForeColor()), x(c.CurrentX()), y(c.CurrentY())
    {
    }
    void PutBack(rf::clsCont &c) const
    {
        c.setFontName(name);
        c.setFontSize(size);
        c.setFontBold(bold);
        c.setFontItalic(italic);
        c.setFontUnderline(underline);
        c.setFontStrikethru(strikethru);
        c.setFontTransparent(transparent);
        c.setForeColor(fore);
        c.setCurrentX(x);
        c.setCurrentY(y);
    }
    QString name;
    float size;
    bool bold, italic, underline, strikethru, transparent;
    qint32 fore;
    float x, y;
};

} // namespace

void qzmBox::EnsureSurface()
{
    if (!m_surface) {
        // Anti-aliased as the page is: a document of many boxes would read
        // the setting once per box.
        if (rf::clsCont *page = m_host->PageSurface())
            m_surface = std::make_unique<rf::clsCont>(&m_image, rf::DecidedGDIP{page->UseGDIP()});
        else
            m_surface = std::make_unique<rf::clsCont>(&m_image);
    }
    // The picture itself is made when the face is first drawn: a box never
    // shown needs none.
    if (m_image.isNull())
        return;
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (m_image.size() != want && m_sparse) {
        // What the face kept of its size stays, white beyond it; drawn again
        // where it is next shown.
        QImage picture = SparsePicture(want);
        if (!picture.isNull()) {
            m_sparse->keep &= QRect(QPoint(0, 0), want);
            m_image = std::move(picture);
            m_sparse->drawn = QRect();
            m_sparse->clip = rf::PageClip(QRegion());
            FaceStore::Shared().Drops(m_sparse.get());
            FaceTouched();
            return;
        }
        Densify(true);
    }
    if (m_image.size() != want) {
        // The surface keeps a pointer to m_image: replace the contents only.
        QImage grown(want, QImage::Format_RGB32);
        grown.fill(Qt::white);
        // A face still white (a new box taking its size) has nothing to
        // carry over.
        if (!AllWhite(m_image)) {
            QPainter p(&grown);
            p.drawImage(0, 0, m_image);
        }
        m_image = grown;
        FaceTouched();
    }
}

void qzmBox::EnsureFaceImage()
{
    EnsureSurface();
    if (m_image.isNull()) {
        const QSize size(std::max(1, width()), std::max(1, height()));
        if (!(LargeFace(size) && StartSparse(size))) {
            m_image = QImage(size, QImage::Format_RGB32);
            m_image.fill(Qt::white);
        }
        FaceTouched();
    }
}

bool qzmBox::SparseFaces(bool sparse)
{
    return std::exchange(g_sparseFaces, sparse);
}

bool qzmBox::LargeFace(QSize size) const
{
    return g_sparseFaces && !m_surfaceLent && qint64(size.width()) * size.height() >= kSparseFromPixels;
}

bool qzmBox::SparseFits() const
{
    const rf::Document &d = doc();
    return d.IsValidIndex(m_index) && PlainRectangle(d.Box(m_index)) && LargeFace(m_image.size());
}

bool qzmBox::PageFaceFits(bool anySize) const
{
    const rf::Document &d = doc();
    return d.IsValidIndex(m_index) && !PlainRectangle(d.Box(m_index))
           && (anySize ? g_sparseFaces && !m_surfaceLent : LargeFace(m_image.size()));
}

bool qzmBox::TilePageUnder(bool anySize)
{
    if (!PageFaceFits(anySize) || !(m_sparse || StartSparse(m_image.size())))
        return false;
    const rf::BoxData &b = doc().Box(m_index);
    BoxPage *page = m_host->Page();
    const QRect under = PageRectUnder();
    // As FillAndCopyPageUnder and CopyPageUnder draw the whole face: its
    // back colour unless the page covers all of it, then the page under it
    // with the grid dots drawn since the turn put back.
    const bool covered = page && page->Pixels().rect().contains(under) && under.size() == m_image.size();
    const QColor back = rf::OleColorToQColor(b.BackColor);
    const rf::render::GridDotsUnder *dots = PageDots();
    const bool putBack = page && dots && m_putBackDots != 0 && dots->Generation() == m_putBackDots;
    std::shared_ptr<const FaceTiles> tiles;
    try {
        const QImage *pixels = page ? &page->Pixels() : nullptr;
        tiles = FaceTiles::Make(m_image.size(), [&](const QRect &part) {
            const QRect onPage = part.translated(under.topLeft());
            const QRect src = pixels ? onPage & under & pixels->rect() : QRect();
            // All of it on the page, no dot to put back: the page's own
            // pixels, read where they lie.
            if (src == onPage && !putBack && pixels->format() == QImage::Format_RGB32)
                return QImage(pixels->constBits() + qsizetype(src.y()) * pixels->bytesPerLine()
                                  + qsizetype(src.x()) * 4,
                              src.width(), src.height(), pixels->bytesPerLine(), QImage::Format_RGB32);
            QImage tile(part.size(), QImage::Format_RGB32);
            if (tile.isNull())
                return tile;
            if (!covered)
                tile.fill(back);
            if (!src.isEmpty())
                CopyPixels(*pixels, src, tile, src.topLeft() - onPage.topLeft());
            if (putBack)
                dots->PutBack(tile, onPage.topLeft());
            return tile;
        });
    } catch (const std::exception &) {
        tiles.reset();
    }
    if (!tiles)
        return false;
    SparseFace &s = *m_sparse;
    FaceTouched();
    FaceStore::Shared().Drops(&s);
    ForgetSparsePixels(m_image);
    s.tiles = std::move(tiles);
    s.keep = m_image.rect();
    s.caption = false;
    s.lines.clear();
    s.hatches.clear();
    s.drawn = QRect();
    s.clip = rf::PageClip(QRegion());
    return true;
}

bool qzmBox::StartSparse(QSize size)
{
    QImage picture = SparsePicture(size);
    if (picture.isNull())
        return false;
    if (!m_sparse)
        m_sparse = std::make_unique<SparseFace>(this);
    SparseFace &s = *m_sparse;
    FaceStore::Shared().Drops(&s);
    s.fill = FillPixel(Qt::white);
    s.keep = QRect(QPoint(0, 0), size);
    s.caption = false;
    s.lines.clear();
    s.hatches.clear();
    s.tiles.reset();
    s.drawn = QRect();
    s.clip = rf::PageClip(QRegion());
    // The surface keeps a pointer to m_image: the contents are replaced.
    m_image = std::move(picture);
    m_surface->setClip(&s.clip);
    return true;
}

qint64 qzmBox::KeptPixels() const
{
    if (m_sparse)
        return qint64(m_sparse->drawn.width()) * m_sparse->drawn.height();
    return m_image.isNull() ? 0 : qint64(m_image.width()) * m_image.height();
}

qint64 qzmBox::KeptTileBytes() const
{
    return m_sparse && m_sparse->tiles ? m_sparse->tiles->Bytes() : 0;
}

void qzmBox::PaintRecipe(const QRect &part)
{
    const SparseFace &s = *m_sparse;
    const QRect r = part & m_image.rect();
    if (r.isEmpty())
        return;
    // The fill (or the page under the box) within what the face kept of
    // its size, white beyond.
    const QRgb white = FillPixel(Qt::white);
    const QRect inside = r & s.keep;
    uchar *bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(bits + qsizetype(y) * stride);
        const bool kept = y >= inside.top() && y <= inside.bottom() && !inside.isEmpty();
        if (!kept) {
            std::fill(row + r.left(), row + r.right() + 1, white);
            continue;
        }
        std::fill(row + r.left(), row + inside.left(), white);
        if (!s.tiles)
            std::fill(row + inside.left(), row + inside.right() + 1, s.fill);
        std::fill(row + inside.right() + 1, row + r.right() + 1, white);
    }
    if (s.tiles)
        s.tiles->Draw(m_image, inside);
    if (inside.isEmpty() || (!s.caption && s.hatches.empty()))
        return;
    // The caption and the hatches as the repaint drew them, the surface's
    // members put back afterwards.
    const SurfaceMembers before(*m_surface);
    const rf::PageClip *clipBefore = m_surface->Clip();
    const rf::PageClip clip{QRegion(inside)};
    // Drawn on all of the face, as the repaint drew them, without a clip.
    m_surface->setClip(inside == m_image.rect() ? nullptr : &clip);
    try {
        if (s.caption) {
            m_surface->setFontName(s.fontName);
            m_surface->setFontSize(s.fontSize);
            m_surface->setFontBold(s.bold);
            m_surface->setFontItalic(s.italic);
            m_surface->setFontUnderline(s.underline);
            m_surface->setFontStrikethru(s.strikethru);
            m_surface->setForeColor(s.fore);
            m_surface->setFontTransparent(true);
            rf::modTextFit::PlaceLines(*m_surface, s.lines, s.alignment, s.x, s.y, s.margin, s.aw);
        }
        for (const float limit : s.hatches)
            for (float i = 0; i <= limit; i += 120)
                m_surface->DLine(i, 0, 0, i, 0xFF);
    } catch (const std::exception &) {
    }
    m_surface->setClip(clipBefore);
    before.PutBack(*m_surface);
}

void qzmBox::DrawSparse(const QRect &want)
{
    SparseFace &s = *m_sparse;
    const QRect r = want & m_image.rect();
    const bool settled = m_image.cacheKey() == m_faceKey;
    ForgetSparsePixels(m_image);
    s.drawn = r;
    s.clip = rf::PageClip(QRegion(r & s.keep));
    PaintRecipe(r);
    // Drawn again as it was: the face is the one its repaint drew.
    if (settled)
        m_faceKey = m_image.cacheKey();
    if (r.isEmpty())
        FaceStore::Shared().Drops(&s);
    else
        FaceStore::Shared().Keeps(&s, qint64(r.width()) * r.height() * 4);
}

void qzmBox::ForgetDrawnPart()
{
    if (!m_sparse)
        return;
    ForgetSparsePixels(m_image);
    m_sparse->drawn = QRect();
    m_sparse->clip = rf::PageClip(QRegion());
}

void qzmBox::Densify(bool keepPixels)
{
    if (!m_sparse)
        return;
    const bool settled = m_image.cacheKey() == m_faceKey;
    QImage dense(m_image.size(), QImage::Format_RGB32);
    m_surface->setClip(nullptr);
    // Without memory for another picture the reserved one takes every pixel.
    if (!dense.isNull())
        m_image = std::move(dense);
    if (keepPixels)
        PaintRecipe(m_image.rect());
    m_sparse.reset();
    if (settled)
        m_faceKey = m_image.cacheKey();
}

rf::clsSurface &qzmBox::Surface()
{
    FlushFace();
    Densify(true);
    m_surfaceLent = true;
    // The caller may draw on it.
    FaceTouched();
    return *m_surface;
}

void qzmBox::PlaceDraggers()
{
    const float sw = ScaleWidth();
    const float sh = ScaleHeight();
    const float w = kHandle;
    const float h = kHandle;
    const float pos[8][2] = {
        {0, 0},
        {sw / 2 - w / 2, 0},
        {sw - w, 0},
        {sw - w, sh / 2 - h / 2},
        {sw - w, sh - h},
        {sw / 2 - w / 2, sh - h},
        {0, sh - h},
        {0, sh / 2 - h / 2},
    };
    for (size_t i = 0; i < 8; ++i) {
        m_dragger[i].left = pos[i][0];
        m_dragger[i].top = pos[i][1];
        m_dragger[i].width = w;
        m_dragger[i].height = h;
    }
}

void qzmBox::UpdateCtl()
{
    DoUpdateCtl(!ShapeLeftForLater());
}

bool qzmBox::ShapeLeftForLater()
{
    if (m_host->PageShapesLater())
        return true;
    // The box's own place first: nothing left to draw is the common case.
    return !m_host->Redrawing() && m_host->PageLeftToDraw(geometry()) && m_host->PageLeftToDraw(ReachOnPage());
}

QRect qzmBox::ReachOnPage() const
{
    // A shape's outline may reach a pixel beyond the box, a border further.
    const int out = int(std::ceil(rf::render::BorderReach(doc(), m_index) / kTw)) + 1;
    return rf::render::KeptPage::BoxTurnReach(doc(), m_index) | geometry().adjusted(-out, -out, out, out);
}

void qzmBox::DoUpdateCtl(bool shapeOnPage)
{
    const rf::Document &d = doc();
    if (!d.IsValidIndex(m_index) || !d.Box(m_index).LetUpdate)
        return;
    const rf::BoxData &b = d.Box(m_index);
    // What the decorations look like before, for a kept face that shows
    // them as they were (a selection changed elsewhere repaints every box).
    const std::array<Decoration, 3> shownBefore = {m_sel, m_rm, m_dragger[4]};

    // Resize handle: only the bottom-right one is ever shown.
    if (HandleShown(b)) {
        PlaceDraggers();
        m_dragger[4].visible = true;
    } else {
        m_dragger[4].visible = false;
    }

    // The page's part of the repaint happens now. The face itself is drawn
    // now only when the box is in sight and no whole diagram is being
    // replaced; otherwise when it is next shown or read (FlushFace). Every
    // full redraw repaints every box, and on a big diagram most of them are
    // out of sight; opening one repaints each box more than once.
    // A face drawn later is the face of this repaint: when the page may
    // change under the box before then (grid dots, paper limits, another
    // box's shape), its fill and the page under it are taken now. While a
    // whole diagram comes in outside a redraw, the closing redraw repaints
    // the box anyway.
    // Outside a redraw, a box whose own values are those its face was drawn
    // from keeps that face (and the page its shape): a change of selection
    // repaints every box, and the page under them now holds what was drawn
    // after their turn. So it does while many boxes change before a redraw:
    // the redraw gives a turn to the boxes whose place on the page it draws
    // again, and to those whose faces wait for one (FaceSettled).
    // The same record (Document::BoxChange) as the face was drawn from: the
    // same inputs, without reading them (a change of selection comes to
    // every box).
    const quint64 change = d.BoxChange(m_index);
    std::optional<FaceInputs> fresh;
    if (!m_faceInputs || change == 0 || change != m_faceChange)
        fresh = CurrentFaceInputs();
    if (FaceKept(fresh ? &*fresh : nullptr)) {
        m_faceChange = change;
        // A face still waiting is drawn now in sight, as it was left to be.
        const bool flush = m_faceStale && isVisible() && m_host->PageViewRect().intersects(geometry());
        if (flush)
            FlushFace();
        PlaceDecorations(b, false);
        const auto same = [](const Decoration &x, const Decoration &y) {
            return x.visible == y.visible && x.left == y.left && x.top == y.top && x.width == y.width
                   && x.height == y.height;
        };
        // Shown again only when something of it changed.
        if (flush || !same(shownBefore[0], m_sel) || !same(shownBefore[1], m_rm)
            || !same(shownBefore[2], m_dragger[4]))
            update();
        return;
    }
    // A face kept stays settled or not as it was (FlushFace tells of its
    // own drawing); this one is drawn anew.
    FaceTouched();
    if (fresh)
        m_faceInputs = std::move(*fresh);
    m_faceChange = change;
    m_turnTaken = m_host->Redrawing();
    if (shapeOnPage)
        DrawShapeOnPage();
    m_faceStale = true;
    m_pageTaken = false;
    m_putBackDots = 0;
    if (!m_host->DrawFacesLater() && isVisible() && m_host->PageViewRect().intersects(geometry())) {
        FlushFace();
    } else if (shapeOnPage) {
        // Only the redraw's grid dots to come over the box: the face, drawn
        // later, copies the page then and puts back what the dots covered
        // (those this redraw draws, or in a kept one those on the page).
        switch (m_host->PageChangesUnder(m_index)) {
        case PageAfterTurn::Nothing:
            break;
        case PageAfterTurn::GridDots:
            m_putBackDots = DotsAfterTurn();
            if (m_putBackDots == 0)
                TakePageUnder();
            break;
        case PageAfterTurn::Other:
            TakePageUnder();
            break;
        }
    }

    PlaceDecorations(b);
}

void qzmBox::PlaceDecorations(const rf::BoxData &b, bool showAgain)
{
    const float sw = ScaleWidth();
    const float sh = ScaleHeight();
    for (Decoration *o : {&m_sel, &m_rm}) {
        o->left = 15;
        o->top = 15;
        o->width = sw - 15;
        o->height = sh - 15;
    }
    m_sel.visible = b.BorderStyle == 1;
    ++m_paintCount;
    if (showAgain)
        update();
}

bool qzmBox::FaceInputs::Match(const rf::BoxData &b) const
{
    return left == b.Left && top == b.Top && width == b.Width && height == b.Height && margin == b.Margin
           && shape == b.Shape && backStyle == b.BackStyle && alignment == b.Alignment && fontSize == b.FontSize
           && back == b.BackColor && fore == b.ForeColor && transparent == b.TRANSPARENT
           && usePicture == b.UsePicture && autoSize == b.AutoSize && bold == b.FontBold && italic == b.FontItalic
           && underline == b.FontUnderline && strikethru == b.FontStrikethru && pictureData == b.PicArray.constData()
           && pictureSize == b.PicArray.size() && caption == b.Caption && fontName == b.FontName
           && pictureName == b.PictureName;
}

qzmBox::FaceInputs qzmBox::CurrentFaceInputs() const
{
    const rf::BoxData &b = doc().Box(m_index);
    FaceInputs f;
    f.left = b.Left;
    f.top = b.Top;
    f.width = b.Width;
    f.height = b.Height;
    f.margin = b.Margin;
    f.shape = b.Shape;
    f.backStyle = b.BackStyle;
    f.alignment = b.Alignment;
    f.fontSize = b.FontSize;
    f.back = b.BackColor;
    f.fore = b.ForeColor;
    f.transparent = b.TRANSPARENT;
    f.usePicture = b.UsePicture;
    f.autoSize = b.AutoSize;
    f.bold = b.FontBold;
    f.italic = b.FontItalic;
    f.underline = b.FontUnderline;
    f.strikethru = b.FontStrikethru;
    f.caption = b.Caption;
    f.fontName = b.FontName;
    f.pictureName = b.PictureName;
    f.pictureData = b.PicArray.constData();
    f.pictureSize = b.PicArray.size();
    return f;
}

bool qzmBox::FaceKept(const FaceInputs *inputs) const
{
    // In a redraw the page is drawn anew under the box.
    if (!m_faceInputs || m_host->Redrawing())
        return false;
    return (!inputs || *m_faceInputs == *inputs) && (!m_image.isNull() || m_faceStale);
}

bool qzmBox::HandleShown(const rf::BoxData &b)
{
    return b.BorderStyle == 1 && (b.Caption.isEmpty() || b.Shape > 0);
}

bool qzmBox::FaceSettled(const rf::Document &d) const
{
    if (!d.IsValidIndex(m_index))
        return true;
    const rf::BoxData &b = d.Box(m_index);
    if (!b.LetUpdate)
        return true;
    if (!m_turnTaken || !m_faceInputs)
        return false;
    // The outline and the handle as a repaint leaves them: the selection
    // changed while the box did not repaint, or the magnet's mark hid the
    // outline, and the redraw's repaint shows them as the selection is.
    if (m_sel.visible != (b.BorderStyle == 1) || m_dragger[4].visible != HandleShown(b))
        return false;
    if ((m_faceChange == 0 || d.BoxChange(m_index) != m_faceChange) && !m_faceInputs->Match(b))
        return false;
    // Nothing drew on the face since (a caller drawing on its surface). A
    // face still to be drawn from the page draws all of it then.
    return m_image.isNull() || (m_faceStale && !m_pageTaken) || m_image.cacheKey() == m_faceKey;
}

void qzmBox::FlushFace()
{
    EnsureFaceImage();
    if (!m_faceStale)
        return;
    FaceTouched();
    m_faceStale = false;
    const bool taken = std::exchange(m_pageTaken, false);
    const rf::Document &d = doc();
    if (!d.IsValidIndex(m_index)) {
        m_putBackDots = 0;
        return;
    }
    // Clear and fill with the back colour, then the page under the box and
    // the caption. A large face of a plain box is its fill and its caption:
    // it keeps what it draws of them and draws its pixels where they are
    // shown.
    if (!taken) {
        if (SparseFits() && (m_sparse || StartSparse(m_image.size()))) {
            SparseFace &sp = *m_sparse;
            sp.fill = FillPixel(rf::OleColorToQColor(d.Box(m_index).BackColor));
            sp.keep = m_image.rect();
            sp.caption = false;
            sp.lines.clear();
            sp.hatches.clear();
            sp.tiles.reset();
            // A pixel of it drawn now, so that the caption moves the
            // surface's members as drawing all of it does.
            DrawSparse(QRect(0, 0, 1, 1));
        } else if (TilePageUnder()) {
            DrawSparse(QRect(0, 0, 1, 1));
        } else {
            Densify(false);
            FillAndCopyPageUnder();
        }
    } else if (m_sparse) {
        // The page taken at the turn, kept as tiles.
        DrawSparse(QRect(0, 0, 1, 1));
    }
    m_putBackDots = 0;
    DrawCaption();
    m_faceKey = m_image.cacheKey();
}

void qzmBox::TakePageBeforeDots()
{
    if (m_faceStale && !m_pageTaken && m_putBackDots != 0) {
        m_putBackDots = 0;
        TakePageUnder();
    }
}

void qzmBox::TakePageBeforePaintedOver()
{
    if (m_faceStale && !m_pageTaken) {
        // Grid dots drawn since the turn are put back as the copy is made.
        // Every waiting face takes the page at once: each keeps it as
        // tiles, whatever its size, not as a picture of the box's area.
        TakePageUnder(true);
        m_putBackDots = 0;
    }
}

void qzmBox::TakePageUnder(bool anySize)
{
    const rf::Document &d = doc();
    // A plain opaque rectangle copies nothing of the page.
    if (!d.IsValidIndex(m_index) || PlainRectangle(d.Box(m_index)))
        return;
    EnsureFaceImage();
    FaceTouched();
    // A large face keeps the page's pixels as tiles; any other all of them.
    if (!TilePageUnder(anySize)) {
        Densify(false);
        FillAndCopyPageUnder();
    }
    m_pageTaken = true;
    m_faceKey = m_image.cacheKey();
}

const rf::render::GridDotsUnder *qzmBox::PageDots() const
{
    const BoxPage *page = m_host->Page();
    return page ? page->GridDots() : nullptr;
}

quint64 qzmBox::DotsAfterTurn() const
{
    // In a redraw the dots come after the boxes: the next drawing, or the
    // same one where the redraw draws them again in part of the page.
    const rf::render::GridDotsUnder *dots = PageDots();
    return dots ? dots->Upcoming() : 0;
}

void qzmBox::TransparentBack()
{
    FlushFace();
    FaceTouched();
    DrawShapeOnPage();
    CopyPageUnder();
    // The face now shows the page as it is, not as a redraw's turn left it.
    if (!m_host->Redrawing())
        m_turnTaken = false;
}

void qzmBox::DrawShapeOnPage()
{
    const rf::BoxData &b = doc().Box(m_index);
    // The box's shape, painted on the page under the box over the box's own
    // pixels, then its border over it: the border of a rounded box, an
    // ellipse or a rhombus lies on the shape's outline, and the border stage
    // drew it before the box's turn.
    try {
        rf::clsCont *surface = m_host->PageSurface();
        if (surface && !b.TRANSPARENT && b.BackStyle == 1 && !b.UsePicture) {
            BoxPage *page = m_host->Page();
            const qint64 before = page ? page->Pixels().cacheKey() : 0;
            rf::render::DibujarFormaCuadro(doc(), *surface, m_index);
            rf::render::RedibujarBordeCuadro(doc(), *surface, m_index);
            // The page shows again what the shape and the border cover: a
            // shape's outline may reach a pixel beyond the box, a border
            // further.
            const int out = int(std::ceil(rf::render::BorderReach(doc(), m_index) / kTw)) + 1;
            const QRect drawn = geometry().adjusted(-out, -out, out, out);
            if (page) {
                // Many boxes at once (a redraw) make one update of the page.
                page->UpdateBoxArea(drawn);
                // Outside a redraw the next one draws that place again.
                if (!m_host->Redrawing())
                    m_host->PageDrawnOn(before, page->Pixels().cacheKey(), ReachOnPage());
            }
        }
    } catch (const std::exception &) {
        // No page or no surface: the repaint goes on.
    }
}

QRect qzmBox::PageRectUnder() const
{
    const rf::BoxData &b = doc().Box(m_index);
    return QRect(rf::CInt(b.Left / kTw), rf::CInt(b.Top / kTw), rf::CInt(ScaleWidth() / kTw),
                 rf::CInt(ScaleHeight() / kTw));
}

void qzmBox::FillAndCopyPageUnder()
{
    const rf::BoxData &b = doc().Box(m_index);
    BoxPage *page = m_host->Page();
    const QRect under = PageRectUnder();
    const bool covered = !PlainRectangle(b) && page
                         && page->Pixels().rect().contains(under) && under.size() == m_image.size();
    FaceTouched();
    if (!covered)
        m_image.fill(rf::OleColorToQColor(b.BackColor));
    CopyPageUnder();
}

void qzmBox::CopyPageUnder()
{
    const rf::BoxData &b = doc().Box(m_index);
    FaceTouched();
    // The page under the box, unless the box is a plain opaque rectangle.
    try {
        if (!PlainRectangle(b) && m_host->Page()) {
            Densify(true);
            const QImage &page = m_host->Page()->Pixels();
            const QRect under = PageRectUnder();
            // Only the part that lies on the page is copied.
            const QRect src = under.intersected(page.rect());
            if (!src.isEmpty())
                CopyPixels(page, src, m_image, src.topLeft() - under.topLeft());
            // A kept redraw's face shows the page as it was at the box's
            // turn, before the grid dots drawn after every box; so does a
            // face drawn after its redraw, while those dots are the page's
            // last (no later redraw drew others).
            const rf::render::GridDotsUnder *dots = PageDots();
            if (dots && m_putBackDots != 0 && dots->Generation() == m_putBackDots)
                dots->PutBack(m_image, under.topLeft());
        }
    } catch (const std::exception &) {
    }
}

void qzmBox::DrawCaption()
{
    const rf::Document &d = doc();
    const rf::BoxData b = d.Box(m_index);
    FaceTouched();
    bool ok = false;
    try {
        const auto r = rf::modAdvSh::GetShapeTextRect(d, m_index);
        rf::modTextFit::FitOptions opt;
        opt.countLineBreaks = false;
        opt.emptyFails = false;
        ApplyFontToSurface();
        m_surface->setFontTransparent(true);
        const int start = b.AutoSize ? -1 : int(b.FontSize);
        // The layout depends only on the caption, the font (the search sets
        // its size), the area and the start size; the same ones give the
        // same lines and leave the surface at the same size.
        const int styles = int(m_surface->FontBold()) | int(m_surface->FontItalic()) << 1
                           | int(m_surface->FontUnderline()) << 2 | int(m_surface->FontStrikethru()) << 3;
        CaptionLayout &c = m_layout;
        if (!(c.valid && c.caption == b.Caption && c.fontName == m_surface->FontName() && c.styles == styles
              && c.margin == b.Margin && c.width == r.width && c.height == r.height && c.start == start)) {
            c.valid = false;
            const rf::modTextFit::FitLayout lay =
                rf::modTextFit::LayoutText(*m_surface, b.Caption, b.Margin, r.width, r.height, start, opt);
            c.caption = b.Caption;
            c.fontName = m_surface->FontName();
            c.styles = styles;
            c.margin = b.Margin;
            c.width = r.width;
            c.height = r.height;
            c.start = start;
            c.ok = lay.ok;
            c.size = lay.size;
            c.lines = lay.lines;
            c.sizeAfter = m_surface->FontSize();
            c.valid = true;
        } else {
            m_surface->setFontSize(c.sizeAfter);
        }
        if (c.ok) {
            m_surface->setFontSize(float(c.size));
            const double aw = double(r.width) - 2.0 * double(b.Margin);
            if (m_sparse) {
                SparseFace &s = *m_sparse;
                s.caption = true;
                s.fontName = m_surface->FontName();
                s.fontSize = m_surface->FontSize();
                s.bold = m_surface->FontBold();
                s.italic = m_surface->FontItalic();
                s.underline = m_surface->FontUnderline();
                s.strikethru = m_surface->FontStrikethru();
                s.fore = m_surface->ForeColor();
                s.lines = c.lines;
                s.alignment = rf::modTextFit::MapTextAlign(b.Alignment);
                s.x = r.x;
                s.y = r.y;
                s.margin = b.Margin;
                s.aw = aw;
            }
            rf::modTextFit::PlaceLines(*m_surface, c.lines,
                                       rf::modTextFit::MapTextAlign(b.Alignment), r.x, r.y,
                                       b.Margin, aw);
            ok = true;
        }
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok) {
        errCtl();
        emit Error();
    }
}

void qzmBox::errCtl()
{
    FlushFace();
    FaceTouched();
    const float limit = ScaleHeight() + ScaleWidth();
    // A sparse face draws the hatch again where it is shown; over a face
    // that grew since its repaint it keeps every pixel instead.
    if (m_sparse && (m_sparse->keep != m_image.rect() || m_sparse->hatches.size() >= kMostHatches))
        Densify(true);
    if (m_sparse)
        m_sparse->hatches.push_back(limit);
    try {
        for (float i = 0; i <= limit; i += 120)
            m_surface->DLine(i, 0, 0, i, 0xFF);
    } catch (const std::exception &) {
    }
    update();
}

namespace {

// The decorations of a box drawn on its face: the selection outline (or
// the inverted area while marked), the remark outline, the drag handles.
void DrawDecorations(QPainter &p, const qzmBox::Decoration &sel, const qzmBox::Decoration &rm,
                     const std::array<qzmBox::Decoration, 8> &draggers)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    if (sel.visible) {
        const QRectF r = PixelRect(sel);
        if (sel.invert) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            DrawOutline(p, sel, r, Qt::NoPen, QBrush(Qt::white));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            QPen pen(rf::OleColorToQColor(0xFF0000), 2);
            pen.setJoinStyle(Qt::MiterJoin);
            const QRectF inner = r.adjusted(0, 0, -1, -1);
            DrawOutline(p, sel, inner, sel.border ? pen : QPen(Qt::NoPen),
                        sel.filled ? QBrush(rf::OleColorToQColor(0xFF0000)) : QBrush(Qt::NoBrush));
        }
    }
    // Remark outline: dotted, but a 2-pixel line shows solid.
    if (rm.visible) {
        QPen pen(rf::OleColorToQColor(0xFF), 2);
        DrawOutline(p, rm, PixelRect(rm).adjusted(0, 0, -1, -1), pen, Qt::NoBrush);
    }
    for (const qzmBox::Decoration &h : draggers) {
        if (!h.visible)
            continue;
        const QRectF r = PixelRect(h).adjusted(0, 0, -1, -1);
        DrawOutline(p, h, r, QPen(Qt::white, 1), QBrush(rf::OleColorToQColor(qint32(0x8000000Du))));
    }
}

bool g_shareDecorations = true;

// Decorations drawn once on a see-through picture of the face's size and
// laid over faces: every box of a selection of boxes of one size shares
// one, and a face is painted without a copy of it or a stroke of its
// outline. Their pens and brushes are opaque and drawn without smoothing,
// so a pixel of the picture is either the colour drawn or untouched, and
// laying it over a face gives the pixels drawing on the face gives.
class DecorationOverlays
{
public:
    // The picture of these decorations on a face of `size`; null when they
    // are drawn on the face itself (an inverted area, a face too large).
    const QImage *Find(QSize size, const qzmBox::Decoration &sel, const qzmBox::Decoration &rm,
                       const std::array<qzmBox::Decoration, 8> &draggers)
    {
        if (!g_shareDecorations || (sel.visible && sel.invert))
            return nullptr;
        const auto shown = [](const qzmBox::Decoration &d) { return d.visible; };
        if (std::any_of(draggers.begin(), draggers.end(), shown)
            && rf::OleColorToQColor(qint32(0x8000000Du)).alpha() != 255)
            return nullptr;
        if (qint64(size.width()) * size.height() * 4 > kMaxBytes || size.isEmpty())
            return nullptr;
        Key key{size, sel, rm, draggers};
        for (size_t i = 0; i < m_kept.size(); ++i) {
            if (Same(m_kept[i].first, key)) {
                // The one found last comes first.
                std::rotate(m_kept.begin(), m_kept.begin() + qsizetype(i), m_kept.begin() + qsizetype(i) + 1);
                return &m_kept.front().second;
            }
        }
        QImage overlay(size, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        {
            QPainter p(&overlay);
            DrawDecorations(p, sel, rm, draggers);
        }
        if (m_kept.size() >= kMaxKept)
            m_kept.pop_back();
        m_kept.insert(m_kept.begin(), {key, std::move(overlay)});
        return &m_kept.front().second;
    }

private:
    static constexpr qint64 kMaxBytes = qint64(1) << 20;
    static constexpr size_t kMaxKept = 16;
    struct Key
    {
        QSize size;
        qzmBox::Decoration sel, rm;
        std::array<qzmBox::Decoration, 8> draggers;
    };
    static bool Same(const qzmBox::Decoration &x, const qzmBox::Decoration &y)
    {
        if (x.visible != y.visible)
            return false;
        return !x.visible
               || (x.forma == y.forma && x.left == y.left && x.top == y.top && x.width == y.width
                   && x.height == y.height && x.border == y.border && x.filled == y.filled && x.invert == y.invert);
    }
    static bool Same(const Key &a, const Key &b)
    {
        if (a.size != b.size || !Same(a.sel, b.sel) || !Same(a.rm, b.rm))
            return false;
        for (size_t i = 0; i < a.draggers.size(); ++i)
            if (!Same(a.draggers[i], b.draggers[i]))
                return false;
        return true;
    }
    std::vector<std::pair<Key, QImage>> m_kept;
};

DecorationOverlays &Overlays()
{
    static DecorationOverlays overlays;
    return overlays;
}

} // namespace

bool qzmBox::ShareDecorations(bool share)
{
    return std::exchange(g_shareDecorations, share);
}

QImage qzmBox::Composed()
{
    FlushFace();
    Densify(true);
    QImage out = m_image.copy();
    QPainter p(&out);
    if (const QImage *overlay = Overlays().Find(out.size(), m_sel, m_rm, m_dragger))
        p.drawImage(QPoint(0, 0), *overlay);
    else
        DrawDecorations(p, m_sel, m_rm, m_dragger);
    return out;
}

void qzmBox::PaintFace(QPainter &p, const QRect &clip)
{
    const QRect shown = clip & m_geometry;
    if (shown.isEmpty())
        return;
    FlushFace();
    const bool decorated = m_sel.visible || m_rm.visible
                           || std::any_of(m_dragger.begin(), m_dragger.end(),
                                          [](const Decoration &d) { return d.visible; });
    const QRect part = shown.translated(-m_geometry.topLeft());
    if (m_sparse) {
        if (!m_sparse->drawn.contains(part & m_image.rect())) {
            // What the window shows of the face is drawn with the part
            // asked for, unless the two lie far apart.
            QRect want = part;
            const QRect view = (m_host->PageViewRect() & m_geometry).translated(-m_geometry.topLeft());
            const QRect both = want | view;
            if (!view.isEmpty() && qint64(both.width()) * both.height() * 4 <= FaceStore::kBudgetBytes / 2)
                want = both;
            DrawSparse(want);
        } else {
            // Shown last: let go of last.
            FaceStore::Shared().Keeps(m_sparse.get(),
                                      qint64(m_sparse->drawn.width()) * m_sparse->drawn.height() * 4);
        }
    }
    // The face itself, with the picture of its decorations laid over it
    // when there is one; otherwise a copy with them drawn on.
    const QImage *overlay = decorated ? Overlays().Find(m_image.size(), m_sel, m_rm, m_dragger) : nullptr;
    if (decorated && !overlay) {
        p.drawImage(shown.topLeft(), m_sparse ? DecoratedPart(part) : Composed(), part);
        return;
    }
    p.drawImage(shown.topLeft(), m_image, part);
    if (overlay)
        p.drawImage(shown.topLeft(), *overlay, part);
}

QImage qzmBox::DecoratedPart(const QRect &part)
{
    QImage out = SparsePicture(m_image.size());
    if (out.isNull())
        return Composed();
    CopyPixels(m_image, part, out, part.topLeft());
    {
        QPainter p(&out);
        p.setClipRect(part);
        DrawDecorations(p, m_sel, m_rm, m_dragger);
    }
    return out;
}

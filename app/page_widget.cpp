#include "app/page_widget.h"

#include "app/box_control.h"
#include "model/document.h"
#include "graphics/surface.h"
#include "render/redraw.h"
#include "platform/bands.h"
#include "platform/rounding.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>

PageWidget::PageWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cont"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    FitImage();
}

PageWidget::~PageWidget()
{
    // The boxes are held under the page and go after this body: they must
    // not reach back into it.
    for (qzmBox *b : m_boxes)
        b->ForgetPage();
    m_boxes.clear();
    m_placed.clear();
    m_slots.clear();
}

void PageWidget::setBackColor(qint32 c)
{
    // Setting the back colour clears the page to it, as Cls does: what was
    // drawn on the old background does not stay.
    m_backColor = c;
    Cls();
}

void PageWidget::Cls()
{
    BeforeUse(QRect(QPoint(0, 0), m_image.Image().size()));
    m_image.Fill(rf::OleColorToQColor(m_backColor));
    ShowAgain(QRegion(rect()));
}

void PageWidget::FillWithin(const QRegion &region)
{
    QImage &img = m_image.Image();
    if (img.isNull() || region.isEmpty())
        return;
    if (img.depth() != 32) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRegion(region);
        p.fillRect(img.rect(), rf::OleColorToQColor(m_backColor));
        return;
    }
    // The pixel QImage::fill gives for the colour.
    QImage one(1, 1, img.format());
    one.fill(rf::OleColorToQColor(m_backColor));
    const quint32 value = *reinterpret_cast<const quint32 *>(one.constBits());
    uchar *const bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    for (const QRect &r : region) {
        const QRect area = r.intersected(img.rect());
        if (area.isEmpty())
            continue;
        // Bands of a megabyte or more are worth a core of their own.
        const int minRows = std::max(1, int((qint64(1) << 20) / std::max<qint64>(1, qint64(area.width()) * 4)));
        rf::InBands(area.height(), minRows, [&](int first, int last) {
            for (int y = area.top() + first; y < area.top() + last; ++y) {
                auto *row = reinterpret_cast<quint32 *>(bits + stride * y);
                std::fill(row + area.left(), row + area.left() + area.width(), value);
            }
        });
    }
    ShowAgain(region);
}

void PageWidget::ShowAgain(const QRegion &region)
{
    // What the window shows of it, and of that what may look other than
    // before (ShowingOnly).
    QRegion shown = region.intersected(InSight());
    if (m_showingOnly)
        shown &= *m_showingOnly;
    if (!shown.isEmpty())
        update(shown);
}

float PageWidget::ScaleWidth() const
{
    return float(width() * rf::kTwipsPerPixel);
}

float PageWidget::ScaleHeight() const
{
    return float(height() * rf::kTwipsPerPixel);
}

bool PageWidget::FitImage()
{
    const bool keep = m_wholeRedraws == 0 || m_keepOnFit;
    const qint64 keyBefore = m_image.Image().cacheKey();
    const QSize before = m_image.Image().size();
    const bool fitted = rf::render::FitPageImage(m_image, size(), m_backColor,
                                                 keep ? rf::RoomyImage::Keep::Drawing : rf::RoomyImage::Keep::Nothing);
    if (keep && m_onResized && m_image.Image().size() != before)
        m_onResized(keyBefore, m_image.Image().cacheKey(), before, m_image.Image().size());
    return fitted;
}

bool PageWidget::CanHoldImage(QSize size) const
{
    size = size.expandedTo(QSize(1, 1));
    const QSize room = m_image.Room();
    if (size.width() <= room.width() && size.height() <= room.height())
        return true;
    // Memory asked for and given back untouched costs the system nothing.
    return !rf::NewLargeImage(size, QImage::Format_RGB32).isNull();
}

// ------------------------------------------------------------------ boxes

void PageWidget::AddBox(qzmBox *box)
{
    m_boxes.push_back(box);
    m_placed.push_back({box->geometry(), box->ShownOnPage()});
    if (!m_slotsStale)
        m_slots[box] = m_boxes.size() - 1;
}

void PageWidget::RemoveBox(qzmBox *box)
{
    // Boxes go last-made first, and a new box comes on top: the search
    // starts at the top.
    const auto it = std::find(m_boxes.rbegin(), m_boxes.rend(), box);
    if (it != m_boxes.rend()) {
        const auto at = std::next(it).base();
        const size_t slot = size_t(at - m_boxes.begin());
        m_placed.erase(m_placed.begin() + ptrdiff_t(slot));
        m_boxes.erase(at);
        // The last box (the usual one) moves no other.
        if (slot == m_boxes.size())
            m_slots.erase(box);
        else
            m_slotsStale = true;
    }
    if (m_focusBox == box)
        m_focusBox = nullptr;
    if (m_grabBox == box)
        m_grabBox = nullptr;
}

void PageWidget::RaiseBox(qzmBox *box)
{
    const auto it = std::find(m_boxes.begin(), m_boxes.end(), box);
    if (it != m_boxes.end()) {
        const auto p = m_placed.begin() + (it - m_boxes.begin());
        std::rotate(p, p + 1, m_placed.end());
        std::rotate(it, it + 1, m_boxes.end());
        m_slotsStale = true;
    }
}

void PageWidget::LowerBox(qzmBox *box)
{
    const auto it = std::find(m_boxes.begin(), m_boxes.end(), box);
    if (it != m_boxes.end()) {
        const auto p = m_placed.begin() + (it - m_boxes.begin());
        std::rotate(m_placed.begin(), p, p + 1);
        std::rotate(m_boxes.begin(), it, it + 1);
        m_slotsStale = true;
    }
}

void PageWidget::BoxPlaced(qzmBox *box, int hint)
{
    size_t slot = m_boxes.size();
    if (hint >= 0 && size_t(hint) < m_boxes.size() && m_boxes[size_t(hint)] == box) {
        slot = size_t(hint);
    } else {
        if (m_slotsStale) {
            m_slots.clear();
            for (size_t k = 0; k < m_boxes.size(); ++k)
                m_slots[m_boxes[k]] = k;
            m_slotsStale = false;
        }
        if (const auto it = m_slots.find(box); it != m_slots.end())
            slot = it->second;
    }
    if (slot < m_boxes.size())
        m_placed[slot] = {box->geometry(), box->ShownOnPage()};
}

qzmBox *PageWidget::BoxAt(const QPoint &at) const
{
    // A box is shown while the page is.
    if (!isVisible())
        return nullptr;
    for (size_t k = m_placed.size(); k-- > 0;) {
        if (m_placed[k].shown && m_placed[k].rect.contains(at))
            return m_boxes[k];
    }
    return nullptr;
}

QRect PageWidget::InSight() const
{
    // The page within its parents' places: what the window can show of it.
    QRect shown = rect();
    QPoint at(0, 0);
    for (const QWidget *w = this; w && !w->isWindow() && !shown.isEmpty(); w = w->parentWidget()) {
        at += w->pos();
        const QWidget *parent = w->parentWidget();
        if (parent)
            shown &= QRect(-at, parent->size());
    }
    return shown;
}

void PageWidget::UpdateBoxArea(const QRect &r)
{
    constexpr int kPieces = 64;
    if (m_wholeUpdatePending || r.isEmpty())
        return;
    // A place out of sight shows nothing again: the boxes of a big page
    // drawn again out of sight (the rest of an edit drawn in idle time)
    // neither ask for a paint nor make the page ask for one in whole.
    // A face away from what may look other than before (ShowingOnly) shows
    // what it showed.
    const QRect inSight = InSight();
    const QRect shown = r & inSight;
    if (shown.isEmpty() || (m_showingOnly && !m_showingOnly->intersects(shown)))
        return;
    if (++m_pendingBoxAreas > kPieces) {
        m_wholeUpdatePending = true;
        if (m_showingOnly)
            update(m_showingOnly->intersected(inSight));
        else
            update(inSight);
        return;
    }
    update(shown);
}

void PageWidget::SetFocusBox(qzmBox *box)
{
    m_focusBox = box;
}

// ---------------------------------------------------------------- painting

void PageWidget::paintEvent(QPaintEvent *event)
{
    m_pendingBoxAreas = 0;
    m_wholeUpdatePending = false;
    BeforeUse(event->rect(), true);
    QPainter p(this);
    p.drawImage(event->rect(), m_image.Image(), event->rect());
    // The faces over the picture, bottom first; the child windows of the
    // page (grip, band, guide lines) paint over them.
    // The painter is clipped to the region to repaint.
    const QRegion &dirty = event->region();
    const QRect bounds = event->rect();
    // A face hides all it covers: the faces under the topmost one covering
    // all of the part to paint are drawn, when their repaint waits, but not
    // painted.
    size_t from = 0;
    for (size_t k = m_placed.size(); k-- > 0;) {
        if (m_placed[k].shown && m_placed[k].rect.contains(bounds)) {
            from = k;
            break;
        }
    }
    for (size_t k = 0; k < m_placed.size(); ++k) {
        // Its place first: most boxes of a big diagram lie elsewhere.
        const Placed &b = m_placed[k];
        if (b.shown && b.rect.intersects(bounds) && dirty.intersects(b.rect)) {
            if (k < from)
                m_boxes[k]->PrepareFace();
            else
                m_boxes[k]->PaintFace(p, bounds);
        }
    }
}

void PageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitImage();
    emit Resized();
}

bool PageWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The tool tip of the box under the pointer; elsewhere, and over a
        // box without one, the page's own.
        auto *he = static_cast<QHelpEvent *>(event);
        if (qzmBox *b = BoxAt(he->pos())) {
            const QString tip = b->ToolTipText();
            if (!tip.isEmpty()) {
                QToolTip::showText(he->globalPos(), tip, this, b->geometry());
                return true;
            }
        }
    }
    return QWidget::event(event);
}

// ------------------------------------------------------------------- mouse

qzmBox *PageWidget::MouseTarget(const QMouseEvent *event) const
{
    // While a button is held the mouse belongs to what was pressed; a box
    // gone since gives the events to what lies under the pointer.
    if (m_grab == Grab::Box && m_grabBox)
        return m_grabBox;
    if (m_grab == Grab::Page)
        return nullptr;
    return BoxAt(event->position().toPoint());
}

void PageWidget::PageMousePress(QMouseEvent *event)
{
    emit mouseDown(rf::ButtonBitsOf(event->button()), rf::ShiftBitsOf(event->modifiers()),
                   float(event->position().x() * rf::kTwipsPerPixel),
                   float(event->position().y() * rf::kTwipsPerPixel));
}

qzmBox *PageWidget::StartGrab(const QMouseEvent *event)
{
    // A press while another button is held goes where the first one went.
    if (m_grabButtons != Qt::NoButton && m_grab != Grab::None) {
        m_grabButtons |= event->button();
        return MouseTarget(event);
    }
    qzmBox *b = BoxAt(event->position().toPoint());
    m_grab = b ? Grab::Box : Grab::Page;
    m_grabBox = b;
    m_grabButtons = event->button();
    // The keys go to the box pressed, or to the page itself.
    m_focusBox = b;
    if (b && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    return b;
}

void PageWidget::EndGrab()
{
    m_grab = Grab::None;
    m_grabBox = nullptr;
    m_grabButtons = Qt::NoButton;
}

void PageWidget::mousePressEvent(QMouseEvent *event)
{
    if (qzmBox *b = StartGrab(event))
        b->HandleMousePress(*event, event->position() - QPointF(b->pos()));
    else
        PageMousePress(event);
}

void PageWidget::mouseMoveEvent(QMouseEvent *event)
{
    // No button held: whatever held the mouse has lost it (a release that
    // went to another window).
    if (event->buttons() == Qt::NoButton)
        EndGrab();
    if (qzmBox *b = MouseTarget(event)) {
        b->HandleMouseMove(*event, event->position() - QPointF(b->pos()));
        return;
    }
    emit mouseMove(rf::ButtonBitsOf(event->buttons()), rf::ShiftBitsOf(event->modifiers()),
                   float(event->position().x() * rf::kTwipsPerPixel),
                   float(event->position().y() * rf::kTwipsPerPixel));
}

void PageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    qzmBox *b = MouseTarget(event);
    // The gesture ends with its last button.
    m_grabButtons &= ~event->button();
    if (m_grabButtons == Qt::NoButton)
        EndGrab();
    if (b) {
        b->HandleMouseRelease(*event, event->position() - QPointF(b->pos()));
        return;
    }
    emit MouseUp(rf::ButtonBitsOf(event->button()), rf::ShiftBitsOf(event->modifiers()),
                 float(event->position().x() * rf::kTwipsPerPixel),
                 float(event->position().y() * rf::kTwipsPerPixel));
}

void PageWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: a box gets its double click, the
    // empty page a press.
    if (qzmBox *b = StartGrab(event))
        b->HandleMouseDoubleClick(*event, event->position() - QPointF(b->pos()));
    else
        PageMousePress(event);
}

// -------------------------------------------------------------------- keys

void PageWidget::keyPressEvent(QKeyEvent *event)
{
    if (qzmBox *b = m_focusBox) {
        b->HandleKeyPress(*event);
        return;
    }
    emit KeyDown(rf::KeyCodeOf(event->key()), rf::ShiftBitsOf(event->modifiers()));
}

void PageWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (qzmBox *b = m_focusBox) {
        b->HandleKeyRelease(*event);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PageWidget::focusOutEvent(QFocusEvent *event)
{
    // Focus that goes to another control leaves no box with the keys; a
    // window or a menu that takes it for a while gives it back to the box.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_focusBox = nullptr;
    QWidget::focusOutEvent(event);
}

/*
 * Holds rows of caption, picture and check mark in m_items and paints the part that the scroll
 * bar's value, counted in whole rows, brings into view. Changes to the items go through Refresh(),
 * which first fits the bar's range to the row count and then asks for a repaint. Pointer events
 * are turned into a row by rowAt() and selectAt(), which also runs a timer that scrolls near the
 * edges, and are then passed to the host as signals. m_selected is a bare row number: adding,
 * removing or exchanging items does not move it.
 */
#include "controls/picture_list_box.h"

#include "platform/dispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <cmath>

namespace {

// An index that names no item, reported to the caller as a by-name call
// reports it.
rf::DispatchError OutOfRange(const char *member)
{
    return rf::DispatchError(9, QStringLiteral("Subscript out of range"), QString::fromLatin1(member));
}

constexpr int kBarWidth = 17;
constexpr int kAutoScrollMs = 100;
}  // namespace

fsImgListBox::fsImgListBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_selectionColor = palette().color(QPalette::Highlight);
    m_backColor = palette().color(QPalette::Base);

    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(QStringLiteral("VScroll"));
    m_bar->setMinimum(0);
    m_bar->setMaximum(0);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(1);
    m_bar->hide();
    // Any change of the bar's value repaints through this connection, so code that scrolls needs
    // to do no more than call setValue().
    connect(m_bar, &QScrollBar::valueChanged, this, [this] { update(); });

    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(kAutoScrollMs);
    connect(m_autoScroll, &QTimer::timeout, this, &fsImgListBox::autoScrollTick);
}

fsImgListBox::~fsImgListBox() = default;

// ---- items ----------------------------------------------------------------

void fsImgListBox::AddItem(const QString &itmCaption, const QImage &itmIcon, bool Redraw)
{
    m_items.append(Item{itmCaption, itmIcon, false});
    if (Redraw)
        Refresh();
}

void fsImgListBox::Clear()
{
    m_items.clear();
    m_bar->setValue(0);
    layoutBar();
    Refresh();
}

int fsImgListBox::ListCount() const
{
    return int(m_items.size()) - 1;
}

QString fsImgListBox::list(int ItemIndex) const
{
    if (ItemIndex < 0 || ItemIndex >= m_items.size())
        return QString();
    return m_items.at(ItemIndex).caption;
}

QImage fsImgListBox::icon(int ItemIndex) const
{
    if (ItemIndex < 0 || ItemIndex >= m_items.size())
        return QImage();
    return m_items.at(ItemIndex).icon;
}

bool fsImgListBox::value(int ItemIndex) const
{
    if (ItemIndex < 0 || ItemIndex >= m_items.size())
        return false;
    return m_items.at(ItemIndex).checked;
}

void fsImgListBox::setValue(int ItemIndex, bool checked)
{
    if (ItemIndex < 0 || ItemIndex >= m_items.size())
        return;
    m_items[ItemIndex].checked = checked;
    Refresh();
}

QString fsImgListBox::Text() const
{
    if (m_selected < 0 || m_selected >= m_items.size())
        throw OutOfRange("Text");
    return m_items.at(m_selected).caption;
}

void fsImgListBox::Refresh()
{
    rangeBar();
    update();
}

void fsImgListBox::RemoveItem(int ItemIndex)
{
    if (ItemIndex < 0 || m_items.size() <= 1)
        throw OutOfRange("RemoveItem");
    // An index past the end is brought back to the last row: with five items, index 9 removes item
    // 4. The check above has already made sure that at least two items exist.
    m_items.removeAt(std::min<qsizetype>(ItemIndex, m_items.size() - 1));
    Refresh();
}

void fsImgListBox::MoveItem(int ItemIndex, int DestIndex)
{
    const qsizetype n = m_items.size();
    if (ItemIndex < 0 || DestIndex < 0 || ItemIndex >= n || DestIndex >= n)
        throw OutOfRange("MoveItem");
    // The two rows trade places and those between them stay put, unlike a move that shifts them.
    // m_selected keeps its row number and so may now name the other item.
    m_items.swapItemsAt(ItemIndex, DestIndex);
    Refresh();
}

void fsImgListBox::SetValue(int ItemIndex, int ValType, const QVariant &NewValue)
{
    if (ItemIndex < 0 || ItemIndex >= m_items.size())
        return;
    Item &it = m_items[ItemIndex];
    switch (ValType) {
    case 0:
        if (!NewValue.canConvert<QString>())
            return;
        it.caption = NewValue.toString();
        break;
    case 1:
        // An invalid QVariant is the way to take a picture away. A valid value that cannot become
        // an image leaves the old one and skips the repaint, as the unsuitable kinds do in the
        // other cases.
        if (NewValue.canConvert<QImage>())
            it.icon = NewValue.value<QImage>();
        else if (!NewValue.isValid())
            it.icon = QImage();
        else
            return;
        break;
    case 2:
        if (!NewValue.canConvert<bool>())
            return;
        it.checked = NewValue.toBool();
        break;
    default:
        return;
    }
    Refresh();
}

QVariant fsImgListBox::GetValue(int ItemIndex, int ValType) const
{
    if (ItemIndex < 0 || ItemIndex >= m_items.size())
        return QVariant();
    const Item &it = m_items.at(ItemIndex);
    switch (ValType) {
    case 0:
        return it.caption;
    case 1:
        return it.icon;
    case 2:
        return it.checked;
    default:
        return QVariant();
    }
}

// ---- scrolling --------------------------------------------------------------

int fsImgListBox::getMaxScroll() const
{
    return m_bar->maximum();
}

int fsImgListBox::getScrollValue() const
{
    return m_bar->value();
}

void fsImgListBox::Scroll(int ScrollLine)
{
    if (ScrollLine < 0 || ScrollLine > m_bar->maximum())
        return;
    m_bar->setValue(ScrollLine);
}

bool fsImgListBox::scrollBarShown() const
{
    // isHidden() tells whether the bar itself was hidden, while isVisible() would also be false as
    // long as the window is not shown. surfaceWidth() relies on the same test.
    return !m_bar->isHidden();
}

void fsImgListBox::NewBorderStyle(int MyBorderStyle)
{
    m_borderStyle = MyBorderStyle;
    layoutBar();
    update();
}

void fsImgListBox::setSelected(int index)
{
    if (index == m_selected)
        return;
    // The number is stored unchecked, so it may name no item; Text() does the check when the
    // caption is asked for.
    m_selected = index;
    update();
}

int fsImgListBox::frameWidth() const
{
    return (m_borderStyle == 1 || m_borderStyle == 2) ? 1 : 0;
}

int fsImgListBox::surfaceHeight() const
{
    return std::max(0, height() - 2 * frameWidth());
}

int fsImgListBox::surfaceWidth() const
{
    const int bar = m_bar->isHidden() ? 0 : kBarWidth;
    return std::max(0, width() - 2 * frameWidth() - bar);
}

// The bar is shown only while the rows do not all fit; its maximum leaves
// the last row fully visible at the bottom. While hidden it allows no
// scrolling, so no row can be scrolled out of reach.
void fsImgListBox::rangeBar()
{
    const int count = int(m_items.size());
    const int surface = surfaceHeight();
    if (count == 0 || m_itemHeight <= 0 || surface >= count * m_itemHeight) {
        m_bar->hide();
        // Lowering the maximum to 0 also pulls the bar's value to 0, so painting and rowAt() start
        // from row 0 again once all rows fit.
        m_bar->setMaximum(0);
        return;
    }
    const int fw = frameWidth();
    m_bar->setGeometry(width() - fw - kBarWidth, fw, kBarWidth, surface);
    // With a surface of 100 pixels and rows of 24, four rows fit whole, so ten rows give a maximum
    // of 10 - 4 = 6. Scrolled there, rows 6 to 9 take up 96 pixels and the last one is fully
    // visible.
    m_bar->setMaximum(std::max(0, count - surface / m_itemHeight));
    m_bar->show();
}

void fsImgListBox::layoutBar()
{
    rangeBar();
}

void fsImgListBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBar();
    update();
}

// ---- painting -------------------------------------------------------------

QImage fsImgListBox::checkMark(bool white)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(white ? Qt::white : Qt::black, 2);
    p.setPen(pen);
    const QPointF pts[] = {{3, 8}, {6.5, 11.5}, {13, 4}};
    p.drawPolyline(pts, 3);
    return img;
}

void fsImgListBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int fw = frameWidth();
    p.fillRect(rect(), m_backColor);
    if (fw) {
        const QPalette &pal = palette();
        if (m_borderStyle == 1) {
            p.setPen(pal.color(QPalette::WindowText));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else {
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(width() - 1, 0, width() - 1, height() - 1);
            p.drawLine(0, height() - 1, width() - 1, height() - 1);
        }
    }
    // The zero test has to come before the division by m_itemHeight further down; the background
    // and the frame are painted by now, so an empty list still looks complete.
    if (m_itemHeight <= 0 || m_items.isEmpty())
        return;

    const int sw = surfaceWidth();
    const int sh = surfaceHeight();
    p.setClipRect(fw, fw, sw, sh);
    const int scroll = m_bar->value();
    // Row i spans list y i*ItemHeight .. (i+1)*ItemHeight; the surface top
    // shows y = scroll*ItemHeight.
    p.translate(fw, fw - scroll * m_itemHeight);

    if (m_selected != -1) {
        // The selection goes down before the rows, so that pictures, check marks and captions lie
        // on top of it. It is one pixel taller than a row.
        p.fillRect(0, m_selected * m_itemHeight, sw, m_itemHeight + 1, m_selectionColor);
        if (m_focusRect) {
            QStyleOptionFocusRect opt;
            opt.initFrom(this);
            opt.rect = QRect(0, m_selected * m_itemHeight, sw, m_itemHeight + 1);
            opt.backgroundColor = m_selectionColor;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
        }
    }

    const QFontMetrics fm(font());
    // This counts one row more than fits whole, for the one cut by the bottom edge: with 100
    // pixels and rows of 24 at scroll 2, it gives 2 + 4 = 6, where rows 2 to 5 are whole and row 6
    // shows 4 pixels.
    const int last = std::min(scroll + sh / m_itemHeight, int(m_items.size()) - 1);
    for (int i = scroll; i <= last; ++i) {
        const Item &it = m_items.at(i);
        // Picture, mark and caption are all centred on this line of the row. For row 2 with rows
        // of 24 it is 48 + 12 = 60, so a picture 16 high starts at 52.
        const double c = i * m_itemHeight + m_itemHeight / 2.0;
        if (!it.icon.isNull()) {
            const QRectF target(m_leftMargin, c - m_iconHeight / 2.0, m_iconWidth, m_iconHeight);
            p.drawImage(target.toRect(), it.icon);
        }
        const bool sel = (i == m_selected);
        if (it.checked) {
            const QImage mark = checkMark(sel);
            p.drawImage(QPointF(0, std::round(c - mark.height() / 2.0)), mark);
        }
        p.setPen(sel ? Qt::white : Qt::black);
        const double top = c - fm.height() / 2.0;
        // drawText() takes the baseline, hence the ascent added to the top of the text. The
        // picture's width is counted even for a row without one, which keeps the captions in one
        // column.
        p.drawText(QPointF(m_leftMargin + m_iconWidth + 2, std::round(top) + fm.ascent()), it.caption);
    }
}

// ---- pointer and keys -----------------------------------------------------

int fsImgListBox::rowAt(int y) const
{
    if (m_itemHeight <= 0)
        return -1;
    const int listY = y - frameWidth() + m_bar->value() * m_itemHeight;
    // Flooring matters above row 0: with a frame of 1 and no scrolling, y 0 gives list y -1 and
    // row -1. Integer division would give 0 and select the first row from the frame.
    return int(std::floor(double(listY) / m_itemHeight));
}

void fsImgListBox::selectAt(int y, bool press, bool release)
{
    const int old = m_selected;
    int row = rowAt(y);
    if (row < 0 || row >= m_items.size())
        row = -1;
    m_selected = row;
    if (release) {
        m_autoScroll->stop();
    } else if (press || m_dragging) {
        // The top and bottom strips of the surface, each one row high, start the scrolling. With
        // 100 pixels and rows of 24, a distance over 76 scrolls down, one under 24 scrolls up, and
        // anything between stops it. Starting a running timer begins its interval again, so the
        // first step comes 100 ms after the latest move.
        const int d = y - frameWidth();
        if (d > surfaceHeight() - m_itemHeight) {
            m_autoDown = true;
            m_autoScroll->start();
        } else if (d < m_itemHeight) {
            m_autoDown = false;
            m_autoScroll->start();
        } else {
            m_autoScroll->stop();
        }
    }
    if (m_selected != old)
        update();
}

// Just the bar moves here. m_selected catches up at the next pointer move or at the release, when
// selectAt() works out the row with the new scroll value.
void fsImgListBox::autoScrollTick()
{
    const int v = m_bar->value();
    if (m_autoDown) {
        if (v < m_bar->maximum())
            m_bar->setValue(v + 1);
    } else if (v > 0) {
        m_bar->setValue(v - 1);
    }
}

void fsImgListBox::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_pressedInside = true;
    selectAt(int(event->position().y()), true, false);
    emitMouse(&fsImgListBox::mouseDown, event, int(event->button()));
}

void fsImgListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        selectAt(int(event->position().y()), false, false);
    emitMouse(&fsImgListBox::mouseMove, event, int(event->buttons()));
}

void fsImgListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The second press of a double click arrives as mouseDoubleClickEvent(), which does not set
    // m_dragging. Its release therefore stops the timer but leaves the selection alone.
    const bool wasDragging = m_dragging;
    m_dragging = false;
    if (wasDragging)
        selectAt(int(event->position().y()), false, true);
    else
        m_autoScroll->stop();
    emitMouse(&fsImgListBox::MouseUp, event, int(event->button()));
    // A double click arrives as press, release, double click, release. The host gets Click for the
    // first release, then dblClick, and for the last release MouseUp alone.
    if (m_skipNextRelease) {
        m_skipNextRelease = false;
        return;
    }
    if (m_pressedInside) {
        m_pressedInside = false;
        emit Click();
    }
}

void fsImgListBox::mouseDoubleClickEvent(QMouseEvent *)
{
    // The selection stays the one of the first click of the pair.
    m_skipNextRelease = true;
    m_pressedInside = false;
    emit dblClick();
}

void fsImgListBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int count = int(m_items.size());
    if (key == Qt::Key_Up) {
        // Starting from -1, Up leaves the selection at -1 and Down goes to row 0. At either end of
        // the list the selection stays where it is.
        if (m_selected - 1 >= 0)
            --m_selected;
    } else if (key == Qt::Key_Down) {
        if (count == 0)
            return;
        if (m_selected + 1 < count)
            ++m_selected;
    }
    if (m_itemHeight > 0) {
        // Runs for other keys too, and moves the bar by at most one row. That keeps pace with a
        // selection that also moves by one, but a selection set far outside the view takes several
        // key presses to come into sight.
        const int scrollTop = m_bar->value() * m_itemHeight;
        const int y = m_selected * m_itemHeight;
        if (y > scrollTop + surfaceHeight() && m_bar->value() < m_bar->maximum())
            m_bar->setValue(m_bar->value() + 1);
        else if (y < scrollTop && m_bar->value() > 0)
            m_bar->setValue(m_bar->value() - 1);
    }
    update();
    emit KeyDown(key, ShiftOf(event->modifiers()));
    // Keys that produce no text, such as the arrows, raise KeyDown alone. Of a longer text, just
    // the first UTF-16 unit is passed on.
    if (!event->text().isEmpty())
        emit KeyPress(event->text().at(0).unicode());
}

void fsImgListBox::keyReleaseEvent(QKeyEvent *event)
{
    emit KeyUp(event->key(), ShiftOf(event->modifiers()));
}

int fsImgListBox::ShiftOf(Qt::KeyboardModifiers m)
{
    // The bits add up, so Shift with Alt gives 1 + 4 = 5.
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

void fsImgListBox::emitMouse(void (fsImgListBox::*signal)(int, int, int, int), QMouseEvent *event, int qtButtons)
{
    // A press or release hands in the one button that changed, a move all buttons held, so a move
    // with left and right down reports 1 + 2 = 3.
    const int button = ((qtButtons & Qt::LeftButton) ? 1 : 0) | ((qtButtons & Qt::RightButton) ? 2 : 0)
                       | ((qtButtons & Qt::MiddleButton) ? 4 : 0);
    // List coordinates: y includes the scroll offset.
    const int x = int(event->position().x()) - frameWidth();
    // With a frame of 1, rows of 24 and a scroll value of 3, a pointer at y 30 is reported as 29 +
    // 72 = 101, which lies in row 4. A negative row height counts as 0 here.
    const int y = int(event->position().y()) - frameWidth() + m_bar->value() * std::max(0, m_itemHeight);
    emit(this->*signal)(button, ShiftOf(event->modifiers()), x, y);
}

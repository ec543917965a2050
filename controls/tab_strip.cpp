#include "controls/tab_strip.h"

#include <algorithm>
#include <vector>

#include "controls/tab_pane.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace {

// Rect from left, top, right, bottom with right and bottom exclusive.
QRect FromLTRB(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}

void RaisedEdge(QPainter &p, const QRect &r, bool left, bool top, bool right, bool bottom,
                const QPalette &pal)
{
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    p.setPen(pal.color(QPalette::Light));
    if (top)
        p.drawLine(l, t, rr, t);
    if (left)
        p.drawLine(l, t, l, b);
    p.setPen(pal.color(QPalette::Dark));
    if (bottom)
        p.drawLine(l, b, rr, b);
    if (right)
        p.drawLine(rr, t, rr, b);
}

// The toolkit's tab shape for a strip style: tabs above (0, 1), below
// (2, 3), at the left (4, 6) or at the right (5, 7).
QTabBar::Shape TabShape(int style)
{
    return style <= 1 ? QTabBar::RoundedNorth
           : style <= 3 ? QTabBar::RoundedSouth
           : (style == 4 || style == 6) ? QTabBar::RoundedWest
                                        : QTabBar::RoundedEast;
}

// The control less the band of tabs on the side the style puts them.
QRect BodyArea(int style, int W, int H, int TW, int TH)
{
    QRect body(0, 0, W, H);
    switch (style) {
    case 0: case 1: body.setTop(TH); break;
    case 2: case 3: body.setBottom(H - TH - 1); break;
    case 4: case 6: body.setLeft(TW); break;
    default: body.setRight(W - TW - 1); break;
    }
    return body;
}

// The sides of the selected tab's raised edge: all but the one it shares
// with the body.
struct Edges
{
    bool left = true, top = true, right = true, bottom = true;
};

Edges SelectedTabEdges(int style)
{
    Edges e;
    switch (style) {
    case 0: case 1: e.bottom = false; break;
    case 2: case 3: e.top = false; break;
    case 4: case 6: e.right = false; break;
    default: e.left = false; break;
    }
    return e;
}

// The top-left corner of tab `i` (1 to n): the tabs run from the start or
// from the end of the side the style puts them on.
QPoint TabCorner(int style, int i, int n, int W, int H, int TW, int TH)
{
    switch (style) {
    case 0: return {(i - 1) * TW, 0};
    case 1: return {W - n * TW + (i - 1) * TW - 1, 0};
    case 2: return {(i - 1) * TW, H - TH - 1};
    case 3: return {W - n * TW + (i - 1) * TW - 1, H - TH - 1};
    case 4: return {0, (i - 1) * TH};
    case 5: return {W - TW - 1, (i - 1) * TH};
    case 6: return {0, H - n * TH + (i - 1) * TH - 1};
    default: return {W - TW - 1, H - n * TH + (i - 1) * TH - 1};
    }
}

// A caption wider than its tab is drawn smaller, whole, inside it.
void ShrinkFontToFit(QPainter &p, const QString &caption, int tabWidth)
{
    const double room = std::max(1, tabWidth - 8);
    const double need = QFontMetricsF(p.font()).horizontalAdvance(caption);
    if (need > room && p.font().pointSizeF() > 0) {
        QFont smaller = p.font();
        smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() * room / need));
        p.setFont(smaller);
    }
}

} // namespace

ctlTabs::ctlTabs(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlTabs"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ctlTabs::~ctlTabs()
{
    m_panes.clear();
}

void ctlTabs::setThemed(bool v)
{
    m_themed = v;
    DrawTabs();
}

void ctlTabs::Init()
{
    QList<QWidget *> controls;
    for (QWidget *w : findChildren<QWidget *>())
        controls << w;
    for (QObject *o : children())
        if (auto *page = qobject_cast<QWidget *>(o))
            m_panes.push_back(CreateTabStripPane(page, page, controls));
}

void ctlTabs::setTabsWidth(qint32 v)
{
    m_tabsWidth = v;
    DrawTabs();
}

void ctlTabs::setTabsHeight(qint32 v)
{
    m_tabsHeight = v;
    DrawTabs();
}

void ctlTabs::setTabs(qint16 n)
{
    if (n < 1)
        return;
    while (m_captions.size() > n)
        m_captions.removeLast();
    while (m_captions.size() < n)
        m_captions.append(QString());
    qint16 old = m_selected;
    const bool lowered = m_selected > n;
    if (lowered)
        m_selected = n;
    DrawTabs();
    if (lowered)
        emit TabClick(old, n);
}

void ctlTabs::setSelectedTab(qint16 v)
{
    const qint16 old = m_selected;
    m_selected = qint16(std::clamp<int>(v, 1, tabs()));
    DrawTabs();
    emit TabClick(old, m_selected);
}

void ctlTabs::setStyle(qint32 v)
{
    if (v < 0 || v > 7)
        return;
    m_style = v;
    DrawTabs();
}

void ctlTabs::setCaptionAlignment(qint32 v)
{
    if (v < 0 || v > 8)
        return;
    m_captionAlignment = v;
    DrawTabs();
}

QString ctlTabs::Caption(int i) const
{
    if (i < 1 || i > m_captions.size())
        return QString();
    return m_captions[i - 1];
}

bool ctlTabs::setCaption(int i, const QString &text)
{
    if (i < 1 || i > m_captions.size())
        return false;
    m_captions[i - 1] = text;
    DrawTabs();
    return true;
}

QRect ctlTabs::TabRect(int i) const
{
    if (i < 1 || i > int(m_rects.size()))
        return QRect();
    return m_rects[size_t(i - 1)];
}

int ctlTabs::HitTest(const QPoint &p) const
{
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const QRect &r = m_rects[i];
        // Edges included: the stored rectangle's right and bottom are exclusive.
        if (p.x() >= r.left() && p.x() <= r.left() + r.width() && p.y() >= r.top()
            && p.y() <= r.top() + r.height())
            return int(i) + 1;
    }
    return 0;
}

void ctlTabs::DrawTabs()
{
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    const int TW = m_tabsWidth, TH = m_tabsHeight, n = tabs();
    m_backing = QImage(W, H, QImage::Format_RGB32);
    const QColor back = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                       : palette().color(QPalette::Window);
    m_backing.fill(back);
    QPainter p(&m_backing);

    m_body = BodyArea(m_style, W, H, TW, TH);
    DrawBody(p);
    if (m_fit) {
        const QRect page = m_body.adjusted(8, 8, -8, -8);
        for (QObject *o : children())
            if (auto *w = qobject_cast<QWidget *>(o))
                w->setGeometry(page);
    }

    m_rects.assign(size_t(n), QRect());
    QFont normal = font();
    QFont active = font();
    active.setBold(!active.bold());
    for (int i = 1; i <= n; ++i) {
        const QPoint corner = TabCorner(m_style, i, n, W, H, TW, TH);
        // Right and bottom exclusive: neighbouring tabs share a pixel column
        // or row, and the band overlaps the body's edge by one pixel.
        const QRect outer = FromLTRB(corner.x(), corner.y(), corner.x() + TW + 1, corner.y() + TH + 1);
        m_rects[size_t(i - 1)] = DrawTabShape(p, i, outer);
        p.setFont(i == m_selected ? active : normal);
        DrawCaption(p, i, outer);
        p.setClipping(false);
    }
    p.end();
    update();
}

// The frame of the body, themed or as a raised edge.
void ctlTabs::DrawBody(QPainter &p)
{
    if (m_themed) {
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = m_body;
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        frame.shape = TabShape(m_style);
        p.fillRect(m_body, palette().color(QPalette::Window));
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    } else {
        p.fillRect(m_body, palette().color(QPalette::Button));
        RaisedEdge(p, m_body, true, true, true, true, palette());
    }
}

// Draws tab `i` in `outer` (the selected one joined to the body, the others
// a pixel inside); gives the rectangle the tab took, which is where a click
// picks it.
QRect ctlTabs::DrawTabShape(QPainter &p, int i, const QRect &outer)
{
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    if (m_themed) {
        QStyleOptionTab tab;
        tab.initFrom(this);
        tab.rect = i == m_selected ? outer : inner;
        // Each tab paints its own rectangle and no more: a style may paint
        // a selected tab's joint with the body further than the tab reaches.
        p.setClipRect(tab.rect);
        tab.shape = TabShape(m_style);
        const int n = tabs();
        tab.position = n == 1 ? QStyleOptionTab::OnlyOneTab
                       : i == 1 ? QStyleOptionTab::Beginning
                       : i == n ? QStyleOptionTab::End
                                : QStyleOptionTab::Middle;
        tab.state = QStyle::State_Enabled;
        if (i == m_selected)
            tab.state |= QStyle::State_Selected;
        if (i == m_hot)
            tab.state |= QStyle::State_MouseOver;
        style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &p, this);
        return tab.rect;
    }
    if (i == m_selected) {
        const Edges e = SelectedTabEdges(m_style);
        p.fillRect(outer, palette().color(QPalette::Button));
        RaisedEdge(p, outer.adjusted(0, 0, -1, -1), e.left, e.top, e.right, e.bottom, palette());
        return outer;
    }
    p.fillRect(inner, i == m_hot ? palette().color(QPalette::Midlight) : palette().color(QPalette::Mid));
    return inner;
}

// Tab `i`'s caption where the caption alignment puts it in `outer`, in the
// font the tab set.
void ctlTabs::DrawCaption(QPainter &p, int i, const QRect &outer)
{
    const QString cap = m_captions[i - 1];
    ShrinkFontToFit(p, cap, m_tabsWidth);
    const QFontMetricsF fm(p.font());
    const double cw = fm.horizontalAdvance(cap), ch = fm.height();
    const double ol = outer.left(), ot = outer.top(), orr = outer.left() + outer.width(),
                 ob = outer.top() + outer.height();
    double x = ol + 3, y = ot + 2;
    switch (m_captionAlignment % 3) {
    case 1: x = ol + (orr - ol) / 2 - cw / 2 - 1; break;
    case 2: x = orr - cw - 4; break;
    default: break;
    }
    switch (m_captionAlignment / 3) {
    case 1: y = ot + (ob - ot) / 2 - ch / 2 - 1; break;
    case 2: y = ob - ch - 2; break;
    default: break;
    }
    if (i != m_selected && m_themed)
        y += 2;
    p.setPen(palette().color(QPalette::ButtonText));
    p.setClipRect(outer);
    p.drawText(QPointF(x, y + fm.ascent()), cap);
}

void ctlTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_backing);
}

void ctlTabs::resizeEvent(QResizeEvent *)
{
    DrawTabs();
}

void ctlTabs::mousePressEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit > 0)
        setSelectedTab(qint16(hit));
}

void ctlTabs::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit > 0) {
        m_hot = hit;
        DrawTabs();
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    m_hot = -1;
}

void ctlTabs::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        setSelectedTab(qint16(m_selected - 1));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setSelectedTab(qint16(m_selected + 1));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

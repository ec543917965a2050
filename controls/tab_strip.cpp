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

    QRect body(0, 0, W, H);
    bool eL = true, eT = true, eR = true, eB = true;
    switch (m_style) {
    case 0: case 1: body.setTop(TH); eB = false; break;
    case 2: case 3: body.setBottom(H - TH - 1); eT = false; break;
    case 4: case 6: body.setLeft(TW); eR = false; break;
    default: body.setRight(W - TW - 1); eL = false; break;
    }
    m_body = body;
    if (m_themed) {
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = body;
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        frame.shape = m_style <= 1 ? QTabBar::RoundedNorth
                      : m_style <= 3 ? QTabBar::RoundedSouth
                      : (m_style == 4 || m_style == 6) ? QTabBar::RoundedWest
                                                       : QTabBar::RoundedEast;
        p.fillRect(body, palette().color(QPalette::Window));
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    } else {
        p.fillRect(body, palette().color(QPalette::Button));
        RaisedEdge(p, body, true, true, true, true, palette());
    }
    if (m_fit) {
        const QRect page = body.adjusted(8, 8, -8, -8);
        for (QObject *o : children())
            if (auto *w = qobject_cast<QWidget *>(o))
                w->setGeometry(page);
    }

    m_rects.assign(size_t(n), QRect());
    QFont normal = font();
    QFont active = font();
    active.setBold(!active.bold());
    for (int i = 1; i <= n; ++i) {
        const int tw = TW;
        int l = 0, t = 0;
        switch (m_style) {
        case 0: l = (i - 1) * TW; t = 0; break;
        case 1: l = W - n * TW + (i - 1) * TW - 1; t = 0; break;
        case 2: l = (i - 1) * TW; t = H - TH - 1; break;
        case 3: l = W - n * TW + (i - 1) * TW - 1; t = H - TH - 1; break;
        case 4: l = 0; t = (i - 1) * TH; break;
        case 5: l = W - TW - 1; t = (i - 1) * TH; break;
        case 6: l = 0; t = H - n * TH + (i - 1) * TH - 1; break;
        default: l = W - TW - 1; t = H - n * TH + (i - 1) * TH - 1; break;
        }
        // Right and bottom exclusive: neighbouring tabs share a pixel column
        // or row, and the band overlaps the body's edge by one pixel.
        const QRect outer = FromLTRB(l, t, l + tw + 1, t + TH + 1);
        QColor text;
        // Each tab paints its own rectangle and no more: a style may paint
        // a selected tab's joint with the body further than the tab reaches.
        p.setClipRect(outer);
        if (m_themed) {
            QStyleOptionTab tab;
            tab.initFrom(this);
            tab.rect = i == m_selected ? outer : FromLTRB(l + 1, t + 1, l + tw, t + TH);
            p.setClipRect(tab.rect);
            tab.shape = m_style <= 1 ? QTabBar::RoundedNorth
                        : m_style <= 3 ? QTabBar::RoundedSouth
                        : (m_style == 4 || m_style == 6) ? QTabBar::RoundedWest
                                                         : QTabBar::RoundedEast;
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
            p.setFont(i == m_selected ? active : normal);
            text = palette().color(QPalette::ButtonText);
            m_rects[size_t(i - 1)] = tab.rect;
        } else if (i == m_selected) {
            p.fillRect(outer, palette().color(QPalette::Button));
            RaisedEdge(p, outer.adjusted(0, 0, -1, -1), eL, eT, eR, eB, palette());
            p.setFont(active);
            text = palette().color(QPalette::ButtonText);
            m_rects[size_t(i - 1)] = outer;
        } else {
            const QRect inner = FromLTRB(l + 1, t + 1, l + tw, t + TH);
            p.fillRect(inner, i == m_hot ? palette().color(QPalette::Midlight) : palette().color(QPalette::Mid));
            p.setFont(normal);
            text = palette().color(QPalette::ButtonText);
            m_rects[size_t(i - 1)] = inner;
        }
        const QString cap = m_captions[i - 1];
        // A caption wider than its tab is drawn smaller, whole, inside it.
        {
            const double room = std::max(1, tw - 8);
            const double need = QFontMetricsF(p.font()).horizontalAdvance(cap);
            if (need > room && p.font().pointSizeF() > 0) {
                QFont smaller = p.font();
                smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() * room / need));
                p.setFont(smaller);
            }
        }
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
        p.setPen(text);
        p.setClipRect(outer);
        p.drawText(QPointF(x, y + fm.ascent()), cap);
        p.setClipping(false);
    }
    p.end();
    update();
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

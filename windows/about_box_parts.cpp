#include "windows/about_box_parts.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace rf {

// ---- AboutShape ---------------------------------------------------------------

AboutShape::AboutShape(QWidget *parent, const QString &name, const QRect &geometry) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AboutShape::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void AboutShape::setBorderColor(const QColor &c)
{
    m_border = c;
    update();
}

void AboutShape::setBorderWidth(int pixels)
{
    m_borderWidth = std::max(0, pixels);
    update();
}

void AboutShape::setRounded(bool rounded)
{
    m_rounded = rounded;
    update();
}

void AboutShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_rounded);
    // The border lies inside the bounds, as wide as asked.
    const double half = m_borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setBrush(m_fill.isValid() ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    if (m_borderWidth > 0 && m_border.isValid())
        p.setPen(QPen(m_border, m_borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    else
        p.setPen(Qt::NoPen);
    if (m_rounded) {
        const double radius = std::min(r.width(), r.height()) / 4.0;
        p.drawRoundedRect(r, radius, radius);
    } else {
        p.drawRect(r);
    }
}

// ---- AboutLine -----------------------------------------------------------------

AboutLine::AboutLine(QWidget *parent, const QString &name, int x1, int y1, int x2, int y2, int borderWidth)
    : QWidget(parent), m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int left = std::min(x1, x2) / 15;
    const int top = std::min(y1, y2) / 15;
    const int w = std::max(borderWidth, std::abs(x2 - x1) / 15);
    const int h = std::max(borderWidth, std::abs(y2 - y1) / 15);
    setGeometry(left, top, w, h);
}

void AboutLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// ---- HyperlinkLabel ---------------------------------------------------------------

HyperlinkLabel::HyperlinkLabel(QWidget *parent, const QString &name, const QRect &geometry, const QColor &back)
    : QLabel(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setUnderline(true);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    setPalette(pal);
    SetLinkColor(QColor(0, 0, 255));
    setCursor(Qt::PointingHandCursor);
}

void HyperlinkLabel::SetLinkColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}

void HyperlinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SetLinkColor(QColor(255, 128, 0));
    QLabel::mousePressEvent(event);
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    SetLinkColor(QColor(0, 0, 255));
    // The address is one of the window's own, never outside input.
    if (rect().contains(event->position().toPoint()) && !m_url.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(m_url));
}

// ---- LinkListView ---------------------------------------------------------------

LinkListView::LinkListView(const QStringList &items, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ListaLigaduras"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bind list"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("texto"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(items.join(QLatin1Char('\n')));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(260, 320);
}

QString LinkListView::Text() const
{
    return m_text->toPlainText();
}

} // namespace rf

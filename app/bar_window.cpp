/*
 * Gives the tool bars their common base: a frameless tool window with a translucent highlight
 * square that moves behind the hovered button. The square is one label, created off to the left,
 * which Frame and Park only move about. A derived bar creates its controls first and then calls
 * ApplyLook and Magnetizar.
 */
#include "app/bar_window.h"

#include "app/bar_host.h"
#include "app/icon_strip.h"
#include "model/settings.h"
#include "windows/common_dialogs.h"
#include "windows/magnetic.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Needs a running QApplication, because the highlight colour comes from a temporary widget's
// palette. The outline is drawn with 23, not 24, since drawRect covers one pixel more than the
// size it is given.
QPixmap FramePicture()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor hl = QWidget().palette().color(QPalette::Highlight);
    QColor fill = hl;
    fill.setAlpha(60);
    p.fillRect(0, 0, 24, 24, fill);
    p.setPen(hl);
    p.drawRect(0, 0, 23, 23);
    return pm;
}

} // namespace

// The window has no parent and closing it does not delete it, so its creator owns it. Mouse
// tracking lets moves without a pressed button reach the bar.
BarWindow::BarWindow(BarHost &host, const QString &name, const QString &caption, int w, int h)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_host(&host)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(w, h);
    setMouseTracking(true);
    m_sel = new QLabel(this);
    m_sel->setObjectName(QStringLiteral("sel"));
    m_sel->setPixmap(FramePicture());
    m_sel->setGeometry(-500, 0, 24, 24);
    m_sel->lower();
}

void BarWindow::Frame(QWidget *button)
{
    m_sel->move(button->x() - 3, button->y() - 3);
    m_sel->lower();
}

void BarWindow::Park(int left)
{
    m_sel->move(left, m_sel->y());
}

void BarWindow::ApplyLook()
{
    modMisc::ApplyDialogLook(this, m_host->EnhancedLook());
}

void BarWindow::Magnetizar()
{
    if (::GS(QStringLiteral("misc"), QStringLiteral("magnetic"), QString()).toString() == QLatin1String("1"))
        m_host->Magnetic().AddWindow(this, m_host->Window());
}

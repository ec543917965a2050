/*
 * Lays out a popup grid with one button per font and turns it into a blocking choice. Exec shows
 * the popup and runs a local event loop; a click goes through Choose, which records the index and
 * hides the popup, and hideEvent ends the loop. Closing the popup any other way leaves the -1 that
 * Exec set beforehand.
 */
#include "app/font_columns_popup.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QToolButton>

#include <algorithm>

FontColumnsPopup::FontColumnsPopup(const QStringList &fonts, int perColumn, bool preview, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("FontColumnsPopup"));
    setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    const int per = perColumn > 0 ? perColumn : std::max<int>(1, int(fonts.size()));
    for (int i = 0; i < fonts.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(fonts[i]);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (preview) {
            QFont face(fonts[i]);
            face.setPointSizeF(font().pointSizeF());
            b->setFont(face);
        }
        connect(b, &QToolButton::clicked, this, [this, i] { Choose(i); });
        grid->addWidget(b, i % per, i / per);
        m_buttons << b;
    }
    // Rounded up, so a partly filled last column counts: 7 fonts at 3 per column give (7 + 2) / 3
    // = 3.
    m_columns = fonts.isEmpty() ? 0 : (int(fonts.size()) + per - 1) / per;
}

QToolButton *FontColumnsPopup::Button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void FontColumnsPopup::Choose(int index)
{
    m_chosen = index;
    hide();
}

int FontColumnsPopup::Exec(const QPoint &globalPos)
{
    m_chosen = -1;
    move(globalPos);
    QEventLoop loop;
    m_loop = &loop;
    show();
    // A hide that came before exec would have called quit too early, and the loop would then wait
    // with nothing left to end it.
    if (isVisible())
        loop.exec();
    m_loop = nullptr;
    return m_chosen;
}

void FontColumnsPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}

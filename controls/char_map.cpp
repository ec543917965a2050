/*
 * Draws the whole character grid once into an image, and each paint copies that image and adds two
 * marker frames, so moving the mouse never redraws the characters. Mouse positions become codes
 * through CodeAt; a move shifts the hover marker and reports its code, a release does the same for
 * the click marker. The window turns the first report into its preview text and the second into an
 * insertion in the target field. Setting another font rebuilds the image.
 */
#include "controls/char_map.h"
#include "platform/window_place.h"

#include "chrome/translate.h"
#include "platform/cp1252.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

ctlCharMap::ctlCharMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("charmap"));
    // Without tracking, moves would arrive only while a button is held, and the preview would not
    // follow the pointer.
    setMouseTracking(true);
    setFixedSize(kCell * kCols, kCell * kRows);
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    // Comes after the size is fixed, because the image is made as large as the widget is now.
    DrawCharMap();
}

void ctlCharMap::setFontName(const QString &face)
{
    QFont f = font();
    f.setFamily(face);
    setFont(f);
    DrawCharMap();
}

QString ctlCharMap::CharOf(int code)
{
    // The grid has 15 x 17 = 255 cells, so 254 is the last code and 255 gives an empty string.
    if (code < 0 || code > 254)
        return QString();
    const char c = char(code);
    return rf::fromCp1252(&c, 1);
}

int ctlCharMap::CodeAt(const QPoint &p)
{
    // Tested before dividing: -5 / 16 is 0 in C++, which would count a point left of the grid as
    // column 0.
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int c = p.x() / kCell;
    const int r = p.y() / kCell;
    if (c >= kCols || r >= kRows)
        return -1;
    // Point (40, 35) lies in column 2, row 2, which is code 2 + 15 * 2 = 32.
    return c + kCols * r;
}

void ctlCharMap::DrawCharMap()
{
    m_image = QImage(width(), height(), QImage::Format_RGB32);
    m_image.fill(palette().color(QPalette::Button));
    QPainter p(&m_image);
    p.setFont(font());
    const QFontMetrics fm(font());
    const QColor grid = palette().color(QPalette::Base);
    for (int r = 0; r < kRows; ++r) {
        p.setPen(grid);
        p.drawLine(0, kCell * r, width(), kCell * r);
        for (int c = 0; c < kCols; ++c) {
            const QString ch = CharOf(c + kCols * r);
            const int w = fm.horizontalAdvance(ch);
            p.setPen(palette().color(QPalette::ButtonText));
            // Centred across the cell by half the advance; the baseline sits one ascent below the
            // cell's top.
            p.drawText(kCell * c + kCell / 2 - w / 2, kCell * r + fm.ascent(), ch);
            // The vertical lines span the full height, so one pass along the first row is enough.
            if (r == 0) {
                p.setPen(grid);
                p.drawLine(kCell * c, 0, kCell * c, height());
            }
        }
    }
    p.end();
    update();
}

void ctlCharMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(QRect(m_s, QSize(kCell + 1, kCell + 1)));
    // Painted second, so the click marker covers the hover marker when both are on one cell.
    p.setPen(QPen(palette().color(QPalette::Dark), 2));
    p.drawRect(QRect(m_q, QSize(kCell + 1, kCell + 1)));
}

void ctlCharMap::mouseMoveEvent(QMouseEvent *event)
{
    const int code = CodeAt(event->position().toPoint());
    // Outside the grid (a held button drags the pointer away) nothing is
    // reported and no character is made.
    if (code < 0)
        return;
    // The reverse of CodeAt: code 32 gives column 2, row 2, so the marker goes to (32, 32).
    m_s = QPoint(kCell * (code % kCols), kCell * (code / kCols));
    update();
    emit CharSel(code);
}

void ctlCharMap::mouseReleaseEvent(QMouseEvent *event)
{
    const int code = CodeAt(event->position().toPoint());
    if (code < 0)
        return;
    // A directly connected slot runs before the marker moves and still reads the previous cell
    // from SelectionMarker.
    emit CharClick(code);
    m_q = QPoint(kCell * (code % kCols), kCell * (code / kCols));
    update();
}

void ctlCharMap::resizeEvent(QResizeEvent *)
{
    // The grid has one size only.
    if (size() != QSize(kCell * kCols, kCell * kRows))
        resize(kCell * kCols, kCell * kRows);
}

CharMapWindow::CharMapWindow(QWidget *owner, const QString &fontName,
                             std::function<QPlainTextEdit *()> target)
    : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint), m_target(std::move(target))
{
    setObjectName(QStringLiteral("ch"));
    // No place of its own: centred on the main window, wholly on its screen.
    rf::PlaceOnMainWindowWhenShown(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Mapa de caracteres"));
    m_map = new ctlCharMap(this);
    m_map->move(0, 0);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, 272, 241, 2);
    m_preview = new QLabel(QStringLiteral("a"), this);
    m_preview->setObjectName(QStringLiteral("cpreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setGeometry(0, 274, 241, 57);
    setFixedSize(241, 332);

    if (QPlainTextEdit *t = m_target ? m_target() : nullptr)
        t->setFocus();
    modIdioma::TraducirFormulario(this, QStringLiteral("ch"));
    m_map->setFontName(fontName);
    QFont pf(fontName);
    pf.setPointSize(36);
    m_preview->setFont(pf);

    connect(m_map, &ctlCharMap::CharSel, this, [this](qint32 code) { m_preview->setText(ctlCharMap::CharOf(code)); });
    connect(m_map, &ctlCharMap::CharClick, this, [this](qint32 code) { Insert(code); });
}

void CharMapWindow::Insert(int code)
{
    // Asked anew at each insertion, since the field may have gone while this window stayed open.
    QPlainTextEdit *t = m_target ? m_target() : nullptr;
    if (!t)
        return;
    QTextCursor c = t->textCursor();
    // In front of a selection, never over it.
    const int p = std::min(c.position(), c.anchor());
    c.clearSelection();
    // With characters 3 to 7 selected the new one goes in at 3; the selection is dropped but its
    // text stays.
    c.setPosition(p);
    c.insertText(ctlCharMap::CharOf(code));
    // textCursor() gave a copy, so the field's own caret moves only when it is handed back.
    t->setTextCursor(c);
    t->setFocus();
}

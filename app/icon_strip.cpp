/*
 * Paints the icons in code, so no picture file is loaded. On the first request Build runs Draw
 * once for each cell number and sets the results side by side in one strip, which is then kept for
 * the life of the program. Single cells, icons and the menu strip are all cut or converted from
 * that kept strip. The small shape helpers change the painter's pen and brush and do not put them
 * back, so the order of calls within a cell matters.
 */
#include "app/icon_strip.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace rf::IconStrip {

namespace {

// The top right corner is cut from (10,1) to (13,4), and the two lines meeting at (10,4) close the
// folded triangle. A letter or arrow for the same cell must be drawn after it, as the white fill
// covers what is there.
void Page(QPainter &p, const QColor &fold = QColor(80, 80, 80))
{
    p.setPen(fold);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// Four strokes at y 3, 6, 9 and 12 within columns 2 to 13. A stroke 8 wide starts at 2 when left,
// at 2 + (12 - 8) / 2 = 4 when centred and at 14 - 8 = 6 when right.
void Lines(QPainter &p, int align)  // 0 left, 1 centre, 2 right, 3 justify
{
    p.setPen(QColor(30, 30, 30));
    const int widths[4] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const int w = align == 3 ? 12 : widths[i];
        int x = 2;
        if (align == 1)
            x = 2 + (12 - w) / 2;
        else if (align == 2)
            x = 14 - w;
        // Both end points are painted, hence the - 1: a width of 12 from x 2 ends at 13.
        p.drawLine(x, 3 + i * 3, x + w - 1, 3 + i * 3);
    }
}

// The second box is paler and covers the first where they overlap, so the order of the arguments
// decides which lies in front. Outlines reach one pixel past the given size: QRect(1, 1, 6, 5)
// paints columns 1 to 7 and rows 1 to 6.
void Boxes(QPainter &p, const QRect &a, const QRect &b, const QColor &c = QColor(40, 90, 170))
{
    p.setPen(c.darker());
    p.setBrush(c);
    p.drawRect(a);
    p.setBrush(c.lighter(140));
    p.drawRect(b);
}

void Letter(QPainter &p, const QString &t, const QColor &c, bool bold = true, bool italic = false,
            bool underline = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size is in pixels, not points, so the letter keeps its fit in the 16-pixel cell whatever
    // the screen's resolution.
    f.setPixelSize(12);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, t);
}

void Globe(QPainter &p)
{
    p.setPen(QColor(20, 80, 160));
    p.setBrush(QColor(120, 180, 240));
    p.drawEllipse(2, 2, 11, 11);
    p.drawLine(2, 8, 13, 8);
    p.drawEllipse(5, 2, 5, 11);
}

void Arrow(QPainter &p, int x1, int y1, int x2, int y2, const QColor &c)
{
    p.setPen(QPen(c, 1.5));
    p.drawLine(x1, y1, x2, y2);
    // The line runs backwards, from the tip to the tail. Changing length or angle keeps its first
    // point, so both head strokes stay fixed to the tip. For an arrow from (7,8) to (15,8) the
    // angle is 180, and the strokes leave the tip at 215 and 145 degrees.
    const QLineF l(x2, y2, x1, y1);
    QLineF h1 = l, h2 = l;
    h1.setLength(4);
    h2.setLength(4);
    h1.setAngle(l.angle() + 35);
    h2.setAngle(l.angle() - 35);
    p.drawLine(h1);
    p.drawLine(h2);
}

// Expects a fresh painter on a transparent cell, as several cases rely on the default empty brush.
// Numbers without a case, such as 23 and 24, leave the cell blank.
void Draw(QPainter &p, int i)
{
    const QColor blue(40, 90, 170), red(190, 40, 40), green(40, 140, 60), dark(50, 50, 50);
    switch (i) {
    case 1: Page(p); break;                                             // new
    case 2:                                                             // open
        p.setPen(QColor(140, 100, 20));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygon({{1, 4}, {6, 4}, {7, 6}, {14, 6}, {14, 13}, {1, 13}}));
        break;
    case 3:                                                             // save
        p.setPen(dark);
        p.setBrush(blue);
        p.drawRect(2, 2, 11, 11);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 7, 4);
        break;
    case 4:                                                             // print
        p.setPen(dark);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 6, 13, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 7, 4);
        break;
    case 5: Page(p); Arrow(p, 6, 11, 14, 5, green); break;              // export
    case 6: Boxes(p, QRect(1, 3, 10, 7), QRect(5, 7, 9, 7)); break;     // new box
    case 7:                                                             // delete
        p.setPen(QPen(red, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case 8: case kLink:                                                 // link
        Boxes(p, QRect(1, 1, 6, 5), QRect(8, 9, 6, 5));
        // Boxes left its own blue pen set, so the connector needs the dark one chosen again.
        p.setPen(QPen(dark, 1));
        p.drawLine(4, 6, 4, 11);
        p.drawLine(4, 11, 8, 11);
        break;
    case 9:                                                             // copy
        p.setPen(dark);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 9);
        p.drawRect(6, 5, 8, 9);
        break;
    case 10:                                                            // paste
        p.setPen(dark);
        p.setBrush(QColor(200, 160, 90));
        p.drawRect(2, 2, 10, 12);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 8, 9);
        break;
    case 11: {                                                          // undo
        p.setPen(QPen(blue, 2));
        QPainterPath path;
        path.moveTo(4, 7);
        path.cubicTo(7, 2, 14, 4, 12, 12);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.drawLine(4, 7, 4, 3);
        p.drawLine(4, 7, 8, 7);
        break;
    }
    case 12: Lines(p, 0); break;
    case 13: Lines(p, 1); break;
    case 14: Lines(p, 2); break;
    case 32: Lines(p, 3); break;
    case 15: Letter(p, QStringLiteral("C"), red); break;                // text colour
    case 16: Letter(p, QStringLiteral("a"), blue); break;               // font
    case 17: Boxes(p, QRect(1, 2, 6, 5), QRect(1, 9, 11, 5)); break;    // align bar
    case 18:                                                            // exit
        p.setPen(dark);
        p.setBrush(QColor(150, 110, 60));
        p.drawRect(3, 1, 8, 14);
        Arrow(p, 7, 8, 15, 8, red);
        break;
    case 19: Globe(p); break;                                           // web page
    case 20: Page(p); Letter(p, QStringLiteral("J"), red); break;
    case 21: Page(p); Letter(p, QStringLiteral("B"), blue); break;
    case 22: Page(p); Letter(p, QStringLiteral("G"), green); break;
    case 25: Page(p); Letter(p, QStringLiteral("W"), blue); break;
    case 26: case kShadow:                                              // shadows
        // The shadow goes first: it fills columns 5 to 14 and rows 5 to 13, and the box then
        // covers all but a strip at the right and bottom.
        p.fillRect(5, 5, 10, 9, QColor(140, 140, 140));
        Boxes(p, QRect(1, 1, 10, 9), QRect(1, 1, 10, 9));
        break;
    case 27: {                                                          // background
        QLinearGradient g(0, 0, 0, 16);
        g.setColorAt(0, QColor(90, 150, 230));
        g.setColorAt(1, Qt::white);
        p.fillRect(1, 1, 14, 14, g);
        p.setPen(dark);
        // No brush has been set in this cell, so the frame leaves the gradient visible. Its size
        // is 13 because the outline adds a pixel, matching the 14-pixel fill.
        p.drawRect(1, 1, 13, 13);
        break;
    }
    case 28: Letter(p, QStringLiteral("?"), blue); break;               // help
    case 29: case 30: case 31: {                                        // thumbnail sizes / picture selector
        const int s = i == 29 ? 6 : (i == 30 ? 9 : 13);
        p.setPen(dark);
        p.setBrush(QColor(120, 190, 120));
        // Halving the spare room centres the square; sizes 6, 9 and 13 start at 5, 3 and 1, the
        // odd half pixel being dropped.
        p.drawRect((16 - s) / 2, (16 - s) / 2, s, s);
        break;
    }
    case 33:                                                            // borders
        p.setPen(QPen(blue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 3, 12, 10);
        break;
    case 34: Arrow(p, 2, 13, 13, 3, dark); break;                       // arrows
    case 35:                                                            // grid
        p.setPen(dark);
        for (int y = 2; y < 16; y += 4)
            for (int x = 2; x < 16; x += 4)
                p.drawPoint(x, y);
        break;
    case 36:                                                            // advanced settings: ticked box
        p.setPen(dark);
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 11, 11);
        p.setPen(QPen(green, 2));
        p.drawPolyline(QPolygon({{4, 8}, {7, 11}, {12, 4}}));
        break;
    case 37: Globe(p); break;                                           // internet
    case 38: Boxes(p, QRect(1, 1, 5, 4), QRect(9, 10, 5, 4)); p.setPen(dark); p.drawLine(4, 5, 11, 10); break;
    case 39: Boxes(p, QRect(5, 1, 6, 4), QRect(1, 11, 5, 4)); p.setPen(dark); p.drawLine(8, 5, 8, 8); p.drawLine(3, 8, 12, 8); p.drawLine(3, 8, 3, 11); p.drawLine(12, 8, 12, 11); break;
    case 40: case 41: {                                                 // organic lines
        Boxes(p, QRect(1, 1, 5, 4), QRect(9, 10, 5, 4));
        QPainterPath path;
        path.moveTo(4, 5);
        if (i == 40)
            path.lineTo(11, 10);
        else
            path.cubicTo(4, 12, 11, 3, 11, 10);
        // In the curved form the control points lie straight below the start and straight above
        // the end, so the line leaves and arrives vertically.
        p.setPen(QPen(green, 2));
        // Boxes leaves a brush set, and drawPath would fill the curve with it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case 42:                                                            // brace lines
        p.setPen(QPen(dark, 1.5));
        p.drawLine(6, 2, 6, 14);
        p.drawLine(6, 2, 10, 2);
        p.drawLine(6, 14, 10, 14);
        p.drawLine(3, 8, 6, 8);
        break;
    case 43: case 46: case 47:                                          // connectors, elbow
        Boxes(p, QRect(1, 1, 5, 4), QRect(9, 10, 5, 4));
        // 43 and 47 give the same picture; only 46 is green.
        p.setPen(QPen(i == 46 ? green : dark, 1.5));
        p.drawLine(3, 5, 3, 12);
        p.drawLine(3, 12, 9, 12);
        break;
    case 44: Boxes(p, QRect(1, 1, 9, 8), QRect(6, 6, 9, 8), green); break;  // properties: overlapping boxes
    case 45:                                                            // magnet
        p.setPen(QPen(red, 3));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree, anticlockwise from the right. Starting at 180
        // and turning 180 gives the lower half, whose ends (3,7) and (13,7) meet the two legs
        // below.
        p.drawArc(3, 2, 10, 10, 180 * 16, 180 * 16);
        p.drawLine(3, 3, 3, 7);
        p.drawLine(13, 3, 13, 7);
        break;
    case 48:                                                            // select all
        p.setPen(QPen(blue, 1, Qt::DashLine));
        p.drawRect(1, 1, 13, 13);
        Boxes(p, QRect(3, 3, 4, 4), QRect(8, 8, 4, 4));
        break;
    case 49: Letter(p, QStringLiteral("i"), blue); break;              // about
    case 50: Boxes(p, QRect(2, 3, 12, 10), QRect(2, 3, 12, 10)); break;
    case 51: p.setPen(blue.darker()); p.setBrush(blue); p.drawRoundedRect(2, 3, 12, 10, 4, 4); break;
    case 52: p.setPen(blue.darker()); p.setBrush(blue); p.drawEllipse(1, 3, 14, 10); break;
    case 53: p.setPen(blue.darker()); p.setBrush(blue); p.drawPolygon(QPolygon({{8, 1}, {15, 8}, {8, 15}, {1, 8}})); break;
    // The guide stands upright beside the boxes' shared left edge at x 2; the next case has it
    // lying along their tops.
    case kAlignTop: Boxes(p, QRect(2, 1, 5, 6), QRect(2, 9, 10, 5)); p.setPen(red); p.drawLine(1, 0, 1, 15); break;
    case kAlignLeftEdge: Boxes(p, QRect(1, 2, 6, 5), QRect(9, 2, 5, 10)); p.setPen(red); p.drawLine(0, 1, 15, 1); break;
    case kEqualHeight: Boxes(p, QRect(1, 3, 5, 10), QRect(9, 3, 5, 10)); break;
    case kEqualWidth: Boxes(p, QRect(2, 1, 11, 5), QRect(2, 9, 11, 5)); break;
    // The same two squares serve both cases; swapping the arguments puts the upper left one over
    // or under the other.
    case kToFront: Boxes(p, QRect(5, 5, 9, 9), QRect(1, 1, 9, 9)); break;
    case kToBack: Boxes(p, QRect(1, 1, 9, 9), QRect(5, 5, 9, 9)); break;
    case kMore: Letter(p, QStringLiteral("»"), dark); break;
    case kBrighter: p.setPen(dark); p.setBrush(QColor(255, 230, 80)); p.drawEllipse(3, 3, 10, 10); Letter(p, QStringLiteral("+"), dark); break;
    case kDarker: p.setPen(dark); p.setBrush(QColor(110, 90, 20)); p.drawEllipse(3, 3, 10, 10); Letter(p, QStringLiteral("-"), Qt::white); break;
    case kScale: Boxes(p, QRect(1, 8, 5, 5), QRect(6, 1, 9, 9)); break;
    case kCentreV: Boxes(p, QRect(5, 1, 6, 5), QRect(2, 9, 12, 5)); p.setPen(red); p.drawLine(8, 0, 8, 15); break;
    case kCentreH: Boxes(p, QRect(1, 5, 5, 6), QRect(9, 2, 5, 12)); p.setPen(red); p.drawLine(0, 8, 15, 8); break;
    // Boxes paints only two, so the third is added by hand. It is 3 high, not 4, because its
    // outline from row 12 then ends on row 15, the last of the cell.
    case kSpreadV: Boxes(p, QRect(4, 0, 8, 4), QRect(4, 6, 8, 4)); p.setPen(dark); p.setBrush(blue); p.drawRect(4, 12, 8, 3); break;
    case kSpreadH: Boxes(p, QRect(0, 4, 4, 8), QRect(6, 4, 4, 8)); p.setPen(dark); p.setBrush(blue); p.drawRect(12, 4, 3, 8); break;
    case kMirrorL: Boxes(p, QRect(9, 4, 6, 8), QRect(0, 4, 6, 8)); Arrow(p, 9, 2, 3, 2, red); break;
    case kMirrorR: Boxes(p, QRect(0, 4, 6, 8), QRect(9, 4, 6, 8)); Arrow(p, 6, 2, 12, 2, red); break;
    case kBold: Letter(p, QStringLiteral("B"), dark, true); break;
    case kItalic: Letter(p, QStringLiteral("I"), dark, false, true); break;
    case kUnderline: Letter(p, QStringLiteral("U"), dark, false, false, true); break;
    case kSolid: p.setPen(dark); p.setBrush(blue); p.drawRect(2, 3, 11, 10); break;
    case kTransparent: p.setPen(QPen(blue, 1, Qt::DashLine)); p.setBrush(Qt::NoBrush); p.drawRect(2, 3, 11, 10); break;
    // The frame is the same in both margin cells. This fill leaves 3 clear pixels on each side,
    // the next one leaves 1.
    case kMarginMore: p.setPen(dark); p.setBrush(Qt::NoBrush); p.drawRect(1, 1, 13, 13); p.fillRect(5, 5, 6, 6, blue); break;
    case kMarginLess: p.setPen(dark); p.setBrush(Qt::NoBrush); p.drawRect(1, 1, 13, 13); p.fillRect(3, 3, 10, 10, blue); break;
    case kSeparator: p.setPen(QColor(128, 128, 128)); p.drawLine(0, 0, 0, 15); p.setPen(Qt::white); p.drawLine(1, 0, 1, 15); break;
    default: break;
    }
}

QImage Build()
{
    QImage img(kCell * kCount, kCell, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the strip and each cell are cleared before painting.
    img.fill(Qt::transparent);
    // A new named cell is drawn only if its number is below kCount, so the two must grow together.
    for (int i = 1; i < kCount; ++i) {
        // A separate image cuts off strokes that pass the cell's edge, which would otherwise run
        // into the neighbour, and its new painter starts without the last cell's pen and brush.
        QImage cell(kCell, kCell, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        // This hint governs shapes, not text: letters can still have partly covered edge pixels,
        // which MenuStrip has to settle.
        p.setRenderHint(QPainter::Antialiasing, false);
        Draw(p, i);
        p.end();
        QPainter s(&img);
        s.drawImage(i * kCell, 0, cell);
    }
    return img;
}

} // namespace

// The first call draws text, so it must come after the application object exists. The reference
// stays valid until the program ends.
const QImage &Strip()
{
    static const QImage strip = Build();
    return strip;
}

QImage MenuStrip()
{
    // Pixels at least half covered keep their own colour, solid; the rest
    // become the transparent magenta (no pink fringe round letters). Made
    // once: every main window shows it.
    static const QImage menu = [] {
        // In this format colours are not multiplied by their alpha, so a half-covered pixel has
        // its full colour to keep when made solid.
        const QImage src = Strip().convertToFormat(QImage::Format_ARGB32);
        QImage img(kCell * kMenuCells, kCell, QImage::Format_RGB888);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = src.pixel(x, y);
                // Alpha 128 becomes solid and 127 becomes the mask. Blank cells therefore come out
                // entirely magenta.
                img.setPixel(x, y, qAlpha(c) >= 128 ? (c | 0xFF000000u) : kMask);
            }
        return img;
    }();
    return menu;
}

QImage Cell(int index)
{
    // Copying from beyond the image would give a transparent picture, not a null one, and Icon
    // tells a bad number by the null. Cell 0 is refused too, though it lies in the strip.
    if (index < 1 || index >= kCount)
        return QImage();
    return Strip().copy(index * kCell, 0, kCell, kCell);
}

// Needs the application object, as it makes a pixmap. A number with no drawing still gives an
// icon, only a blank one.
QIcon Icon(int index)
{
    const QImage c = Cell(index);
    return c.isNull() ? QIcon() : QIcon(QPixmap::fromImage(c));
}

} // namespace rf::IconStrip

#pragma once
// Link lines: the line stage of the full redraw (`RedibujarLineas`, declared
// with the other stages in render/stages.h), the geometry it shares with the
// arrowhead stage and the main window (`DameCentro`, `Intersect_Line_Rect`),
// the nine commands of the menu "Tipo de líneas", and PageBatch, which lets
// the stages of this folder draw their many small pieces on the screen page
// through one open painter.
//
// Every link of `lista` ("parent,child") is drawn on its own in the style
// `TipoLinea`:
//   0 direct            a line between the centres (ending on the child's
//                       grown rectangle when arrowheads are on)
//   1 trunk             down to the middle height, across, down to the child
//   2 organic straight  two filled triangles tapering to the child
//   3 organic curved    a filled region between two Bezier curves
//   4 / 8 brace         one Bezier leaving horizontally / vertically
//   5 / 6 connectors    underlines 45 twips below both boxes joined by a
//                       straight line / a Bezier
//   7 elbow             a bar from the parent, a bevelled corner, a thin line
// Any other value draws nothing. Links that do not parse or name a box that
// does not exist are skipped.
#include "model/document.h"
#include "graphics/cont.h"
#include "render/page_pieces.h"
#include "render/stages.h"

#include <QColor>
#include <QLine>
#include <QPen>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace rf::render {

// Centre of a box along one axis: Left + Width / 2 when WoH is true, else
// Top + Height / 2.
double DameCentro(const BoxData &box, bool WoH);
double DameCentro(const Document &doc, int index, bool WoH);

// Tests the sides of the rectangle in the order left, top, right, bottom
// against the segment (x1, y1)-(x2, y2) with SegmentIntersect (the side
// first); the first side crossed strictly inside both gives (IX, IY) and
// true. False when no side is crossed; IX, IY are then left alone.
bool Intersect_Line_Rect(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2, int32_t &IX, int32_t &IY);

// Step count of every Bezier link curve: `CalidadLineasOrganicas` as a
// 16-bit integer, at least 1 (a document may hold 0 or a negative value).
int16_t LineCurveSteps(const DocumentSettings &s);
// Divisor of the organic curved style: `InclinacionLineasOrganicas`, at
// least 1.
int LineSlopeDivisor(const DocumentSettings &s);

// The line stage with the outer border width given (what GetBorderW
// answers); RedibujarLineas reads it from the document.
void RedibujarLineasB(const Document &doc, clsSurface &Disp, float b);

// Forgets the links' curves kept from earlier redraws.
void ClearLineCurves();

// ---- the menu "Tipo de líneas" --------------------------------------------

struct LineStyleCommand
{
    const char *menuItem;   // objectName of the menu item
    const char *caption;    // design-time caption (the language file replaces it)
    const char *shortcut;   // "" for none
    int icon;               // icon number (the item's tag)
    int tipoLinea;          // value the command gives TipoLinea
    bool separatorBefore;   // a separator stands before the item
};

// The nine commands in menu order.
const std::array<LineStyleCommand, 9> &LineStyleCommands();
// The command of a menu item by its name (case-insensitive); null when none.
const LineStyleCommand *LineStyleCommandFor(const QString &menuItem);
// What every line-style command does to the document before the window
// marks its item (CheckLineMenu) and redraws: TipoLinea := value.
void SetTipoLinea(Document &doc, int value);

// ---- PageBatch -------------------------------------------------------------

// A stage of this folder draws hundreds of thousands of small lines on a
// big diagram (the drop shadow draws one line per pixel row of nine
// rectangles per box; each Bezier link is fifty lines). On the screen page
// each surface call would open and close a painter; PageBatch is a screen
// surface over the same page that keeps one painter open for its lifetime
// and draws plain lines, filled boxes and polygons with the same pens and
// the same device points as clsCont does, so the pixels are the same.
// Solid aliased lines of one pen are handed to the painter together, and
// one-pixel rows of one colour stacked under each other are filled as one
// rectangle (opaque either way, so nothing changes on the page).
// Anti-aliased lines and polygons, and the filled boxes among them, are
// kept in order and drawn together when something else is to be drawn or
// the batch ends; many of them are drawn in bands of the page on several
// threads (see PagePieces), with the same pixels.
// Everything else goes through clsCont's own members on the open painter.
// The page shows what was drawn once the batch ends.
//
// The batch starts with the page surface's pen, fill, position and
// anti-aliasing, and gives pen, fill and position back to it when it ends.
class PageBatch : public clsCont
{
public:
    // A batch over Disp's page, or null when Disp is not a screen surface
    // over a page that a painter can be opened on (the caller then draws
    // on Disp itself).
    static std::unique_ptr<PageBatch> Open(clsSurface &Disp);
    ~PageBatch() override;

    void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
               const QString &sStyle = QString()) override;
    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override;

protected:
    QPainter *OpenPainter() override;
    void ClosePainter(QPainter *p) override;

private:
    PageBatch(clsCont &owner, QImage *page, float tx, float ty);
    // Twips to pixels as clsCont turns them (halves to even).
    QPoint Px(float x, float y) const;
    QRect Reach(float x1, float y1, float x2, float y2, int width) const;
    int32_t PxX(float x) const;
    int32_t PxY(float y) const;
    // A one-pixel row to fill; joined with the rows before it when they
    // make one rectangle.
    void FillRow(const QRect &r, const QColor &colour);
    // Draws everything kept: the anti-aliased pieces or the plain lines
    // and rows (never both are waiting).
    void Flush();
    void FlushPieces();
    void FlushPlain();
    // Anti-aliasing of the painter on or off.
    void Smooth(bool on);
    // The colour of a colour number, kept while the number stays the same.
    const QColor &Colour(int32_t c);

    clsCont &m_owner;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PagePieces> m_pieces;
    float m_tx;
    float m_ty;
    double m_invX;
    double m_invY;
    bool m_fifteen;
    QRect m_pending;
    QColor m_pendingColour;
    std::vector<QLine> m_lines;
    // The pen last set on the painter for plain lines.
    bool m_smooth = false;
    bool m_penSet = false;
    bool m_penSmooth = false;
    QRgb m_penColor = 0;
    int m_penWidth = 0;
    int m_penStyle = 0;
    // The last line's end, given and in pixels.
    bool m_endSet = false;
    float m_endX = 0;
    float m_endY = 0;
    QPoint m_end;
    bool m_colourSet = false;
    int32_t m_lastColour = 0;
    QColor m_colour;
};

// Runs `draw` with a surface to draw on: a PageBatch over Disp's page when
// one can be opened, else Disp itself.
template <typename F> void WithPageBatch(clsSurface &Disp, F &&draw)
{
    if (std::unique_ptr<PageBatch> batch = PageBatch::Open(Disp)) {
        draw(static_cast<clsSurface &>(*batch));
    } else {
        draw(Disp);
    }
}

} // namespace rf::render

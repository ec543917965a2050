#pragma once
// The full redraw of the page (`RedibujarTodo`) in its fixed order of
// stages, the page growth (`ComprobarEspacio`), the grid dots (`Grilla`) and
// the paper limits.
//
// The renderer works on the document model and a drawing surface; what
// belongs to the main window (clearing the page and its back colour, the
// scroll bars, the log, the undo snapshot) comes in through RedrawHost, so
// the window only forwards to it and tests or benchmarks can run it on a
// page image of their own (PageImage) with a host of their own.
#include "model/codes.h"
#include "model/document.h"
#include "pictures/picture_batch.h"
#include "platform/large_image.h"
#include "platform/notices.h"
#include "render/redraw_host.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rf {
class clsSurface;
class PageClip;
}

namespace rf::render {

// The document's pictures decoded side by side before anything is drawn
// (pictures::DecodePictures), for the boxes that show one and the page's
// background picture file. `budget` false: an export or a print, which waits
// for every picture; with `budget` the drawing is the page's, and the
// pictures it draws from a copy kept at their size (PictureCopyKept) are
// left out. The batch returned stays current while the drawing runs; null
// when another batch is.
std::unique_ptr<pictures::PictureBatch> DecodeDocumentPictures(const Document &doc, RedrawHost &hooks,
                                                               bool budget = true);

// The whole page from scratch, in this order: clear, grow the page, scroll
// bars (not for NumOpt 98; flags 1 for 97, else 0), background by FondoTipo
// (0 colour, 1 picture, 99 white, other values keep the page's colour), the
// gradient preset SelGradient (not for FondoTipo 99 or SinFondo), then the
// stages with their log lines "redraw_before", shadows "redraw_shadows",
// lines "redraw_lines", arrows "redraw_arrows", borders "redraw_borders",
// pictures "redraw_images" (ForPrint = NumOpt 88), then unless SinCuadricula
// the grid dots (Grid and GridP) and the paper limits (dibujarlimites), and
// last, unless NumOpt is 99, the undo snapshot.
//
// Before all that the box pictures not decoded yet (and the background
// picture) are decoded side by side (DecodeDocumentPictures): for an
// ordinary redraw as the host's PictureWait says (under its budget, or a
// moment at most with the rest arriving later), without a budget for the
// flattening of an export or a print (SinCuadricula), and not at all during
// a live drag (NumOpt 98), whose redraws draw what is decoded already.
//
// `Screen` is the surface the page is painted through (the main window's
// screen surface cCont, whatever surface its own caller named).
//
// Nothing is shown during the redraw: what failed (the pictures that cannot
// be drawn) comes back as messages in order, for the caller to show once
// the redraw is over.
Notices RedibujarTodo(Document &doc, clsSurface &Screen, RedrawHost &hooks, bool SinCuadricula = false,
                      int NumOpt = kRedrawOrdinary, bool SinFondo = false);

// The settings the page is drawn with: the state of the run (undo level,
// paths, flags of the windows) left out.
DocumentSettings DrawingSettings(const DocumentSettings &s);

// Grows the page so that every box fits with 240 twips to spare, never
// shrinking it; PageGrown becomes 1 for growth in height, 2 in width, 3
// when it was 1 and the width grows too. `known`, when given, holds the
// boxes' edges as last read, and is brought up to date.
class BoxEdges;
void ComprobarEspacio(Document &doc, int &PageGrown, BoxEdges *known = nullptr);

// What the grid dots of a page picture were drawn over: the page's pixel
// under each one-pixel dot, as it was before the dot. A box's face copied
// from the page after the dots (a face drawn later, or a redraw kept) puts
// these back and so shows what it would have shown at the box's turn in the
// redraw, before the dots.
class GridDotsUnder
{
public:
    // True when `page` is the picture the dots were last drawn on, not
    // drawn on since (a picture drawn on gets another cache key).
    bool Holds(const QImage &page) const { return m_key != 0 && page.cacheKey() == m_key; }
    // Puts back, in `face`, whose top left lies at page pixel `at`, the
    // pixels the dots covered.
    void PutBack(QImage &face, QPoint at) const;
    // Records nothing; `keepRoom`: keeps the memory for the next dots.
    void Clear(bool keepRoom = true);
    // Counts the grid drawings recorded (a face copied before a drawing is
    // told from one copied after it). Drawing the dots again in part of the
    // page (GrillaWithin) keeps the count: the dots elsewhere, and what they
    // cover, stay as they were.
    quint64 Generation() const { return m_generation; }
    // The count the dots the redraw under way draws will have: the next one,
    // or the same when it draws them again in part (DrawingInPart).
    quint64 Upcoming() const { return m_inPart ? m_generation : m_generation + 1; }
    void DrawingInPart(bool inPart) { m_inPart = inPart; }
    // The dot columns and rows recorded (pixels).
    const std::vector<int> &Columns() const { return m_xs; }
    const std::vector<int> &Rows() const { return m_ys; }
    bool Recorded() const { return m_key != 0; }
    // The page picture the dots were drawn on took a new size keeping what
    // was drawn at its place: its cache key went from `before` to `after`.
    void Rekey(qint64 before, qint64 after)
    {
        if (m_key != 0 && m_key == before)
            m_key = after;
    }
    // The dots now lie at columns `xs` and rows `ys` of a page picture of
    // `size`, which kept its pixels at their place when it took that size.
    // True when the dots within what was kept are the ones recorded: the
    // record is then that of the new columns and rows, and the dots of the
    // part the page gained are recorded when they are drawn there. A page
    // growing or shrinking only adds or drops dots at its far end.
    bool Follow(const std::vector<int> &xs, const std::vector<int> &ys, QSize size);
    // The page picture (cache key `key`, of `size`) is drawn anew a part at
    // a time, the rest left to draw later: a new drawing, whose dots at
    // columns `xs` and rows `ys` are recorded as each part draws them.
    void Anew(const std::vector<int> &xs, const std::vector<int> &ys, QSize size, qint64 key);
    // The page was drawn, or is drawn anew, without dots: nothing is
    // recorded, and a face that took its turn then puts back no dots of a
    // later drawing.
    void NoDots();

private:
    friend void Grilla(const Document &doc, clsSurface &Disp, GridDotsUnder *under);
    friend void GrillaWithin(const Document &doc, clsSurface &Disp, GridDotsUnder *under, const PageClip &clip);
    std::vector<int> m_xs, m_ys;  // dot columns and rows on the page, pixels
    std::vector<QRgb> m_under;    // row by row, m_xs.size() per dot row
    QSize m_size;                 // of the page picture the dots were drawn on
    qint64 m_key = 0;
    quint64 m_generation = 0;
    bool m_inPart = false;
};

// Black dots every GridX twips across and GridY twips down the page, both
// limits included, each dot as large as Disp's pen width. A step of zero or
// less draws no dots. One-pixel dots on a page picture are written straight
// into its rows; `under`, when given, then records what they covered (and
// is cleared when the dots are drawn otherwise).
void Grilla(const Document &doc, clsSurface &Disp, GridDotsUnder *under = nullptr);

// The grid dots within `clip` alone, on a page whose dots elsewhere are
// those of the last drawing: `under` (recorded by it, for the same dot
// columns and rows) is brought up to date within the clip.
void GrillaWithin(const Document &doc, clsSurface &Disp, GridDotsUnder *under, const PageClip &clip);

// The dot columns and rows Grilla draws on the page now (pixels), for a
// picture of `size`; empty when it draws none.
void GridLayout(const Document &doc, QSize size, std::vector<int> &xs, std::vector<int> &ys);

// The paper-limit lines: dotted, black, at 15 x AnchoPapel and 15 x
// AltoPapel twips; Disp's pen style is put back afterwards.
void DibujarLimites(const Document &doc, clsSurface &Disp);

// The page background by FondoTipo (steps 4 of the redraw), on its own.
void PintarFondoPagina(const Document &doc, clsSurface &Screen, RedrawHost &hooks);

// Gives a page picture the size `want` (at least 1 x 1), keeping what is
// drawn (or nothing, by `keep`) and filling new parts with `backColor`. The
// picture object stays the same (surfaces keep a pointer to it), and so does
// its memory while the page grows by small steps within the room it keeps,
// or shrinks. False when the memory for it cannot be had: the picture then
// keeps its size.
bool FitPageImage(RoomyImage &image, QSize want, int32_t backColor,
                  RoomyImage::Keep keep = RoomyImage::Keep::Drawing);

// A page picture of the document's page size, with a back colour, for
// running the redraw without the main window (tests, benchmarks, exports).
class PageImage
{
public:
    explicit PageImage(const Document &doc, int32_t backColor = 0xE0E0E0);

    QImage &Image() { return m_image.Image(); }
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t c);  // also clears
    void Cls();
    // The picture takes the document's page size (twips / 15), keeping
    // what is drawn and filling new parts with the back colour.
    void Fit();

private:
    const Document &m_doc;
    RoomyImage m_image;
    int32_t m_backColor;
};

} // namespace rf::render

#pragma once
// The full redraw of the page (`RedibujarTodo`) in its fixed order of
// stages, the page growth (`ComprobarEspacio`), the grid dots (`Grilla`) and
// the paper limits.
//
// The renderer works on the document model and a drawing surface; what
// belongs to the main window (clearing the page and its back colour, the
// scroll bars, the log, the undo snapshot) comes in through RedrawHooks, so
// the window only forwards to it and tests or exporters can run it on a
// page image of their own (PageImage).
//
//   rf::render::PageImage page(doc);
//   rf::clsCont surface(&page.Image());
//   rf::render::RedrawHooks hooks = page.Hooks();
//   rf::render::RedibujarTodo(doc, surface, hooks, false, kRedrawOrdinary, false);
#include "model/codes.h"
#include "model/document.h"
#include "pictures/picture_batch.h"
#include "platform/notices.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace rf {
class clsSurface;
}

namespace rf::render {

// What the redraw asks of its owner (the main window implements it).
class RedrawHost
{
public:
    virtual ~RedrawHost();
    // `cont.Cls`: clears the page to its current back colour.
    virtual void Cls() = 0;
    // The page's back colour := colour, which also clears the page to it.
    virtual void SetPageBackColor(int32_t colour) = 0;
    // Called after the page may have grown (ComprobarEspacio), before any
    // painting: the page picture must now have the document's page size.
    virtual void FitPage() = 0;
    // `ComprobarScrolls(flags)` of the main window.
    virtual void ComprobarScrolls(int flags) = 0;
    // `Logd(text)`: one line of the start-up log. May throw; the redraw then
    // ends there and the error goes to the caller.
    virtual void Logd(const QString &line) = 0;
    // `CrearUndo`: records an undo snapshot.
    virtual void CrearUndo() = 0;
    // The window's page-growth flag `PageGrown` (1 taller, 2 wider, 3 both).
    virtual int &PageGrown() = 0;
    // Waits for the document's pictures before a redraw draws anything
    // (the main window shows progress and a cancel button); its budget is
    // that of the whole document.
    virtual pictures::PictureWaitHost &PictureWait() = 0;
    // Back colour of the scratch picture box, behind see-through parts of
    // pictures (the background picture and box pictures).
    int32_t PictempBackColor = 0xFFFFFF;
};

// A host made of function objects, for owners without a window (a page
// picture of its own, tests, benchmarks). An empty member does nothing.
struct RedrawHooks : RedrawHost
{
    std::function<void()> OnCls;
    std::function<void(int32_t colour)> OnSetPageBackColor;
    std::function<void()> OnFitPage;
    std::function<void(int flags)> OnComprobarScrolls;
    std::function<void(const QString &line)> OnLogd;
    std::function<void()> OnCrearUndo;
    int OwnPageGrown = 0;
    // Waits without a window; tests put in their own (a shorter budget, a
    // cancel).
    std::shared_ptr<pictures::PictureWaitHost> Waiter = std::make_shared<pictures::BlockingPictureWait>();

    void Cls() override;
    void SetPageBackColor(int32_t colour) override;
    void FitPage() override;
    void ComprobarScrolls(int flags) override;
    void Logd(const QString &line) override;
    void CrearUndo() override;
    int &PageGrown() override { return OwnPageGrown; }
    pictures::PictureWaitHost &PictureWait() override { return *Waiter; }
};

// The document's pictures decoded side by side before anything is drawn
// (pictures::DecodePictures), for the boxes that show one. `budget` false:
// an export or a print, which waits for every picture. The batch returned
// stays current while the drawing runs; null when another batch is.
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
// Before all that the box pictures not decoded yet are decoded side by side
// (DecodeDocumentPictures): under the document's budget for an ordinary
// redraw, without one for the flattening of an export or a print
// (SinCuadricula), and not at all during a live drag (NumOpt 98), whose
// redraws draw what is decoded already.
//
// `Screen` is the surface the page is painted through (the main window's
// screen surface cCont, whatever surface its own caller named).
//
// Nothing is shown during the redraw: what failed (the pictures that cannot
// be drawn) comes back as messages in order, for the caller to show once
// the redraw is over.
Notices RedibujarTodo(Document &doc, clsSurface &Screen, RedrawHost &hooks, bool SinCuadricula = false,
                      int NumOpt = kRedrawOrdinary, bool SinFondo = false);

// Grows the page so that every box fits with 240 twips to spare, never
// shrinking it; PageGrown becomes 1 for growth in height, 2 in width, 3
// when it was 1 and the width grows too.
void ComprobarEspacio(Document &doc, int &PageGrown);

// Black dots every GridX twips across and GridY twips down the page, both
// limits included, each dot as large as Disp's pen width. A step of zero or
// less draws no dots.
void Grilla(const Document &doc, clsSurface &Disp);

// The paper-limit lines: dotted, black, at 15 x AnchoPapel and 15 x
// AltoPapel twips; Disp's pen style is put back afterwards.
void DibujarLimites(const Document &doc, clsSurface &Disp);

// The page background by FondoTipo (steps 4 of the redraw), on its own.
void PintarFondoPagina(const Document &doc, clsSurface &Screen, RedrawHooks &hooks);

// Gives a page picture the size `want` (at least 1 x 1), keeping what is
// drawn and filling new parts with `backColor`. The object stays the same:
// surfaces keep a pointer to it.
void FitPageImage(QImage &image, QSize want, int32_t backColor);

// A page picture of the document's page size, with a back colour, for
// running the redraw without the main window (tests, benchmarks, exports).
class PageImage
{
public:
    explicit PageImage(const Document &doc, int32_t backColor = 0xE0E0E0);

    QImage &Image() { return m_image; }
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t c);  // also clears
    void Cls();
    // The picture takes the document's page size (twips / 15), keeping
    // what is drawn and filling new parts with the back colour.
    void Fit();

    // Hooks bound to this page (Cls, SetPageBackColor, FitPage).
    RedrawHooks Hooks();

private:
    const Document &m_doc;
    QImage m_image;
    int32_t m_backColor;
};

} // namespace rf::render

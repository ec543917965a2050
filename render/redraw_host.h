#pragma once
// What the full redraw asks of the window that owns the page: clearing it,
// its back colour and size, the scroll bars, the log, the undo snapshot,
// the wait for pictures and the reader of documents' thumbnails. The main window implements it; the redraw's stages
// take it without needing the rest of the redraw.
#include "pictures/picture_batch.h"

#include <QString>

#include <cstdint>

namespace rf::pictures {
class DocumentThumbnailReader;
}

namespace rf::render {

class GridDotsUnder;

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
    // Reads the thumbnail of a document chosen as the page's background
    // picture (the document-file layer, above this one, implements it).
    virtual const pictures::DocumentThumbnailReader &DocumentThumbnails() = 0;
    // Called by every redraw with a colour background once the page has its
    // size and the scroll bars are set, before anything is drawn. True when
    // the page holds what this redraw would draw (nothing it draws from has
    // changed since the last one) and the host has done the redraw's part
    // on the boxes' faces itself: the redraw then draws nothing and does
    // its other steps.
    virtual bool RedrawKept(bool SinCuadricula, int NumOpt, bool SinFondo) = 0;
    // A redraw is over; `drewAll`: nothing failed (every picture drawn).
    virtual void PageRedrawn(bool SinCuadricula, int NumOpt, bool SinFondo, bool drewAll) = 0;
    // Where the redraw records what its grid dots were drawn over
    // (GridDotsUnder), for the faces copied from the page later; null when
    // nothing reads it.
    virtual GridDotsUnder *PageGridDots() { return nullptr; }
    // The grid dots are drawn next, recorded in PageGridDots or not (dots
    // wider than a pixel, or a surface other than the page's picture).
    virtual void GridDotsNext(bool recorded) { Q_UNUSED(recorded); }
    // Back colour of the scratch picture box, behind see-through parts of
    // pictures (the background picture and box pictures).
    int32_t PictempBackColor = 0xFFFFFF;
};

} // namespace rf::render

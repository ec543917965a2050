#pragma once
// What the full redraw asks of the window that owns the page: clearing it,
// its back colour and size, the scroll bars, the log, the undo snapshot,
// the wait for pictures, the reader of documents' thumbnails and what the
// last redraw drew from. The main window implements it; the redraw's stages
// take it without needing the rest of the redraw.
#include "pictures/picture_batch.h"

#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rf::pictures {
class DocumentThumbnailReader;
}

namespace rf::render {

class GridDotsUnder;
class KeptPage;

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
    // A redraw is over; `drewAll`: nothing failed (every picture drawn).
    virtual void PageRedrawn(bool SinCuadricula, int NumOpt, bool SinFondo, bool drewAll) = 0;
    // What the last redraw of this page drew from, so that the next one
    // draws again only where something changed (render/kept_page.h); null:
    // every redraw draws the whole page.
    virtual KeptPage *Kept() { return nullptr; }
    // The part of the page (device pixels) a redraw drawing again far more
    // than it draws first, the rest later (KeptPage::Owed); empty: all of
    // it at once.
    virtual QRect DrawFirst(int NumOpt, bool SinCuadricula, bool SinFondo)
    {
        Q_UNUSED(NumOpt);
        Q_UNUSED(SinCuadricula);
        Q_UNUSED(SinFondo);
        return QRect();
    }
    // The page's back colour now.
    virtual int32_t PageBackColor() { return 0; }
    // Fills `region` of the page (device pixels) with its back colour, the
    // rest left as it is: a redraw's clearing of the part it draws again.
    virtual void FillPageWithin(const QRegion &region) { Q_UNUSED(region); }
    // Each box paints its shape on the page at its turn in the picture
    // stage (its repaint, UpdateCtl), over whatever lies there: a box that
    // shows no picture, is not see-through and repaints (LetUpdate).
    virtual bool BoxesPaintShapes() const { return false; }
    // The boxes whose faces need a turn of their own in the next redraw (a
    // face that shows what its last turn in a redraw gave it, the box's own
    // values being those it was drawn from, needs none), in `boxes`.
    virtual void FacesWaiting(std::vector<int> &boxes) { boxes.clear(); }
    // The same, but a face for which `passOver(index)` is true may be left
    // out without being looked at.
    virtual void FacesWaiting(std::vector<int> &boxes, const std::function<bool(int)> &passOver)
    {
        Q_UNUSED(passOver);
        FacesWaiting(boxes);
    }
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
    // Set by the redraw of the whole page while the page holds nothing but
    // its background's one colour, this pixel, until the stages draw over it.
    std::optional<quint32> PageColourOnly;
};

} // namespace rf::render

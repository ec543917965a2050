#pragma once
// Flattening: one picture of the whole diagram. The page picture holds the
// background and the renderer's stages, but the boxes paint their own fill
// and caption over it; `GuardarBitmap` repaints the page without grid and
// paper limits and then paints every box's fill shape and fitted caption
// onto a drawing surface, so that the page picture holds everything. The
// result stays on the page ("nosave"), goes to the clipboard, or is written
// as a BMP file.
//
// What belongs to the main window (the full redraw, the box shape fill, the
// screen surface and the page picture) comes in through FlattenHost, so the
// routine works on the document model alone.
#include "model/codes.h"
#include "model/document.h"

#include <QImage>
#include <QString>

#include <functional>

namespace rf {

class clsSurface;

// What flattening asks of the main window (which implements it).
class FlattenHost
{
public:
    virtual ~FlattenHost();
    // `RedibujarTodo(Disp, SinCuadricula, NumOpt, SinFondo)`: the full redraw
    // of the screen page (records an undo snapshot unless NumOpt is 99).
    virtual void RedibujarTodo(clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const = 0;
    // `DibujarForma(Disp, Shape, BackColor, Left, Top, Width, Height)`: the
    // box's fill shape, as the box paints it on the page.
    virtual void DibujarForma(clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                              float sHeight) const = 0;
    // The screen surface `cCont`, created when it does not exist yet.
    // `redrawnFirst`: the page is about to be drawn again as a whole, so
    // what an earlier redraw left to draw later need not be drawn first.
    virtual clsSurface *ScreenSurface(bool redrawnFirst) const = 0;
    // The page's persistent picture (`cont.Image`), one pixel per 15 twips.
    virtual QImage PageImage() const = 0;
    // PageImage's cache key, the page taken as it is: what a redraw left to
    // draw later is not drawn for it. The default reads PageImage.
    virtual qint64 PageKey() const;
    // A flattening found the screen page still holding what its repaint and
    // box painting would draw, and skipped them: what the repaint
    // `RedibujarTodo(screen, true, NumOpt, false)` does besides painting
    // (its undo snapshot) is done here. The default does nothing.
    virtual void RepaintReused(int NumOpt) const;
    // The boxes are about to be painted over the screen page (step 3). A
    // box's face not drawn yet copies the page under it when it is drawn:
    // it takes the page now, as the box's turn left it, unless
    // `drawnBackAfter` (the page is drawn again for the window right after,
    // which gives the faces their turns anew). The default does nothing.
    virtual void BoxesPaintedOverPage(bool drawnBackAfter) const;
    // The screen page is about to be flattened for a reader that reads it
    // and leaves it: what the page holds now, with what its drawing keeps
    // beside it (the record of what was drawn where, the grid dots), is
    // kept to be put back once the reader is done, so that the window
    // draws again only what changed since rather than the whole page.
    // `drawnWhole`: the flattening draws every pixel of the page again, so
    // that what it holds is set aside rather than copied (the flattening
    // draws on new memory). False when nothing is kept (no memory for it,
    // nothing worth keeping, a page kept already); the default keeps
    // nothing.
    virtual bool KeepPage(bool drawnWhole) const;
    // Puts back what KeepPage kept (`back`), or lets it go. The page is
    // put back only at the size it had; the text state the flattening left
    // on the screen surface stays, as after a redraw.
    virtual void PutPageBack(bool back) const;
};

// While one lives, the screen page is kept (FlattenHost::KeepPage);
// PutBack puts it back, and one that ends without lets it go.
class KeptPageForReader
{
public:
    explicit KeptPageForReader(const FlattenHost &hooks, bool drawnWhole = false)
        : m_hooks(hooks), m_kept(hooks.KeepPage(drawnWhole))
    {
    }
    ~KeptPageForReader();
    KeptPageForReader(const KeptPageForReader &) = delete;
    KeptPageForReader &operator=(const KeptPageForReader &) = delete;
    bool Kept() const { return m_kept; }
    void PutBack();

private:
    const FlattenHost &m_hooks;
    bool m_kept;
};

// Mode words of `GuardarBitmap`'s FileName (compared exactly).
inline const char kNoSave[] = "nosave";
inline const char kClipboardBmp[] = "clipboard_bmp";
inline const char kClipboardWmf[] = "clipboard_wmf";

// `GuardarBitmap(FileName, Disp, PrintOr, ForPrint)`:
//  1. Disp null means the screen surface.
//  2. PrintOr 0: RedibujarTodo(Disp, SinCuadricula true, NumOpt 88 when
//     ForPrint else 0, SinFondo false); any other value skips it.
//  3. Every box in index order: font and text colour into the surface, the
//     fill shape unless the box is see-through or shows a picture, then the
//     caption fitted into the shape's text area (no caption for picture
//     boxes or empty captions).
//  4. "nosave": done. "clipboard_bmp": the page picture goes onto the
//     clipboard as a picture; the formats the clipboard already holds are
//     kept. "clipboard_wmf": the same (this platform has no metafile
//     clipboard format, so a picture stands in for it). Any other text:
//     the page picture is written as a 24-bit BMP file under that path
//     (written whole or not at all), then the page is repainted with every
//     default (a second undo snapshot). Written from the screen page (not
//     ForPrint), the page is kept before it is flattened and put back
//     before that repaint (KeptPageForReader), so that the repaint draws
//     only what changed.
// A flattening on the screen page with a repaint (PrintOr 0) reuses the
// page when the page still holds the last such flattening of this
// document, drawn with the same ForPrint, and nothing changed since: the
// boxes, links and page size (the document's revision), the drawing
// settings, the background picture's file, and the page picture itself
// (nothing drawn on it since). It then skips the repaint and the boxes
// and calls FlattenHost::RepaintReused instead, so the undo snapshots and
// the page afterwards are those of a flattening that draws.
// Returns false with the reason in *error when the file or the clipboard
// cannot be written; the page is then still flattened.
bool GuardarBitmap(const Document &doc, const QString &FileName, clsSurface *Disp, int PrintOr,
                   bool ForPrint, const FlattenHost &hooks, QString *error = nullptr);

// Paints the boxes' fills and captions onto `Disp` (step 3 above).
void PintarCuadros(const Document &doc, clsSurface &Disp, const FlattenHost &hooks);

// Puts a picture on the clipboard, keeping the other formats it holds.
// False when there is no clipboard (no GUI application) or no picture.
bool PonerImagenPortapapeles(const QImage &image, QString *error = nullptr);

// While a guard lives, the document's settings may be changed for one
// flattening (printing shows the page without background and with finer
// curves); documents written meanwhile (undo snapshots, the backup copy)
// store the settings as they were when the guard was made, and the guard
// puts the drawing settings back when it ends (the state of the run, such
// as the undo level and the current path, keeps what happened meanwhile).
// Guards nest.
class ScopedFlattenSettings
{
public:
    explicit ScopedFlattenSettings(Document &doc);
    ~ScopedFlattenSettings();
    ScopedFlattenSettings(const ScopedFlattenSettings &) = delete;
    ScopedFlattenSettings &operator=(const ScopedFlattenSettings &) = delete;

    // The settings a document writer must store for `doc`: those kept by
    // the outermost live guard of `doc`, else the document's own.
    static const DocumentSettings &StoredSettings(const Document &doc);

private:
    Document &m_doc;
    DocumentSettings m_saved;
};

}  // namespace rf

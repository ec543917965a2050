// The window's side of the services that lower layers ask of it: the full
// redraw's host, the flattened picture's host and the document loader's
// host. Form1 makes one of each through the factories declared in
// app/main_window.h when it is built and hands them down.
#include "app/main_window.h"
#include "app/box_control.h"
#include "app/box_overlaps.h"
#include "app/document_work.h"
#include "app/page_pictures.h"
#include "app/page_widget.h"
#include "app/progress_throttle.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "export/flatten.h"
#include "graphics/cont.h"
#include "model/settings.h"
#include "platform/rounding.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "windows/picture_wait_window.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

class FormRedrawHost final : public rf::render::RedrawHost
{
public:
    explicit FormRedrawHost(Form1 &form);
    void Cls() override;
    void SetPageBackColor(int32_t colour) override;
    void FitPage() override;
    void ComprobarScrolls(int flags) override;
    void Logd(const QString &line) override;
    void CrearUndo() override;
    int &PageGrown() override;
    rf::PictureWaitWindow &PictureWait() override { return m_form.m_work->Pictures().Wait(); }
    const rf::pictures::DocumentThumbnailReader &DocumentThumbnails() override { return rf::DocumentThumbnails(); }
    bool RedrawKept(bool SinCuadricula, int NumOpt, bool SinFondo) override;
    void PageRedrawn(bool SinCuadricula, int NumOpt, bool SinFondo, bool drewAll) override;
    rf::render::GridDotsUnder *PageGridDots() override { return &m_form.m_ui.cont->GridDots(); }
    void GridDotsNext(bool recorded) override;

private:
    // Everything a redraw's pixels (the page's and the faces') come from,
    // beside the drawing code itself.
    struct Drawn
    {
        bool forPrint = false;
        bool sinCuadricula = false;
        bool sinFondo = false;
        quint64 revision = 0;
        rf::DocumentSettings settings;
        QString imgTransparent;
        qint64 pageKey = 0;
        qint32 pageBack = 0;
        qint32 pictureBack = 0;  // behind the pictures' see-through parts
        QSize pageSize;
        // The screen surface's drawing state.
        int drawStyle = 0, drawWidth = 0, fillStyle = 0;
        int32_t fillColor = 0, foreColor = 0, surfaceBack = 0;
        float currentX = 0, currentY = 0, fontSize = 0;
        QString fontName;
        bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikethru = false;
        bool fontTransparent = false, useGdip = false;
        bool operator==(const Drawn &) const = default;
    };
    // The state now, or nothing where a redraw cannot be kept: a picture
    // background (read from its file), a box showing a picture without a
    // copy kept at its size (decoded apart, maybe later), faces drawn later
    // (a document being opened), a redraw within another.
    std::optional<Drawn> Now(bool SinCuadricula, int NumOpt, bool SinFondo) const;

    Form1 &m_form;
    // What the last whole redraw drew from, when it drew no paper limits
    // and no grid dots but those recorded (GridDotsUnder). It is kept only
    // when, besides, no box lies at another's place: nothing it drew after
    // a box's turn lies under that box then (the recorded dots aside).
    std::optional<Drawn> m_drawn;
};

class FormFlattenHost final : public rf::FlattenHost
{
public:
    explicit FormFlattenHost(Form1 &form) : m_form(form) {}
    void RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const override;
    void DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                      float sHeight) const override;
    rf::clsSurface *ScreenSurface() const override;
    QImage PageImage() const override;
    void RepaintReused(int NumOpt) const override;

private:
    Form1 &m_form;
};

class FormLoadHost final : public rf::LoadHost, private rf::LoadProgress
{
public:
    explicit FormLoadHost(Form1 &form);
    void RedibujarTodo(int NumOpt) const override;
    void MoverPagina() const override;
    const rf::LoadProgress &Progreso() const override { return *this; }
    QWidget *MessageParent() const override;

private:
    // The window's progress bar.
    void Mostrar(int max) const override;
    void Posicion(int position) const override;
    void Ocultar() const override;

    Form1 &m_form;
    mutable ProgressThrottle m_throttle{50};
};

std::unique_ptr<rf::render::RedrawHost> MakeFormRedrawHost(Form1 &form)
{
    return std::make_unique<FormRedrawHost>(form);
}

std::unique_ptr<rf::FlattenHost> MakeFormFlattenHost(Form1 &form)
{
    return std::make_unique<FormFlattenHost>(form);
}

std::unique_ptr<rf::LoadHost> MakeFormLoadHost(Form1 &form)
{
    return std::make_unique<FormLoadHost>(form);
}

// ---- the full redraw ----

FormRedrawHost::FormRedrawHost(Form1 &form) : m_form(form) {}

void FormRedrawHost::Cls()
{
    m_form.m_ui.cont->Cls();
}

void FormRedrawHost::SetPageBackColor(int32_t colour)
{
    // A new back colour clears the page to it (the page's own setter clears
    // it): once, the page being tens of megapixels on a big diagram.
    m_form.m_ui.cont->setBackColor(colour);
}

void FormRedrawHost::FitPage()
{
    m_form.SyncContGeometry();
    m_form.m_ui.cont->FitImage();
}

void FormRedrawHost::ComprobarScrolls(int flags)
{
    m_form.ComprobarScrolls(flags);
}

void FormRedrawHost::Logd(const QString &line)
{
    m_form.Logd(line);
}

void FormRedrawHost::CrearUndo()
{
    m_form.CrearUndo();
}

int &FormRedrawHost::PageGrown()
{
    return m_form.m_pageGrowth;
}

std::optional<FormRedrawHost::Drawn> FormRedrawHost::Now(bool SinCuadricula, int NumOpt, bool SinFondo) const
{
    const rf::Document &doc = *m_form.m_doc;
    rf::clsCont *surface = m_form.cCont();
    if ((doc.FondoTipo != 0 && doc.FondoTipo != 99) || m_form.RedrawsUnderWay() != 1 || m_form.DrawFacesLater() || !surface
        || m_form.CuadroCount() != doc.Count())
        return std::nullopt;
    // A picture is drawn again the same only from the copy kept at its
    // size; one still to be read or stretched may come out otherwise.
    for (int i = 0; i < doc.Count(); ++i) {
        if (doc.Box(i).UsePicture && !rf::render::PictureCopyKept(doc, i, PictempBackColor))
            return std::nullopt;
    }
    Drawn d;
    // Which boxes are in sight, and how a redraw ends (a drag's end, no
    // undo snapshot), do not change what is drawn.
    d.forPrint = NumOpt == rf::kRedrawForPrint;
    d.sinCuadricula = SinCuadricula;
    d.sinFondo = SinFondo;
    d.revision = doc.Revision();
    d.settings = rf::render::DrawingSettings(doc);
    d.imgTransparent = ::GS(QStringLiteral("misc"), QStringLiteral("imgtransparent"), QString()).toString();
    const PageWidget &page = *m_form.m_ui.cont;
    d.pageKey = page.Image().cacheKey();
    d.pageBack = page.BackColor();
    d.pictureBack = PictempBackColor;
    d.pageSize = page.Image().size();
    d.drawStyle = surface->DrawStyle();
    d.drawWidth = surface->DrawWidth();
    d.fillStyle = surface->FillStyle();
    d.fillColor = surface->FillColor();
    d.foreColor = surface->ForeColor();
    d.surfaceBack = surface->BackColor();
    d.currentX = surface->CurrentX();
    d.currentY = surface->CurrentY();
    d.fontSize = surface->FontSize();
    d.fontName = surface->FontName();
    d.fontBold = surface->FontBold();
    d.fontItalic = surface->FontItalic();
    d.fontUnderline = surface->FontUnderline();
    d.fontStrikethru = surface->FontStrikethru();
    d.fontTransparent = surface->FontTransparent();
    d.useGdip = surface->UseGDIP();
    return d;
}

bool FormRedrawHost::RedrawKept(bool SinCuadricula, int NumOpt, bool SinFondo)
{
    // The same state draws the same page again. The faces are drawn from
    // the page as it stands at each box's turn; with nothing drawn after a
    // box's turn over its place, that is the page as it stands now, so the
    // boxes' own repaint (without their shapes, which the page holds) gives
    // them what a redraw would.
    const bool same =
        m_drawn && m_drawn == Now(SinCuadricula, NumOpt, SinFondo) && BoxesApart(*m_form.m_doc);
    m_drawn.reset();
    if (!same)
        return false;
    for (int i = 0; i < m_form.CuadroCount(); ++i)
        m_form.cuadro(i)->UpdateFace();
    return true;
}

void FormRedrawHost::PageRedrawn(bool SinCuadricula, int NumOpt, bool SinFondo, bool drewAll)
{
    m_drawn.reset();
    m_form.m_work->Pictures().RedrawEnded();
    // A flattening (for an export or a print) has the boxes painted over
    // it next, and a live drag's redraw is followed by one at another
    // place: neither is worth keeping.
    if (!drewAll || SinCuadricula || NumOpt == rf::kRedrawDragLive)
        return;
    // Grid dots are kept where the faces can be copied from the page as it
    // was before them (one-pixel dots, recorded); paper limits are not.
    const rf::Document &doc = *m_form.m_doc;
    const PageWidget &page = *m_form.m_ui.cont;
    if ((doc.Grid && doc.GridP && !page.GridDots()->Holds(page.Image())) || doc.dibujarlimites)
        return;
    m_drawn = Now(SinCuadricula, NumOpt, SinFondo);
}

void FormRedrawHost::GridDotsNext(bool recorded)
{
    // Faces waiting to put back what the dots cover take the page now.
    if (recorded)
        return;
    for (int i = 0; i < m_form.CuadroCount(); ++i)
        m_form.cuadro(i)->TakePageBeforeDots();
}

// ---- the pictures still being read ----

class FormPagePicturesHost final : public PagePicturesHost
{
public:
    explicit FormPagePicturesHost(Form1 &f) : m_form(f) {}
    QWidget *Window() override { return &m_form; }
    QProgressBar *ProgressBar() override { return m_form.m_ui.progreso; }
    bool Redrawing() const override { return m_form.RedrawsUnderWay() > 0; }
    bool Unloading() const override { return m_form.m_unloading; }
    bool ShowsPictures() const override
    {
        const rf::Document &doc = *m_form.m_doc;
        if (doc.FondoTipo == 1)
            return true;
        for (int i = 0; i < doc.Count(); ++i) {
            if (doc.Box(i).UsePicture)
                return true;
        }
        return false;
    }
    rf::Notices RepaintWithoutUndo() override { return m_form.RedibujarSinAvisar(false, rf::kRedrawNoUndo, false); }

private:
    Form1 &m_form;
};

std::unique_ptr<PagePicturesHost> MakeFormPagePicturesHost(Form1 &form)
{
    return std::make_unique<FormPagePicturesHost>(form);
}

// ---- the flattened picture ----

void FormFlattenHost::RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const
{
    m_form.RedibujarTodo(Disp, SinCuadricula, NumOpt, SinFondo);
}

void FormFlattenHost::DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy,
                                   float sWidth, float sHeight) const
{
    // As the box paints its shape on the page.
    rf::render::DibujarFormaCuadro(*m_form.m_doc, Disp, sForma, sColor, sx, sy, sWidth, sHeight);
}

rf::clsSurface *FormFlattenHost::ScreenSurface() const
{
    return m_form.cCont();
}

QImage FormFlattenHost::PageImage() const
{
    return m_form.m_ui.cont->Image();
}

void FormFlattenHost::RepaintReused(int NumOpt) const
{
    // The repaint records an undo snapshot unless told not to.
    if (NumOpt != rf::kRedrawNoUndo)
        m_form.CrearUndo();
}

// ---- the document loader ----

FormLoadHost::FormLoadHost(Form1 &form) : m_form(form) {}

void FormLoadHost::Mostrar(int max) const
{
    m_form.m_ui.progreso->setRange(0, std::max(0, max));
    m_form.m_ui.progreso->setValue(0);
    m_form.m_ui.progreso->setVisible(true);
    m_throttle.Start();
}

// The bar is brought up to date now and then, never by running the event
// loop inside the load.
void FormLoadHost::Posicion(int pos) const
{
    if (!m_throttle.Due())
        return;
    m_form.m_ui.progreso->setValue(pos);
    m_form.m_ui.progreso->repaint();
}

void FormLoadHost::Ocultar() const
{
    m_form.m_ui.progreso->setVisible(false);
}

void FormLoadHost::RedibujarTodo(int NumOpt) const
{
    m_form.RedibujarTodo(nullptr, false, NumOpt, false);
}

void FormLoadHost::MoverPagina() const
{
    // The bars go to 0 with the page: a bar left where it was would take
    // the page back there at the next redraw. A growth of the page before
    // the load (or by its redraw) is not scrolled to at the next box
    // mouse-up either: the loaded diagram shows its top-left corner.
    for (QScrollBar *bar : {m_form.m_ui.hs, m_form.m_ui.vs}) {
        const QSignalBlocker quiet(bar);
        bar->setValue(0);
    }
    m_form.m_pageGrowth = 0;
    m_form.MoveCont(0, m_form.AlturaBarras());
}

QWidget *FormLoadHost::MessageParent() const
{
    return &m_form;
}

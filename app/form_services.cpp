// The window's side of the services that lower layers ask of it: the full
// redraw's host, the flattened picture's host and the document loader's
// host. Form1 makes one of each through the factories declared in
// app/main_window.h when it is built and hands them down.
#include "app/main_window.h"
#include "app/box_control.h"
#include "app/document_work.h"
#include "app/page_pictures.h"
#include "app/page_widget.h"
#include "app/progress_throttle.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "export/flatten.h"
#include "graphics/cont.h"
#include "model/settings.h"
#include "platform/bands.h"
#include "platform/large_image.h"
#include "platform/rounding.h"
#include "render/kept_page.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "render/stages.h"
#include "windows/picture_wait_window.h"
#include "app/owed_page.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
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
    void PageRedrawn(bool SinCuadricula, int NumOpt, bool SinFondo, bool drewAll) override;
    rf::render::GridDotsUnder *PageGridDots() override { return &m_form.m_ui.cont->GridDots(); }
    void GridDotsNext(bool recorded) override;
    rf::render::KeptPage *Kept() override { return &m_form.m_work->KeptDrawing(); }
    int32_t PageBackColor() override { return m_form.m_ui.cont->BackColor(); }
    void FillPageWithin(const QRegion &region) override { m_form.m_ui.cont->FillWithin(region); }
    bool BoxesPaintShapes() const override { return true; }
    void FacesWaiting(std::vector<int> &boxes) override { m_form.FacesWaiting(boxes); }
    void FacesWaiting(std::vector<int> &boxes, const std::function<bool(int)> &passOver) override
    {
        m_form.m_faces->FacesWaiting(boxes, passOver);
    }
    QRect DrawFirst(int NumOpt, bool SinCuadricula, bool SinFondo) override
    {
        return m_form.m_owed ? m_form.m_owed->DrawFirst(NumOpt, SinCuadricula, SinFondo) : QRect();
    }

private:
    Form1 &m_form;
};

class FormFlattenHost final : public rf::FlattenHost
{
public:
    explicit FormFlattenHost(Form1 &form) : m_form(form) {}
    void RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const override;
    void DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                      float sHeight) const override;
    rf::clsSurface *ScreenSurface(bool redrawnFirst) const override;
    QImage PageImage() const override;
    qint64 PageKey() const override;
    void RepaintReused(int NumOpt) const override;
    void BoxesPaintedOverPage(bool drawnBackAfter) const override;
    bool KeepPage(bool drawnWhole) const override;
    void PutPageBack(bool back) const override;

private:
    // The page as it was before a flattening, and what its drawing kept.
    struct KeptForReader
    {
        QImage pixels;
        qint64 key = 0;
        // `pixels` is the page's own memory, set aside (not a copy).
        bool setAside = false;
        rf::render::KeptPage record;
        rf::render::GridDotsUnder dots;
    };

    static constexpr qint64 kKeptPageBytes = qint64(128) << 20;

    Form1 &m_form;
    mutable std::unique_ptr<KeptForReader> m_kept;
};

class FormLoadHost final : public rf::LoadHost, private rf::LoadProgress
{
public:
    explicit FormLoadHost(Form1 &form);
    void RedibujarTodo(int NumOpt) const override;
    void MoverPagina() const override;
    const rf::LoadProgress &Progreso() const override { return *this; }
    QWidget *MessageParent() const override;
    bool PageFits(double width, double height) const override;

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

void FormRedrawHost::PageRedrawn(bool SinCuadricula, int NumOpt, bool SinFondo, bool drewAll)
{
    Q_UNUSED(SinCuadricula);
    Q_UNUSED(NumOpt);
    Q_UNUSED(SinFondo);
    Q_UNUSED(drewAll);
    m_form.m_work->Pictures().RedrawEnded();
    m_form.m_work->RedrawEnded();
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
    bool ShadowsLacking() const override
    {
        const rf::Document &doc = *m_form.m_doc;
        if (!doc.DoSh || doc.TipoSombra != 2)
            return false;
        const int32_t back = m_form.RedrawHost().PictempBackColor;
        for (int i = 0; i < doc.Count(); ++i) {
            if (doc.Box(i).UsePicture && rf::render::PictureCopyKept(doc, i, back)
                && rf::render::ShadowCopyWanted(doc, i))
                return true;
        }
        return false;
    }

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

rf::clsSurface *FormFlattenHost::ScreenSurface(bool redrawnFirst) const
{
    // A page drawn again whole draws what was owed with the rest.
    return redrawnFirst ? m_form.PageSurfaceAsItIs() : m_form.cCont();
}

QImage FormFlattenHost::PageImage() const
{
    return m_form.m_ui.cont->Image();
}

qint64 FormFlattenHost::PageKey() const
{
    return m_form.m_ui.cont->Pixels().cacheKey();
}

void FormFlattenHost::BoxesPaintedOverPage(bool drawnBackAfter) const
{
    // Drawn again right after, the page gives every face its turn anew;
    // put back, it does not: the faces take the page as their turns left
    // it, not the page put back.
    if (!m_kept && (drawnBackAfter || m_form.m_flattenDrawnBack > 0))
        return;
    for (int i = 0; i < m_form.CuadroCount(); ++i)
        m_form.cuadro(i)->TakePageBeforePaintedOver();
}

namespace {

// Copies the rows of `from` into `to`, of the same size and format.
void CopyPageRows(const QImage &from, QImage &to)
{
    const qsizetype row = std::min(from.bytesPerLine(), to.bytesPerLine());
    uchar *const toBits = to.bits();
    const uchar *const fromBits = from.constBits();
    const qsizetype toLine = to.bytesPerLine(), fromLine = from.bytesPerLine();
    rf::InBands(from.height(), 64, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            std::memcpy(toBits + y * toLine, fromBits + y * fromLine, size_t(row));
    });
}

} // namespace

bool FormFlattenHost::KeepPage(bool drawnWhole) const
{
    if (m_kept || !m_form.m_work || !m_form.m_ui.cont)
        return false;
    // Only a page whose drawing is kept is drawn again in part once put
    // back: any other is drawn again whole anyway. Nor one with a part
    // still left to draw: the flattening draws all of it, and put back,
    // that part would be drawn once more.
    const rf::render::KeptPage &record = m_form.m_work->KeptDrawing();
    QImage &page = m_form.m_ui.cont->Pixels();
    if (!record.Kept() || !record.Owed().isEmpty() || page.isNull())
        return false;
    // The copy is a second page picture for the length of the write: only
    // pages within a fixed bound are kept, so that a document never needs
    // twice its page picture. A larger page is drawn back while idle.
    if (page.sizeInBytes() > kKeptPageBytes)
        return false;
    auto kept = std::make_unique<KeptForReader>();
    QImage fresh = rf::NewLargeImage(page.size(), page.format());
    if (fresh.isNull())
        return false;
    kept->key = page.cacheKey();
    kept->record = record;
    if (drawnWhole) {
        // The page's memory is set aside as it is and the flattening draws
        // on new memory, every pixel of it: nothing is copied either way.
        // The record it drew from goes with it, so that the flattening
        // draws the new memory whole.
        kept->pixels = page;
        page = std::move(fresh);
        kept->setAside = true;
        m_form.m_work->KeptDrawing().Forget();
    } else {
        kept->pixels = std::move(fresh);
        CopyPageRows(page, kept->pixels);
    }
    kept->dots = m_form.m_ui.cont->GridDots();
    m_kept = std::move(kept);
    return true;
}

void FormFlattenHost::PutPageBack(bool back) const
{
    const std::unique_ptr<KeptForReader> kept = std::move(m_kept);
    if (!back || !kept || !m_form.m_work || !m_form.m_ui.cont)
        return;
    PageWidget &cont = *m_form.m_ui.cont;
    QImage &page = cont.Pixels();
    // A page that took another size meanwhile is drawn again whole.
    if (page.size() != kept->pixels.size() || page.format() != kept->pixels.format())
        return;
    if (kept->setAside) {
        // The page's own memory again, held by the page alone.
        page = std::move(kept->pixels);
        kept->pixels = QImage();
    } else {
        CopyPageRows(kept->pixels, page);
    }
    const qint64 key = page.cacheKey();
    // The record and the dots follow the page put back, under its key now;
    // the captions left their font and colour on the page's surface.
    kept->record.PageResized(kept->key, key, page.size(), page.size());
    const rf::clsCont &surface = *m_form.PageSurfaceAsItIs();
    rf::render::PageDrawState text;
    text.fontSize = surface.FontSize();
    text.fontName = surface.FontName();
    text.fontBold = surface.FontBold();
    text.fontItalic = surface.FontItalic();
    text.fontUnderline = surface.FontUnderline();
    text.fontStrikethru = surface.FontStrikethru();
    text.fontTransparent = surface.FontTransparent();
    text.foreColor = surface.ForeColor();
    kept->record.TextPaintedOver(text);
    kept->dots.Rekey(kept->key, key);
    m_form.m_work->KeptDrawing() = std::move(kept->record);
    cont.GridDots() = std::move(kept->dots);
    // The window shows the page put back.
    cont.ShowAgain(QRegion(cont.rect()));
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

bool FormLoadHost::PageFits(double width, double height) const
{
    return m_form.m_ui.cont->CanHoldImage(QSize(rf::TwipsToPixels(width), rf::TwipsToPixels(height)));
}

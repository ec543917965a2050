// The window's side of the services that lower layers ask of it: the full
// redraw's host, the flattened picture's host and the document loader's
// host. Form1 makes one of each through the factories declared in
// app/main_window.h when it is built and hands them down.
#include "app/main_window.h"
#include "app/page_widget.h"
#include "app/progress_throttle.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "export/flatten.h"
#include "graphics/cont.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "windows/picture_wait_window.h"

#include <QProgressBar>

#include <algorithm>
#include <memory>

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
    rf::PictureWaitWindow &PictureWait() override { return m_pictureWait; }
    const rf::pictures::DocumentThumbnailReader &DocumentThumbnails() override { return rf::DocumentThumbnails(); }

private:
    Form1 &m_form;
    rf::PictureWaitWindow m_pictureWait;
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

FormRedrawHost::FormRedrawHost(Form1 &form) : m_form(form), m_pictureWait(&form) {}

void FormRedrawHost::Cls()
{
    m_form.m_cont->Cls();
}

void FormRedrawHost::SetPageBackColor(int32_t colour)
{
    // A new back colour clears the page to it (the page's own setter clears
    // it): once, the page being tens of megapixels on a big diagram.
    m_form.m_cont->setBackColor(colour);
}

void FormRedrawHost::FitPage()
{
    m_form.SyncContGeometry();
    m_form.m_cont->FitImage();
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

// ---- the flattened picture ----

void FormFlattenHost::RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const
{
    m_form.RedibujarTodo(Disp, SinCuadricula, NumOpt, SinFondo);
}

void FormFlattenHost::DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy,
                                   float sWidth, float sHeight) const
{
    rf::render::DibujarForma(*m_form.m_doc, Disp, sForma, sColor, sx, sy, sWidth, sHeight);
}

rf::clsSurface *FormFlattenHost::ScreenSurface() const
{
    return m_form.cCont();
}

QImage FormFlattenHost::PageImage() const
{
    return m_form.m_cont->Image();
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
    m_form.m_progreso->setRange(0, std::max(0, max));
    m_form.m_progreso->setValue(0);
    m_form.m_progreso->setVisible(true);
    m_throttle.Start();
}

// The bar is brought up to date now and then, never by running the event
// loop inside the load.
void FormLoadHost::Posicion(int pos) const
{
    if (!m_throttle.Due())
        return;
    m_form.m_progreso->setValue(pos);
    m_form.m_progreso->repaint();
}

void FormLoadHost::Ocultar() const
{
    m_form.m_progreso->setVisible(false);
}

void FormLoadHost::RedibujarTodo(int NumOpt) const
{
    m_form.RedibujarTodo(nullptr, false, NumOpt, false);
}

void FormLoadHost::MoverPagina() const
{
    m_form.MoveCont(0, m_form.AlturaBarras());
}

QWidget *FormLoadHost::MessageParent() const
{
    return &m_form;
}

#include "app/form_services.h"

#include "app/main_window.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "render/shapes.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include <algorithm>
#include <memory>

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

ProgressThrottle::ProgressThrottle(qint64 intervalMs, std::function<qint64()> clock)
    : m_interval(intervalMs), m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void ProgressThrottle::Start()
{
    m_last = m_clock();
}

bool ProgressThrottle::Due()
{
    const qint64 now = m_clock();
    if (now - m_last < m_interval)
        return false;
    m_last = now;
    return true;
}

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

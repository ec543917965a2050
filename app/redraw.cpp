// Form1: the full redraw of the page in its stages, and the small helpers of
// the renderer that the main window offers by name.
#include "app/main_window.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/shapes.h"

#include <QVariant>


void Form1::RedibujarTodo()
{
    RedibujarTodo(nullptr, false, 0, false);
}

void Form1::RedibujarTodo(const QVariant &Disp, bool SinCuadricula, int NumOpt, bool SinFondo)
{
    // By name a surface cannot be handed over: the screen surface is used.
    Q_UNUSED(Disp);
    RedibujarTodo(nullptr, SinCuadricula, NumOpt, SinFondo);
}

void Form1::RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo)
{
    // The page is always painted through the screen surface; a caller's own
    // surface (printer, flattened copy) runs the stages through the exporter.
    Q_UNUSED(Disp);
    rf::render::RedibujarTodo(*m_doc, *cCont(), RedrawHooks(), SinCuadricula, NumOpt, SinFondo);
    m_cont->update();
}

rf::render::RedrawHooks &Form1::RedrawHooks()
{
    // One set for the whole run: the shadow stage keeps the scratch picture's
    // back colour in it from one redraw to the next.
    if (!m_redrawHooks) {
        m_redrawHooks = std::make_unique<rf::render::RedrawHooks>();
        rf::render::RedrawHooks &h = *m_redrawHooks;
        h.Cls = [this] { m_cont->Cls(); };
        h.SetPageBackColor = [this](int32_t c) { m_cont->setBackColor(c); };
        h.FitPage = [this] { SyncContGeometry(); m_cont->FitImage(); };
        h.ComprobarScrolls = [this](int flags) { ComprobarScrolls(flags); };
        h.Logd = [this](const QString &line) { Logd(line); };
        h.CrearUndo = [this] { CrearUndo(); };
        h.PageGrown = &m_pageGrowth;
    }
    return *m_redrawHooks;
}

void Form1::RedibujarImagenes()
{
    rf::render::RedibujarImagenes(*m_doc, *cCont(), false, RedrawHooks());
}

void Form1::ComprobarEspacio()
{
    rf::render::ComprobarEspacio(*m_doc, m_pageGrowth);
}

double Form1::DameCentro(int index, bool WoH) const
{
    const rf::BoxData &b = m_doc->Box(index);
    return WoH ? double(b.Left) + double(b.Width) / 2 : double(b.Top) + double(b.Height) / 2;
}

double Form1::DameCentro(QObject *Box, bool WoH) const
{
    auto *box = qobject_cast<qzmBox *>(Box);
    if (!box)
        return 0;
    return DameCentro(box->Index(), WoH);
}

void Form1::DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy,
                         float sWidth, float sHeight)
{
    rf::render::DibujarForma(*m_doc, Disp, sForma, sColor, sx, sy, sWidth, sHeight);
}

qint32 Form1::MasClaro(qint32 Color, int Paso) const
{
    return rf::render::MasClaro(Color, Paso);
}

qint32 Form1::MasOscuro(qint32 Color, int Paso) const
{
    return rf::render::MasOscuro(Color, Paso);
}

void Form1::PerfilSh(bool Tipo)
{
    rf::render::PerfilSh(*m_doc, Tipo);
}

// Form1: the full redraw of the page in its stages, and the small helpers of
// the renderer that the main window offers by name.
#include "app/main_window.h"

#include "app/box_control.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/kept_page.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/shapes.h"

#include <QVariant>


void Form1::RedibujarTodo()
{
    RedibujarTodo(nullptr, false, rf::kRedrawOrdinary, false);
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
    // The failures are told once the page is whole: nothing a message box
    // lets run sees a half-drawn page.
    rf::TellNotices(RedibujarSinAvisar(SinCuadricula, NumOpt, SinFondo), this);
}

rf::Notices Form1::RedibujarSinAvisar(bool SinCuadricula, int NumOpt, bool SinFondo)
{
    // Counted on the page: the page this redraw makes larger or smaller is
    // drawn again as a whole (a redraw is kept only for the same page
    // picture), and the boxes and the window ask whether a redraw runs.
    const PageWidget::WholeRedraw whole(*m_ui.cont);
    // A page whose record is kept keeps what is drawn when the redraw gives
    // it another size (the page tells the record, MakeOwedPage): the redraw
    // may then draw only what changed and what the page gained.
    const rf::render::KeptPage *record = RedrawHost().Kept();
    const PageWidget::KeepingDrawing keeping(*m_ui.cont, record && record->Kept());
    rf::Notices failures =
        rf::render::RedibujarTodo(*m_doc, *PageSurfaceAsItIs(), RedrawHost(), SinCuadricula, NumOpt, SinFondo);
    // A redraw that drew part of the page again shows that part again (the
    // faces that changed ask for themselves).
    const rf::render::KeptPage *kept = RedrawHost().Kept();
    if (kept && kept->LastInPart())
        m_ui.cont->ShowAgain(kept->LastRegion());
    else
        m_ui.cont->ShowAgain(QRegion(m_ui.cont->rect()));
    // What is left to draw: of what was left, while only that was drawn
    // (the rest of an edit drawn in idle time).
    const QRegion left = kept ? kept->Owed() : QRegion();
    m_leftToDraw = m_ui.cont->ShowingAgainOnly() ? m_leftToDraw.intersected(left) : left;
    m_revisionDrawn = m_doc->Revision();
    m_settingsDrawn = rf::render::DrawingSettings(*m_doc);
    // What this redraw left to draw is drawn once the window is idle.
    if (m_owed)
        m_owed->Redrawn();
    return failures;
}

void Form1::PageDrawnOutsideRedraw(qint64 keyBefore, qint64 keyAfter, const QRect &r)
{
    if (rf::render::KeptPage *kept = RedrawHost().Kept())
        kept->PageWritten(keyBefore, keyAfter, r);
}

int Form1::RedrawsUnderWay() const
{
    return m_ui.cont ? m_ui.cont->WholeRedraws() : 0;
}

rf::render::RedrawHost &Form1::RedrawHost()
{
    return *m_redrawHost;
}

void Form1::RedibujarImagenes()
{
    const auto batch = rf::render::DecodeDocumentPictures(*m_doc, RedrawHost());
    const rf::Notices failures = rf::render::RedibujarImagenes(*m_doc, *cCont(), false, RedrawHost());
    rf::TellNotices(failures, this);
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
    if (!box) {
        // Any other control: its place and size by name, in twips.
        const double start = rf::Dispatch::get(Box, WoH ? QStringLiteral("Left") : QStringLiteral("Top")).toDouble();
        const double size = rf::Dispatch::get(Box, WoH ? QStringLiteral("Width") : QStringLiteral("Height")).toDouble();
        return start + size / 2;
    }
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

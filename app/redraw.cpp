// Form1: the full redraw of the page in its stages, and the small helpers of
// the renderer that the main window offers by name.
#include "app/main_window.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/rounding.h"

#include <QVariant>

#include <algorithm>
#include <vector>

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
    rf::clsSurface &D = Disp ? *Disp : *cCont();

    m_cont->Cls();
    ComprobarEspacio();
    if (NumOpt != 98)
        ComprobarScrolls(NumOpt == 97 ? 1 : 0);
    PintarFondo(D);
    if (m_doc->FondoTipo != 99 && !SinFondo)
        PintarDegradado(D);
    Logd(QStringLiteral("redraw_before"));
    DibujarSombras(D);
    Logd(QStringLiteral("redraw_shadows"));
    DibujarLineas(D);
    Logd(QStringLiteral("redraw_lines"));
    DibujarFlechas(D);
    Logd(QStringLiteral("redraw_arrows"));
    DibujarBordes(D);
    Logd(QStringLiteral("redraw_borders"));
    DibujarImagenesCuadros(D);
    RedibujarImagenes();
    Logd(QStringLiteral("redraw_images"));
    if (!SinCuadricula) {
        if (m_doc->Grid && m_doc->GridP)
            DibujarCuadricula(D);
        if (m_doc->dibujarlimites)
            DibujarLimites(D);
    }
    if (NumOpt != 99)
        CrearUndo();
    m_cont->update();
}

// Stages of the renderer. Each paints its part of the diagram on `Disp`
// from the document's settings; they come with the diagram renderer.
void Form1::PintarFondo(rf::clsSurface &) {}
void Form1::PintarDegradado(rf::clsSurface &) {}
void Form1::DibujarSombras(rf::clsSurface &) {}
void Form1::DibujarLineas(rf::clsSurface &) {}
void Form1::DibujarFlechas(rf::clsSurface &) {}
void Form1::DibujarBordes(rf::clsSurface &) {}
void Form1::DibujarImagenesCuadros(rf::clsSurface &) {}
void Form1::DibujarCuadricula(rf::clsSurface &) {}
void Form1::DibujarLimites(rf::clsSurface &) {}

void Form1::RedibujarImagenes()
{
    // Every box repaints over the page as it now is.
    for (int i = 0; i <= m_doc->UBound(); ++i) {
        if (m_doc->Box(i).UsePicture)
            m_doc->UpdateCtl(i);
        else
            m_doc->SetBoxValue(i, rf::BoxProp::BackStyle, QVariant::fromValue<qint16>(1));
    }
}

void Form1::ComprobarEspacio()
{
    for (int i = 0; i <= m_doc->UBound(); ++i) {
        const rf::BoxData &b = m_doc->Box(i);
        if (b.Top + b.Height > m_doc->ContHeight() - 240) {
            m_doc->SetContSize(m_doc->ContWidth(), b.Top + b.Height + 240);
            m_pageGrowth = 1;
        }
        if (b.Left + b.Width > m_doc->ContWidth() - 240) {
            m_doc->SetContSize(b.Left + b.Width + 240, m_doc->ContHeight());
            m_pageGrowth = m_pageGrowth == 1 ? 3 : 2;
        }
    }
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
    const int oldWidth = Disp.DrawWidth();
    Disp.setDrawWidth(1);
    switch (sForma) {
    case 0:
        Disp.DLine(sx, sy, sx + sWidth, sy + sHeight, sColor, QStringLiteral("BF"));
        break;
    case 1: {
        const float r = std::min({m_doc->RadioRRR, sWidth / 2, sHeight / 2});
        // Two bars crossing, and a circle in each corner.
        Disp.DLine(sx, sy + r, sx + sWidth, sy + sHeight - r, sColor, QStringLiteral("BF"));
        Disp.DLine(sx + r, sy, sx + sWidth - r, sy + sHeight, sColor, QStringLiteral("BF"));
        const int32_t oldFill = Disp.FillColor();
        const int oldStyle = Disp.FillStyle();
        Disp.setFillColor(sColor);
        Disp.setFillStyle(rf::kFillSolid);
        Disp.DCircle(sx + r, sy + r, r, sColor);
        Disp.DCircle(sx + sWidth - r, sy + r, r, sColor);
        Disp.DCircle(sx + r, sy + sHeight - r, r, sColor);
        Disp.DCircle(sx + sWidth - r, sy + sHeight - r, r, sColor);
        Disp.setFillColor(oldFill);
        Disp.setFillStyle(oldStyle);
        break;
    }
    case 2: {
        const int32_t oldFill = Disp.FillColor();
        const int oldStyle = Disp.FillStyle();
        Disp.setFillColor(sColor);
        Disp.setFillStyle(rf::kFillSolid);
        const float radio = std::max(sWidth, sHeight) / 2;
        const double relacion = sWidth != 0 ? double(sHeight) / double(sWidth) : 1.0;
        Disp.DCircle(sx + sWidth / 2, sy + sHeight / 2, radio, sColor, std::nullopt, std::nullopt, relacion);
        Disp.setFillColor(oldFill);
        Disp.setFillStyle(oldStyle);
        break;
    }
    case 3: {
        std::vector<int32_t> pts = {
            rf::CLng(sx + sWidth / 2), rf::CLng(sy),
            rf::CLng(sx + sWidth),     rf::CLng(sy + sHeight / 2),
            rf::CLng(sx + sWidth / 2), rf::CLng(sy + sHeight),
            rf::CLng(sx),              rf::CLng(sy + sHeight / 2),
        };
        rf::TwipsToPixels(pts);
        Disp.DPolygon(pts, 4, sColor);
        break;
    }
    default:
        break;
    }
    Disp.setDrawWidth(oldWidth);
}

namespace {

// Red, green and blue of a colour; a system colour number counts as black.
void Partes(qint32 color, int &r, int &g, int &b)
{
    const qint32 c = color < 0 ? 0 : color;
    r = c & 0xFF;
    g = (c >> 8) & 0xFF;
    b = (c >> 16) & 0xFF;
}

qint32 Junta(int r, int g, int b)
{
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return qint32(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

} // namespace

qint32 Form1::MasClaro(qint32 Color, int Paso) const
{
    int r, g, b;
    Partes(Color, r, g, b);
    return Junta(r + Paso, g + Paso, b + Paso);
}

qint32 Form1::MasOscuro(qint32 Color, int Paso) const
{
    int r, g, b;
    Partes(Color, r, g, b);
    return Junta(r - Paso, g - Paso, b - Paso);
}

void Form1::PerfilSh(bool Tipo)
{
    if (Tipo) {
        m_doc->ShDesX = 0;
        m_doc->ShDesY = 0;
        m_doc->ShProf = 120;
    } else {
        m_doc->ShDesX = 15;
        m_doc->ShDesY = 60;
        m_doc->ShProf = 50;
    }
}

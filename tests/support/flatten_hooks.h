#pragma once
// A flattening host made of function objects, for tests and benchmarks
// without a window. An empty member does nothing (no surface, no picture).
#include "export/flatten.h"

#include <functional>

namespace rf {

struct FlattenHooks : FlattenHost
{
    std::function<void(clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo)> OnRedibujarTodo;
    std::function<void(clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                       float sHeight)>
        OnDibujarForma;
    std::function<clsSurface *()> OnScreenSurface;
    std::function<QImage()> OnPageImage;

    void RedibujarTodo(clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const override
    {
        if (OnRedibujarTodo)
            OnRedibujarTodo(Disp, SinCuadricula, NumOpt, SinFondo);
    }
    void DibujarForma(clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                      float sHeight) const override
    {
        if (OnDibujarForma)
            OnDibujarForma(Disp, sForma, sColor, sx, sy, sWidth, sHeight);
    }
    clsSurface *ScreenSurface(bool) const override { return OnScreenSurface ? OnScreenSurface() : nullptr; }
    QImage PageImage() const override { return OnPageImage ? OnPageImage() : QImage(); }
};

} // namespace rf

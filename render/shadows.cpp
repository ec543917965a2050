// Box shadows: the shadow stage of the full redraw in its three kinds.
#include "render/shadows.h"

#include "render/shadow_kinds.h"

#include "platform/system_info.h"
#include "model/settings.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/rounding.h"
#include "render/lines.h"
#include "render/redraw_clip.h"
#include "render/shapes.h"

#include <algorithm>

namespace rf::render {

int32_t Grey(int g)
{
    g = std::clamp(g, 0, 255);
    return RGBColor(g, g, g);
}

namespace {

// "imgtransparent" of section "misc" equals the number 1.
bool ImgTransparentIsOne()
{
    const QString v = GS(QStringLiteral("misc"), QStringLiteral("imgtransparent"), QString())
                          .toString()
                          .trimmed();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1;
}

} // namespace

bool SkipPlainShadow(const Document &doc, int i, bool imgTransparent)
{
    const BoxData &b = doc.Box(i);
    return b.TRANSPARENT || (imgTransparent && IsTransEx(doc, i));
}

namespace {

// ---- kind 0, stepped -------------------------------------------------------

void SteppedShadows(const Document &doc, clsSurface &Disp, bool imgTransparent)
{
    // A depth of 0 gives the one rectangle right under the box; a depth
    // beyond the limit counts as the limit.
    const double prof = std::min(double(doc.ShProf), kMaxShProf);
    if (!(prof >= 0))
        return;
    const double f = prof > 0 ? 180 / prof : 0;
    const double dx = doc.ShDesX;
    const double dy = doc.ShDesY;
    const RedrawClip *clip = RedrawClipOf(Disp);
    ForEachBoxDrawn(doc.Count(), clip, [&](int i) {
        if (SkipPlainShadow(doc, i, imgTransparent) || (clip && clip->BoxOutside(i)))
            return;
        const BoxData &b = doc.Box(i);
        const double L = b.Left, T = b.Top, W = b.Width, H = b.Height;
        for (double d = prof; d >= 0; d -= 15) {
            const int g = CInt(200 - d * f);
            // Each step covers the pixels a box of its place and size would,
            // so that the step right under a box lies hidden under it.
            FillBoxArea(Disp, float(L + dx + d), float(T + dy + d), float(L + W + dx + d), float(T + H + dx + d),
                        Grey(g));
        }
    });
}

} // namespace

void RedibujarSombras(Document &doc, clsSurface &Disp, RedrawHost &hooks)
{
    if (!doc.DoSh) {
        ClearAlphaShadowCache();
        return;
    }
    const double kind = doc.TipoSombra;
    if (kind == 1) {
        ClearAlphaShadowCache();
        const bool imgTransparent = ImgTransparentIsOne();
        // The rectangles are filled row by row: a wider or dashed pen left
        // by the line stage of the last redraw would spill over or stripe
        // them.
        if (DropShadowsOnPage(doc, Disp, imgTransparent))
            return;
        const int oldWidth = Disp.DrawWidth();
        const int oldStyle = Disp.DrawStyle();
        Disp.setDrawWidth(1);
        Disp.setDrawStyle(kDrawSolid);
        WithPageBatch(Disp, [&](clsSurface &S) {
            // The rows stand one pixel apart and fill the rectangles; drawn
            // anti-aliased, each would cost a stroked path (seconds for a
            // big diagram) for edges no softer than the steps themselves.
            if (auto *batch = dynamic_cast<PageBatch *>(&S))
                batch->setUseGDIP(false);
            const RedrawClip *clip = RedrawClipOf(S);
            ForEachBoxDrawn(doc.Count(), clip, [&](int i) {
                if (!SkipPlainShadow(doc, i, imgTransparent) && !(clip && clip->BoxOutside(i)))
                    DropShadow(doc, i, S);
            });
        });
        Disp.setDrawWidth(oldWidth);
        Disp.setDrawStyle(oldStyle);
    } else if (kind == 0) {
        ClearAlphaShadowCache();
        const bool imgTransparent = ImgTransparentIsOne();
        WithPageBatch(Disp, [&](clsSurface &S) { SteppedShadows(doc, S, imgTransparent); });
    } else if (kind == 2 && modMisc::GetPlatformId() == 2) {
        AlphaShadows(doc, Disp, hooks);
    }
}

void PerfilSh(DocumentSettings &s, bool Tipo)
{
    if (Tipo) {
        s.ShDesX = 0;
        s.ShDesY = 0;
        s.ShProf = 120;
    } else {
        s.ShDesX = 15;
        s.ShDesY = 60;
        s.ShProf = 50;
    }
}

void ShCorreccion(DocumentSettings &s) { s.ShDesX = (s.ShDesX + 15) - 15; }

void AlternarSombras(DocumentSettings &s) { s.DoSh = !s.DoSh; }

} // namespace rf::render

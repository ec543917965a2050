#pragma once
// The page, its screen surface and the redraw's host, and a flattening host
// over them as the main window gives one: the window's side of the redraw,
// the print and the exports, for tests without a window.
#include "graphics/cont.h"
#include "platform/notices.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/flatten_hooks.h"
#include "tests/support/redraw_hooks.h"

namespace rf::test {

struct FlattenWindow
{
    explicit FlattenWindow(Document &d) : doc(d), page(d, 0xE0E0E0), cont(&page.Image()), hooks(render::HooksOf(page))
    {
        flatten.OnRedibujarTodo = [this](clsSurface *, bool g, int n, bool f) {
            TellNotices(render::RedibujarTodo(doc, cont, hooks, g, n, f));
        };
        flatten.OnDibujarForma = [this](clsSurface &s, int shape, qint32 c, float x, float y, float w, float h) {
            render::DibujarForma(doc, s, shape, c, x, y, w, h);
        };
        flatten.OnScreenSurface = [this]() -> clsSurface * { return &cont; };
        flatten.OnPageImage = [this] { return page.Image(); };
    }
    // As the window does: the redraw, then its failures shown.
    void Redraw(int numOpt = 0) { TellNotices(render::RedibujarTodo(doc, cont, hooks, false, numOpt, false)); }

    Document &doc;
    render::PageImage page;
    clsCont cont;
    render::RedrawHooks hooks;
    FlattenHooks flatten;
};

} // namespace rf::test

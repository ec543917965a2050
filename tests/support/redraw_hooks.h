#pragma once
// A redraw host made of function objects, for tests and benchmarks that run
// the redraw on a page picture of their own. An empty member does nothing.
#include "pictures/picture_batch.h"
#include "render/redraw.h"
#include "tests/support/blocking_picture_wait.h"
#include "tests/support/no_documents.h"

#include <functional>
#include <memory>

namespace rf::render {

struct RedrawHooks : RedrawHost
{
    std::function<void()> OnCls;
    std::function<void(int32_t colour)> OnSetPageBackColor;
    std::function<void()> OnFitPage;
    std::function<void(int flags)> OnComprobarScrolls;
    std::function<void(const QString &line)> OnLogd;
    std::function<void()> OnCrearUndo;
    int OwnPageGrown = 0;
    // Waits without a window; tests put in their own (a shorter budget, a
    // cancel).
    std::shared_ptr<pictures::PictureWaitHost> Waiter = std::make_shared<pictures::BlockingPictureWait>();

    void Cls() override
    {
        if (OnCls)
            OnCls();
    }
    void SetPageBackColor(int32_t colour) override
    {
        if (OnSetPageBackColor)
            OnSetPageBackColor(colour);
    }
    void FitPage() override
    {
        if (OnFitPage)
            OnFitPage();
    }
    void ComprobarScrolls(int flags) override
    {
        if (OnComprobarScrolls)
            OnComprobarScrolls(flags);
    }
    void Logd(const QString &line) override
    {
        if (OnLogd)
            OnLogd(line);
    }
    void CrearUndo() override
    {
        if (OnCrearUndo)
            OnCrearUndo();
    }
    // Every redraw draws the page in full.
    void PageRedrawn(bool, int, bool, bool) override {}
    // No file is a document here unless a test puts in a reader of its own.
    std::shared_ptr<const pictures::DocumentThumbnailReader> Documents =
        std::make_shared<test::NoDocumentThumbnails>();

    int &PageGrown() override { return OwnPageGrown; }
    pictures::PictureWaitHost &PictureWait() override { return *Waiter; }
    const pictures::DocumentThumbnailReader &DocumentThumbnails() override { return *Documents; }
};

// Hooks bound to `page` (Cls, SetPageBackColor, FitPage).
inline RedrawHooks HooksOf(PageImage &page)
{
    RedrawHooks h;
    PageImage *p = &page;
    h.OnCls = [p] { p->Cls(); };
    h.OnSetPageBackColor = [p](int32_t c) { p->setBackColor(c); };
    h.OnFitPage = [p] { p->Fit(); };
    return h;
}

} // namespace rf::render

// The window's side of the objects that make its controls, lay them out and
// keep the faces of the boxes.
#include "app/main_window.h"
#include "app/owed_page.h"
#include "app/window_controls_host.h"
#include "app/window_layout_host.h"
#include "app/page_input.h"
#include "app/box_control.h"
#include "app/box_faces_host.h"
#include "app/page_widget.h"
#include "graphics/cont.h"

namespace {

// What the controls report to the window.
class FormControlsHost final : public WindowControlsHost
{
public:
    // Holds the window by reference without owning it, as the other hosts below do, so none of
    // them may be used after the window is gone.
    explicit FormControlsHost(Form1 &form) : m_form(form) {}

    // The handlers run directly inside the caller's call: nothing is queued, and the window's
    // state has already changed when the call returns.
    void cont_Resize() override { m_form.cont_Resize(); }
    void vs_Change() override { m_form.vs_Change(); }
    void hs_Change() override { m_form.hs_Change(); }
    void mPantallaCompleta_Click() override { m_form.mPantallaCompleta_Click(); }
    void TimerFlash_Timer() override { m_form.TimerFlash_Timer(); }
    void CopiaSeguridad_Timer() override { m_form.CopiaSeguridad_Timer(); }

private:
    Form1 &m_form;
};

// What the layout asks of the window.
class FormLayoutHost final : public WindowLayoutHost
{
public:
    explicit FormLayoutHost(Form1 &form) : m_form(form) {}

    void ClearPageShadow() override
    {
        // The page input can be null, and then there is no shadow to clear through it.
        if (PageInput *in = m_form.pageInput())
            in->ClearPageShadow();
    }
    QAction *MenuItem(const QString &name) override { return m_form.MenuItem(name); }
    void PageMoved() override
    {
        // RedrawsUnderWay is a count, not a flag. With two redraws nested, a move of the page is
        // passed over until both have ended and the count is back at 0; only then is the owed
        // drawing told that the view moved.
        if (m_form.RedrawsUnderWay() == 0)
            m_form.PageOwed().ViewMoved();
    }

private:
    Form1 &m_form;
};

// What a box asks of the window (app/box_control.h).
class FormBoxHost final : public BoxHost
{
public:
    explicit FormBoxHost(Form1 &form) : m_form(form) {}

    rf::Document &Doc() override { return m_form.doc(); }
    QWidget *Window() override { return &m_form; }
    PageWidget *Page() override { return m_form.cont(); }
    // The page is tested first, so a box gets null rather than a surface without a page. The
    // surface is taken as it is, without having the owed parts drawn first, as the flattening also
    // does for a page just redrawn.
    rf::clsCont *PageSurface() override { return m_form.cont() ? m_form.PageSurfaceAsItIs() : nullptr; }
    bool DrawFacesLater() override { return m_form.DrawFacesLater(); }
    bool PageShapesLater() override { return m_form.PageShapesLater(); }
    // The same test as in PageMoved: true from the start of the outermost redraw until its end.
    bool Redrawing() override { return m_form.RedrawsUnderWay() > 0; }
    bool PageLeftToDraw(const QRect &r) override { return m_form.PageLeftToDraw(r); }
    PageAfterTurn PageChangesUnder(int index) override { return m_form.PageChangesUnder(index); }
    void PageDrawnOn(qint64 keyBefore, qint64 keyAfter, const QRect &r) override
    {
        // Both keys are qint64, so swapping them would compile without a word. The key from before
        // the drawing goes first, then the one after it, then the area drawn on.
        m_form.PageDrawnOutsideRedraw(keyBefore, keyAfter, r);
    }
    QRect PageViewRect() override { return m_form.PageViewRect(); }
    void FaceTouched(int index) override { m_form.FaceTouched(index); }
    void BoxMouseDown(int index, int Button, int Shift, float X, float Y) override
    {
        // The page input is asked for anew at every event, never stored. When it is null the event
        // is dropped, so a press may be handled and its release not.
        if (PageInput *in = m_form.pageInput())
            in->BoxMouseDown(index, Button, Shift, X, Y);
    }
    void BoxMouseMove(int index, int Button, int Shift, float X, float Y) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxMouseMove(index, Button, Shift, X, Y);
    }
    void BoxMouseUp(int index, int Button, int Shift, float X, float Y) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxMouseUp(index, Button, Shift, X, Y);
    }
    void BoxKeyDown(int index, int KeyCode, int Shift) override
    {
        // Keys follow the same path as the mouse, with the index telling which box had the event.
        if (PageInput *in = m_form.pageInput())
            in->BoxKeyDown(index, KeyCode, Shift);
    }
    void BoxDblClick(int index) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxDblClick(index);
    }

private:
    Form1 &m_form;
};

// What the faces of the boxes ask of the window: each face gets a host of
// its own.
class FormBoxFacesHost final : public BoxFacesHost
{
public:
    explicit FormBoxFacesHost(Form1 &form) : m_form(form) {}

    // The new host refers to the window, not to this object, so a face may keep it after this
    // object is gone. It holds no state of its own, so any number can exist side by side.
    std::unique_ptr<BoxHost> MakeBoxHost() override { return std::make_unique<FormBoxHost>(m_form); }

private:
    Form1 &m_form;
};

} // namespace

// The classes above are local to this file, so these three functions are the only way to make them
// from elsewhere. Each call gives a new object that the caller owns.
std::unique_ptr<WindowControlsHost> MakeFormControlsHost(Form1 &form)
{
    return std::make_unique<FormControlsHost>(form);
}

std::unique_ptr<WindowLayoutHost> MakeFormLayoutHost(Form1 &form)
{
    return std::make_unique<FormLayoutHost>(form);
}

std::unique_ptr<BoxFacesHost> MakeFormBoxFacesHost(Form1 &form)
{
    return std::make_unique<FormBoxFacesHost>(form);
}

// The window's side of the objects that make its controls and lay them out.
#include "app/main_window.h"
#include "app/window_controls_host.h"
#include "app/window_layout_host.h"
#include "app/page_input.h"

namespace {

// What the controls report to the window.
class FormControlsHost final : public WindowControlsHost
{
public:
    explicit FormControlsHost(Form1 &form) : m_form(form) {}

    void cont_Resize() override { m_form.cont_Resize(); }
    void vs_Change() override { m_form.vs_Change(); }
    void hs_Change() override { m_form.hs_Change(); }
    void mPantallaCompleta_Click() override { m_form.mPantallaCompleta_Click(); }
    void TimerFlash_Timer() override { m_form.TimerFlash_Timer(); }
    void CursorCheck_Timer() override { m_form.CursorCheck_Timer(); }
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
        if (PageInput *in = m_form.pageInput())
            in->ClearPageShadow();
    }
    QAction *MenuItem(const QString &name) override { return m_form.MenuItem(name); }

private:
    Form1 &m_form;
};

} // namespace

std::unique_ptr<WindowControlsHost> MakeFormControlsHost(Form1 &form)
{
    return std::make_unique<FormControlsHost>(form);
}

std::unique_ptr<WindowLayoutHost> MakeFormLayoutHost(Form1 &form)
{
    return std::make_unique<FormLayoutHost>(form);
}


/*
 * Turns the canvas handlers' requests into direct calls on one Form1. It keeps no state beyond the
 * reference, so widgets and flags are asked for anew on each call, and the window must outlive the
 * adapter.
 */
#pragma once
// The main window's side of the handlers round the page (app/canvas_host.h),
// over its members. Made through MakeFormCanvasHost (app/main_window.h).
#include "app/canvas_host.h"
#include "app/main_window.h"
#include "app/page_widget.h"

#include <QLabel>

class FormCanvasHost : public CanvasHost
{
public:
    explicit FormCanvasHost(Form1 &form) : m_form(form) {}

    QWidget *Page() override { return m_form.cont(); }
    QWidget *ClientArea() override { return m_form.clientArea(); }
    QLabel *SizeGrip() override { return m_form.sizeg(); }
    QTimer *CursorCheckTimer() override { return m_form.timer(QStringLiteral("CursorCheck")); }
    QScrollBar *HScroll() override { return m_form.hs(); }
    QScrollBar *VScroll() override { return m_form.vs(); }
    // The int crosses in both directions untranslated; the assertions in the .cpp keep the shared
    // pointer values equal.
    int MousePointer() override { return m_form.MousePointer(); }
    void SetMousePointer(int pointer) override { m_form.setMousePointer(pointer); }
    void SetWindowUnderPointer(qint32 handle) override { m_form.set_lhWnd(handle); }
    bool ResizingPage() override { return m_form.RedimensionandoPagina(); }
    void SetResizingPage(bool on) override { m_form.setRedimensionandoPagina(on); }
    float BarsHeight() override { return m_form.AlturaBarras(); }
    void MoveCont(float left, float top) override { m_form.MoveCont(left, top); }
    // The caller chooses NumOpt alone; the other three redraw arguments are fixed here.
    void Redraw(int NumOpt) override { m_form.RedibujarTodo(nullptr, false, NumOpt, false); }
    void PageResized() override { m_form.cont_Resize(); }
    void NuevoCuadro(const QVariant &Opt) override { m_form.NuevoCuadro(Opt); }

protected:
    Form1 &m_form;
};

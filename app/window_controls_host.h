#pragma once
// What the controls of the main window report to the window: the page's
// size, the scroll bars, the full-screen item and the timers.

class WindowControlsHost
{
public:
    virtual ~WindowControlsHost() = default;
    virtual void cont_Resize() = 0;
    virtual void vs_Change() = 0;
    virtual void hs_Change() = 0;
    virtual void mPantallaCompleta_Click() = 0;
    virtual void TimerFlash_Timer() = 0;
    virtual void CopiaSeguridad_Timer() = 0;
};

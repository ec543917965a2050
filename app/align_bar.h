#pragma once
// The align bar `al` ("Alineación, orden y ajuste"): picture buttons that run
// the arrangement commands of the main window on the selected boxes. It
// starts narrow (the first group and `mas`); `mas` widens it for good.
#include "app/bar_window.h"

class QLineEdit;
class DockStrip;

class AlignBar : public BarWindow
{
    Q_OBJECT

public:
    // `dock` is the strip asked to widen the band (may be null).
    AlignBar(BarHost &host, DockStrip *dock);

    static constexpr int kNarrowWidth = 169;  // 2535 twips
    static constexpr int kWideWidth = 495;
    static constexpr int kHeight = 29;

    PicButton *alb(int i) const { return m_alb[i]; }
    QLabel *mas() const { return m_mas; }
    QLabel *sep(int i) const { return m_sep[i]; }
    QLineEdit *factor() const { return m_factor; }
    bool Widened() const { return m_widened; }

    // Runs the command of button i, once.
    Q_INVOKABLE void alb_Click(int Index);
    Q_INVOKABLE void mas_Click();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    DockStrip *m_dock;
    PicButton *m_alb[16] = {};
    QLabel *m_sep[8] = {};
    PicButton *m_mas = nullptr;
    QLineEdit *m_factor = nullptr;
    bool m_widened = false;
};

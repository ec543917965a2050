#pragma once
// What the three dockable bars share: a borderless window measured in
// pixels, picture buttons, and the 24-pixel hover frame `sel`.
#include "app/pic_button.h"

#include <QPointer>
#include <QWidget>

class BarHost;

class BarWindow : public QWidget
{
    Q_OBJECT

public:
    BarWindow(BarHost &host, const QString &name, const QString &caption, int w, int h);
    BarHost &host() const { return *m_host; }
    QLabel *sel() const { return m_sel; }
    // Moves the hover frame round a 16-pixel button.
    void Frame(QWidget *button);
    // Parks the hover frame out of sight at `left`.
    void Park(int left);

protected:
    // The window's dialog look, once its controls exist.
    void ApplyLook();
    // Joins the main window's magnetic windows, with the main window as
    // parent, when "misc" / "magnetic" is "1".
    void Magnetizar();

    BarHost *m_host;
    QLabel *m_sel;
};

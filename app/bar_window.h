#pragma once
// What the three dockable bars share: a borderless window measured in
// pixels, picture buttons, and the 24-pixel hover frame `sel`.
#include "app/pic_button.h"

#include <QPointer>
#include <QWidget>

class Form1;

class BarWindow : public QWidget
{
    Q_OBJECT

public:
    BarWindow(Form1 &form, const QString &name, const QString &caption, int w, int h);
    Form1 &form() const { return *m_form; }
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

    Form1 *m_form;
    QLabel *m_sel;
};

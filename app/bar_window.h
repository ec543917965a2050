#pragma once
// What the three dockable bars share: a borderless window measured in
// pixels, picture buttons, and the 24-pixel hover frame `sel`.
#include <QLabel>
#include <QPointer>
#include <QWidget>

class Form1;

// A 16 x 16 picture that acts as a button: Clicked on the release of the
// left button over it; Hovered on every mouse move over it.
class PicButton : public QLabel
{
    Q_OBJECT

public:
    PicButton(const QString &name, int icon, int x, int y, QWidget *parent);

signals:
    void Clicked();
    void Hovered();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_down = false;
};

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

    Form1 *m_form;
    QLabel *m_sel;
};

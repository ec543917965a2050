#pragma once
// The colour picker `cl` ("Seleccionar color"): a hue spectrum, a shade bar,
// three sliders with number boxes and live readouts. "Aceptar" gives the
// current colour (`actcolor`) to the selected boxes as background (Tipo 0)
// or text colour (Tipo 1, also shown in the font bar's swatch), then closes;
// with no colour chosen since the window opened it applies nothing.
// Modeless and topmost.
//
// `long_to_rgb` splits `mcolor` into `red`, `green`, `blue`; the main
// window's colour routines use it without showing the window.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>
#include <QImage>
#include <QVariant>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace rf {

class ColorPicker : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QVariant Tipo READ Tipo WRITE setTipo)
    Q_PROPERTY(qint32 mcolor MEMBER mcolor)
    Q_PROPERTY(qint16 red MEMBER red)
    Q_PROPERTY(qint16 green MEMBER green)
    Q_PROPERTY(qint16 blue MEMBER blue)

public:
    ColorPicker(Document &doc, PropertyHost &host, QWidget *parent = nullptr);

    QVariant Tipo() const { return m_tipo; }
    void setTipo(const QVariant &v) { m_tipo = v; }
    qint32 mcolor = 0;
    qint16 red = 0, green = 0, blue = 0;

    // blue = mcolor \ 65536, green and red from the rest; mcolor ends 0; a
    // negative part becomes 0.
    Q_INVOKABLE void long_to_rgb();

    // The colour "Aceptar" applies (an OLE colour; the system button face
    // until something is picked, and then "Aceptar" applies nothing).
    qint32 ActColor() const { return m_act; }

    // ---- the window's handlers (the controls call them; tests too) ----
    // Pointer on the spectrum at (x, y) pixels: press, move, release.
    void pcolor_MouseDown(int x, int y);
    void pcolor_MouseMove(int x, int y);
    void pcolor_MouseUp();
    // Press on the shade bar at pixel x.
    void scolor_MouseDown(int x);
    Q_INVOKABLE void bn_Click();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void command3_Click();
    Q_INVOKABLE void sel_Click();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void command4_Click();
    Q_INVOKABLE void hp1_Click();
    void col_Change(int index);
    void man_Change(int index);
    void Form_MouseMove();

    // The pictures: the spectrum and the shade bar as drawn.
    const QImage &Spectrum() const { return m_spectrum; }
    const QImage &Shades() const { return m_shades; }
    // The colour of the spectrum at pixel (x, y), -1 outside it.
    qint32 SpectrumPoint(int x, int y) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void DrawSpectrum();
    // Places the readouts' captions and values so that none runs into the next.
    void LayoutReadouts();
    void ShowReadout(qint32 c);
    void SetAct(qint32 c);
    void DrawShadeRamp(bool clear);

    Document &m_doc;
    PropertyHost &m_host;
    QVariant m_tipo;
    qint32 m_act;
    bool m_chosen = false;
    bool m_pressed = false;
    QImage m_spectrum;
    QImage m_shades;
    QWidget *m_pcolor = nullptr;
    QWidget *m_pcolorl = nullptr;
    QWidget *m_scolor = nullptr;
    QWidget *m_scolorl = nullptr;
    QLabel *m_actcolor = nullptr;
    QLabel *m_label[15] = {};
    QScrollBar *m_col[3] = {};
    QLineEdit *m_man[3] = {};
};

} // namespace rf

#pragma once
// The shadow windows.
//
// `sh` ("Sombra"): a direction pad for the stepped and the drop shadow.
// Each click on one of the seven pictures changes ShDesX, ShDesY or ShProf
// by a fixed step (or applies the presets) and redraws the page at once.
// Modeless, topmost.
//
// `ash` ("Sombra avanzada"): offsets, blur, opacity and colour of the alpha
// shadow, written on "Aceptar" without a redraw. Modal, without a close box;
// closed from its title bar it ends as "Cancelar" does.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>
#include <QLabel>

class QCheckBox;
class QScrollBar;
class ctlColorSel;

namespace rf {

// A picture that raises Click on a button release over it.
class PictureButton : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void Click();
    void Hover();
protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
};

class ShadowPad : public QDialog
{
    Q_OBJECT
public:
    ShadowPad(Document &doc, PropertyHost &host, QWidget *parent = nullptr);

    // Click on `dir(Index)`: the change of the table, then a full redraw.
    Q_INVOKABLE void dir_Click(int Index);
    // Pointer over `dir(Index)`, or over the window's own background (-1).
    Q_INVOKABLE void dir_MouseMove(int Index);
    QWidget *sel() const { return m_sel; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Document &m_doc;
    PropertyHost &m_host;
    PictureButton *m_dir[7] = {};
    QLabel *m_sel = nullptr;
};

class AlphaShadowDialog : public QDialog
{
    Q_OBJECT
public:
    AlphaShadowDialog(Document &doc, PropertyHost &host, QWidget *parent = nullptr);

    Q_INVOKABLE void sColor_Click();
    Q_INVOKABLE void sUsarColorCuadro_Click();
    Q_INVOKABLE void cOK_Click();
    Q_INVOKABLE void cCancel_Click();

protected:
    // Closing the window from its title bar (through the window manager, or
    // close()) does what "Cancelar" does. Escape does nothing: the window
    // has no close box and ends through its buttons.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Document &m_doc;
    PropertyHost &m_host;
    QScrollBar *m_offX = nullptr;
    QScrollBar *m_offY = nullptr;
    QScrollBar *m_blur = nullptr;
    QScrollBar *m_opacity = nullptr;
    ctlColorSel *m_color = nullptr;
    QCheckBox *m_usar = nullptr;
};

} // namespace rf

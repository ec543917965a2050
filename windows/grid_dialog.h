#pragma once
// The grid window `gd` ("Cuadrícula"): the grid steps in pixels, whether
// boxes snap to the grid and whether its dots are drawn. "Fijar" writes
// GridX, GridY (twips), GridP and Grid and closes; "Cancelar" closes
// without writing. A step that is not a number, or not above zero, is
// refused with a message and the window stays open. No redraw: the values
// show at the next one.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace rf {

class GridDialog : public QDialog
{
    Q_OBJECT
public:
    GridDialog(Document &doc, PropertyHost &host, QWidget *parent = nullptr);

    // The window's handlers (the controls call them; tests too).
    // False when a step was refused (the window stays open).
    Q_INVOKABLE bool fijar_Click();
    Q_INVOKABLE void cancelar_Click();
    Q_INVOKABLE void hp1_Click();

private:
    void Form_Load();

    Document &m_doc;
    PropertyHost &m_host;
    QLineEdit *m_ancho = nullptr;
    QLineEdit *m_alto = nullptr;
    QCheckBox *m_dibujar = nullptr;
    QCheckBox *m_activar = nullptr;
};

} // namespace rf

#pragma once
// The arrows window `fl` ("Flechas"): arrowheads at the child ends of the
// links. "Fijar" writes Flechas, AlturaFlechas (twips), AnchuraFlechas,
// ColorFlechas and RellenarFlechas and closes; "Cancelar" closes without
// writing. A width that is not a number is refused with a message and the
// window stays open. No redraw: the values show at the next one.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;
class ctlColorSel;
class ucUpDownBox;

namespace rf {

class ArrowDialog : public QDialog
{
    Q_OBJECT
public:
    ArrowDialog(Document &doc, PropertyHost &host, QWidget *parent = nullptr);

    // False when the width was refused (the window stays open).
    Q_INVOKABLE bool fijar_Click();
    Q_INVOKABLE void cancelar_Click();
    Q_INVOKABLE void fcolor_Click();
    Q_INVOKABLE void hp1_Click();

private:
    void Form_Load();

    Document &m_doc;
    PropertyHost &m_host;
    QCheckBox *m_dibujarflechas = nullptr;
    ucUpDownBox *m_altura = nullptr;
    QLineEdit *m_anchura = nullptr;
    ctlColorSel *m_fcolor = nullptr;
    QCheckBox *m_fill = nullptr;
};

} // namespace rf

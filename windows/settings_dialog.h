#pragma once
// The settings window `st` ("Configuración"): the program-wide preferences
// of the settings file on five tabs (paper limits, miscellany, mouse wheel,
// visual, advanced). Opening fills every field from its key; "Guardar"
// writes every key back in a fixed order, loads the paper limits and the
// picture-transparency switch into the main window and redraws the page;
// "Cancelar" or closing writes nothing. Shown modally; it never stays
// loaded.
#include "model/document.h"
#include "windows/property_host.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ctlTabs;
class ucComboTrackbar;
class ucUpDownBox;

namespace rf {

// The two orientation pictures of the paper-limits page, 32 x 32 pixels:
// 0 an upright page, 1 the same page lying wide.
QPixmap PaginaOrientacion(int index);

class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // `host.RedibujarTodo` is the main window's full redraw; the dialog
    // reads and writes the settings file itself and the document's paper
    // limits and `TransImage` through `doc`.
    SettingsDialog(Document &doc, PropertyHost &host, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // The tab whose frame is in front (1 to 5).
    int PaginaActual() const { return m_pagina; }
    ctlTabs *tabs() const { return m_tabs; }

    // ---- the window's handlers (the controls call them; tests too) ----
    Q_INVOKABLE void preset_Click(int Index);
    Q_INVOKABLE void switch_Click();
    Q_INVOKABLE void guardar_Click();
    Q_INVOKABLE void cancelar_Click();
    Q_INVOKABLE void tabs_TabClick(int OldTab, int NewTab);
    // A wheel notch over the window: bDown true for a notch towards the user.
    Q_INVOKABLE void WheelMove(bool bDown);
    Q_INVOKABLE void lanchura_Change();
    Q_INVOKABLE void laltura_Change();
    // `pagestyle` shows the upright page when the height is at least the
    // width, else the wide one.
    Q_INVOKABLE void ActualizarVista();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLimits(QFrame *page);
    void BuildMisc(QFrame *page);
    void BuildWheel(QFrame *page);
    void BuildVisual(QFrame *page);
    void BuildAdvanced(QFrame *page);
    void Form_Load();
    // Sets a width or height text and runs its number check and the
    // preview, as a change of the text does.
    void SetMedida(QLineEdit *box, const QString &text);
    void ComprobarNumero(QLineEdit *box);

    Document &m_doc;
    PropertyHost &m_host;
    int m_pagina = 1;
    int m_wheelRest = 0;
    bool m_checking = false;
    ctlTabs *m_tabs = nullptr;
    QFrame *m_frame[5] = {};
    // Page 1.
    QCheckBox *m_dibujarlimites = nullptr;
    QLineEdit *m_lanchura = nullptr;
    QLineEdit *m_laltura = nullptr;
    QLabel *m_pagestyle = nullptr;
    QLabel *m_pgs[2] = {};
    // Page 2.
    QCheckBox *m_stval[6] = {};
    ucComboTrackbar *m_tMB = nullptr;
    // Page 3.
    QComboBox *m_mwdir = nullptr;
    ucUpDownBox *m_mwdesp = nullptr;
    // Page 4.
    QComboBox *m_cGConfig = nullptr;
    QCheckBox *m_cFontPreview = nullptr;
    QCheckBox *m_cTextFont = nullptr;
    ucUpDownBox *m_cFontsPerCol = nullptr;
    QCheckBox *m_cOpenPreview = nullptr;
    QCheckBox *m_cRealSize = nullptr;
    // Page 5.
    QCheckBox *m_cUseGDIP = nullptr;
};

} // namespace rf

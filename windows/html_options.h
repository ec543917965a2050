#pragma once
// The window `ht` ("Configuración HTML"): title, heading size, title and
// page colours and the export format (layers or one GIF picture) of the web
// page export. "Guardar" stores the choices in the document's web-page
// variables, has the page written to `QueryPath`, closes and, when asked,
// opens the page in the browser.
#include "model/document.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class ctlColorSel;
class ctlTabs;

namespace rf {

// What the window asks of the main window.
class HtmlOptionsHost
{
public:
    virtual ~HtmlOptionsHost() = default;
    // `Form1.GuardarHTML(Ruta)`: true when the page was written.
    virtual bool GuardarHTML(const QString &Ruta) = 0;
    // The colour dialog (`WinApplyColor` 255): nullopt when cancelled.
    virtual std::optional<uint32_t> ElegirColor() = 0;
    // The font dialog: the face chosen, "" when cancelled.
    virtual QString ElegirFuente(QWidget *owner) = 0;
    // Shows the GIF options window modally.
    virtual void OpcionesGif(QWidget *owner) = 0;
    // `Form1.Navegar(URL)`.
    virtual void Navegar(const QString &URL) = 0;
    // `Form1.Ayuda(Tema, SegundaLinea)`.
    virtual void Ayuda(const QString &Tema, bool SegundaLinea) = 0;
};

class HtmlOptionsDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString QueryPath READ QueryPath WRITE setQueryPath)

public:
    HtmlOptionsDialog(Document &doc, HtmlOptionsHost &host, QWidget *parent = nullptr);

    QString QueryPath() const { return m_queryPath; }
    void setQueryPath(const QString &path) { m_queryPath = path; }

    Q_INVOKABLE void Text1_Change();
    Q_INVOKABLE void stam_Change();
    Q_INVOKABLE void titlecolor_Click();
    Q_INVOKABLE void fondocolor_Click();
    Q_INVOKABLE void Image4_Click();
    Q_INVOKABLE void cFormat_Click();
    Q_INVOKABLE void cGifConfig_Click();
    Q_INVOKABLE void ctlTabs1_TabClick(int OldTab, int NewTab);
    Q_INVOKABLE void hp1_Click();
    Q_INVOKABLE void image2_Click();
    Q_INVOKABLE void image3_Click();

    QLineEdit *Text1() const { return m_text1; }
    QScrollBar *stam() const { return m_stam; }
    QLabel *tam() const { return m_tam; }
    QLabel *xtitle() const { return m_xtitle; }
    QFrame *xfondocolor() const { return m_xfondo; }
    ctlColorSel *titlecolor() const { return m_titlecolor; }
    ctlColorSel *fondocolor() const { return m_fondocolor; }
    QComboBox *cFormat() const { return m_cFormat; }
    QPushButton *cGifConfig() const { return m_cGifConfig; }
    QCheckBox *cOpenBrowser() const { return m_cOpenBrowser; }

private:
    Document &m_doc;
    HtmlOptionsHost &m_host;
    QString m_queryPath;
    ctlTabs *m_tabs = nullptr;
    QFrame *m_frame[2] = {};
    QLineEdit *m_text1 = nullptr;
    QScrollBar *m_stam = nullptr;
    QLabel *m_tam = nullptr;
    ctlColorSel *m_titlecolor = nullptr;
    ctlColorSel *m_fondocolor = nullptr;
    QComboBox *m_cFormat = nullptr;
    QPushButton *m_cGifConfig = nullptr;
    QFrame *m_xfondo = nullptr;
    QLabel *m_xtitle = nullptr;
    QCheckBox *m_cOpenBrowser = nullptr;
};

} // namespace rf

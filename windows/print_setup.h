#pragma once
// The print setup window `ps` ("Configurar impresión"): the printer (the
// system's printers, then printing to a PDF file), quality, orientation,
// zoom, background, copies and paper size. Printer, paper and copies act at
// once on the run's current printer (the QPrinter the window is given) and
// stay so after the window closes; printer, orientation, quality and
// background are remembered in the per-user values "PrintDevice" (list
// index) with "PrintDeviceName" (the printer's name, which wins when the
// list has changed), "PrintOrientation", "PrintQuality" and
// "PrintBackground" of section "Main". "Imprimir" warns when the page's
// shape and the orientation disagree, asks for the file when the PDF target
// is chosen, and hands the choices to the main window's `imprimir`.
#include "model/document.h"

#include <QDialog>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <span>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QSpinBox;

namespace rf {

// One row of the paper list: its name, the printer paper code (the
// numbering of the usual printer device modes) and the size label.
struct PaperRow
{
    const char *name;
    int code;
    const char *label;
};
std::span<const PaperRow> TablaPapel();
// The page size of a printer paper code (A4 for an unknown code).
QPageSize TamanoPapel(int code);

// The folder the PDF file dialog starts in: that of the last PDF file of
// this run, else the document's, else the user's documents folder, else the
// home folder (each only while it exists).
QString CarpetaPdf(const Document &doc);

// The PDF file name proposed in `folder`: the last PDF file's name when it
// was printed from the open diagram; else the open document's name with
// ".pdf"; for a diagram without a file "Ramifloxia.pdf", or the first of
// "Ramifloxia 2.pdf", "Ramifloxia 3.pdf"... not yet in the folder.
QString NombrePdf(const Document &doc, const QString &folder);

// What the window asks of the main window and of the system.
class PrintSetupHost
{
public:
    virtual ~PrintSetupHost() = default;
    // `Form1.imprimir(qqCalidad, qqOrientacion, qqZoom, printback)`.
    virtual void imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback) = 0;
    // `Form1.Ayuda(Tema, SegundaLinea)`.
    virtual void Ayuda(const QString &Tema, bool SegundaLinea) = 0;
    // The system's printer names.
    virtual QStringList Impresoras() const = 0;
};

// The printers of the print system (CUPS), by name.
QStringList SystemPrinterNames();

class PrintSetupDialog : public QDialog
{
    Q_OBJECT
public:
    PrintSetupDialog(Document &doc, QPrinter &printer, PrintSetupHost &host, QWidget *parent = nullptr);

    // The window's handlers (the controls call them; tests too).
    Q_INVOKABLE void cPrinter_Click();
    Q_INVOKABLE void calidad_Click(int Index);
    Q_INVOKABLE void hor_Click(int Index);
    Q_INVOKABLE void printback_Click();
    Q_INVOKABLE void tCopies_Change();
    Q_INVOKABLE void tPapersize_Click();
    Q_INVOKABLE void cAdvCfg_Click();
    Q_INVOKABLE void cPrinterSettings_Click();
    Q_INVOKABLE void hp1_Click();
    Q_INVOKABLE void cancelar_Click();
    // False when the user stopped at a question (the window stays open).
    Q_INVOKABLE bool imprimir_Click();

    // The form values: quality code -1 to -4, orientation 1 portrait or 2
    // landscape.
    int Calidad() const { return m_calidad; }
    int Orientacion() const { return m_orientacion; }
    // True when the list entry chosen is the PDF file.
    bool DestinoPdf() const;

private:
    void Form_Load();
    void CheckPrinters();

    Document &m_doc;
    QPrinter &m_printer;
    PrintSetupHost &m_host;
    QStringList m_printers;
    int m_calidad = -1;
    int m_orientacion = 2;
    bool m_loading = false;

    QComboBox *m_cPrinter = nullptr;
    QRadioButton *m_calidadOpt[4] = {};
    QRadioButton *m_hor[2] = {};
    QLineEdit *m_fzoom = nullptr;
    QCheckBox *m_printback = nullptr;
    QSpinBox *m_tCopies = nullptr;
    QComboBox *m_tPapersize = nullptr;
    QLabel *m_lPapersize = nullptr;
};

} // namespace rf

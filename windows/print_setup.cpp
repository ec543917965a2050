/*
 * Lets the user choose printer, quality, orientation, zoom, copies and paper, then passes the job
 * to the host. Printer, paper and copies are applied at once to the caller's QPrinter, while
 * quality and orientation are kept as members until printing. The constructor builds the controls
 * and ends with Form_Load, which restores the stored choices by running the same handlers as a
 * click. A PDF file stands in the list as one more printer; its folder and name are worked out
 * only when printing starts.
 */
#include "windows/print_setup.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/user_settings.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>

namespace rf {

namespace {

// The combo box is filled in this order, so its index is also the row index here. A4 must stay at
// index 1, because cPrinter_Click selects it by that number. A new row needs its code in
// TamanoPapel too, or it prints as A4.
constexpr PaperRow kPapel[] = {
    {"A3", 8, "297 x 420"},
    {"A4", 9, "210 x 297"},
    {"A4 (Pequeño)", 10, "210 x 297"},
    {"A5", 11, "148 x 210"},
    {"B4", 12, "250 x 354"},
    {"B5", 13, "182 x 257"},
    {"Tamaño C", 24, "Tamaño C"},
    {"Tamaño D", 25, "Tamaño D"},
    {"Tamaño E", 26, "Tamaño E"},
    {"Ejecutivo", 7, "190 x 254"},
    {"Folio", 14, "216 x 330"},
    {"Legal", 5, "216 x 356"},
    {"Carta", 1, "216 x 279"},
    {"Carta pequeña", 2, "216 x 279"},
    {"Doble carta", 4, "432 x 280"},
    {"Cuarto", 15, "215 x 275"},
    {"Nota", 18, "216 x 279"},
};

const QString kMain = QStringLiteral("Main");

QString Leer(const char *key)
{
    // The fallback "0" is itself a valid index, so with nothing stored Form_Load takes the first
    // orientation, the first quality and no background.
    return UserSettings::get(kMain, QString::fromLatin1(key), QStringLiteral("0"));
}

void Escribir(const char *key, const QString &value)
{
    UserSettings::set(kMain, QString::fromLatin1(key), value);
}

// A whole number stored by the window, nullopt-like: ok false otherwise.
int Entero(const QString &text, bool *ok)
{
    // A text that is not a number gives 0, which is also a valid choice, so callers must look at
    // ok before using the result.
    return text.trimmed().toInt(ok);
}

// A sheet of paper, upright or lying, for the orientation options.
QPixmap Hoja(bool landscape)
{
    const int w = landscape ? 30 : 22, h = landscape ? 22 : 30;
    QPixmap pm(32, 32);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The sheet is centred: upright it starts at x = (32 - 22) / 2 = 5 and y = 1. One is taken off
    // each side because drawRect paints its outline one pixel beyond the rectangle's size.
    const QRect r((32 - w) / 2, (32 - h) / 2, w - 1, h - 1);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(r);
    p.setPen(Qt::gray);
    // Grey text lines every 4 pixels, kept off the border: six on the upright sheet (y = 5 to 25),
    // four on the lying one (y = 9 to 21).
    for (int y = r.top() + 4; y < r.bottom() - 2; y += 4)
        p.drawLine(r.left() + 3, y, r.right() - 3, y);
    return pm;
}

} // namespace

std::span<const PaperRow> TablaPapel()
{
    // A view of the static table: nothing is copied, and it stays valid for the whole run.
    return kPapel;
}

// Turns a code from the paper table into Qt's page size. A code without a case gives A4, so the
// result is a usable size for any input.
QPageSize TamanoPapel(int code)
{
    switch (code) {
    case 1: return QPageSize(QPageSize::Letter);
    case 2: return QPageSize(QPageSize::LetterSmall);
    // The ledger sheet (11 x 17 inches) upright, so that the orientation
    // chosen turns it like every other sheet.
    case 4: return QPageSize(QPageSize::Tabloid);
    case 5: return QPageSize(QPageSize::Legal);
    case 7: return QPageSize(QPageSize::ExecutiveStandard);
    case 8: return QPageSize(QPageSize::A3);
    case 9: return QPageSize(QPageSize::A4);
    case 10: return QPageSize(QPageSize::A4Small);
    case 11: return QPageSize(QPageSize::A5);
    case 12: return QPageSize(QPageSize::B4);
    // The JIS sheet is the one that measures 182 x 257, as the table's label says; ISO B5 is
    // smaller, 176 x 250.
    case 13: return QPageSize(QPageSize::JisB5);
    case 14: return QPageSize(QPageSize::FanFoldGermanLegal);  // folio, 8.5 x 13 inches
    case 15: return QPageSize(QPageSize::Quarto);
    case 18: return QPageSize(QPageSize::Note);
    case 24: return QPageSize(QPageSize::AnsiC);
    case 25: return QPageSize(QPageSize::AnsiD);
    case 26: return QPageSize(QPageSize::AnsiE);
    default: return QPageSize(QPageSize::A4);
    }
}

PrintSetupDialog::PrintSetupDialog(Document &doc, QPrinter &printer, PrintSetupHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_printer(printer), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("ps"));
    setWindowTitle(QStringLiteral("Configurar impresión"));
    // The full width that cAdvCfg_Click reads back. The advanced panel ends at 5100 + 3045 = 8145,
    // so it fits inside, while the starting width of 4980 leaves it out of sight.
    setProperty("Tag", QStringLiteral("8265"));
    setFixedSize(Tw(0, 0, 4980, 4020).size());

    Label(this, "Label4", QStringLiteral("Imprimir en:"), Tw(120, 120, 3000, 285));
    m_cPrinter = new QComboBox(this);
    m_cPrinter->setObjectName(QStringLiteral("cPrinter"));
    m_cPrinter->setGeometry(Tw(120, 405, 4740, 345));

    Label(this, "Label1", QStringLiteral("Calidad:"), Tw(120, 900, 2200, 285));
    const char *calidades[4] = {"Borrador", "Regular", "Buena", "Fotográfica"};
    // Quality and orientation options are two groups on one window.
    auto *calidadGroup = new QButtonGroup(this);
    // Radio buttons with the same parent exclude one another by default; without separate groups,
    // choosing an orientation would clear the chosen quality.
    auto *horGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_calidadOpt[i] = Option(this, QStringLiteral("calidad(%1)").arg(i), QString::fromUtf8(calidades[i]),
                                 Tw(240, 1185 + i * 300, 2100, 285));
        calidadGroup->addButton(m_calidadOpt[i]);
        // clicked is not emitted by setChecked, so the defaults set below store nothing, and
        // Form_Load has to call the handler itself after checking a button.
        connect(m_calidadOpt[i], &QRadioButton::clicked, this, [this, i] { calidad_Click(i); });
    }
    m_calidadOpt[0]->setChecked(true);

    Label(this, "Label2", QStringLiteral("Orientación:"), Tw(2640, 900, 2200, 285));
    for (int i = 0; i < 2; ++i) {
        m_hor[i] = Option(this, QStringLiteral("hor(%1)").arg(i), QString(), Tw(2760, 1185 + i * 600, 1200, 540));
        m_hor[i]->setIcon(Hoja(i == 1));
        m_hor[i]->setIconSize(QSize(32, 32));
        horGroup->addButton(m_hor[i]);
        connect(m_hor[i], &QRadioButton::clicked, this, [this, i] { hor_Click(i); });
    }
    m_hor[1]->setChecked(true);

    Label(this, "Label3", QStringLiteral("Ampliación:"), Tw(120, 2520, 1500, 285));
    m_fzoom = Edit(this, "fzoom", QStringLiteral("100"), Tw(1680, 2460, 735, 315));
    Label(this, "Label5", QStringLiteral(" %"), Tw(2460, 2520, 400, 285));
    m_printback = Check(this, "printback", QStringLiteral("Imprimir fondo"), Tw(120, 2940, 3600, 285));
    connect(m_printback, &QCheckBox::clicked, this, [this] { printback_Click(); });

    QPushButton *imprimir = Button(this, "imprimir", QStringLiteral("Imprimir"), Tw(120, 3450, 1455, 405));
    QPushButton *cancelar = Button(this, "cancelar", QStringLiteral("Cancelar"), Tw(1680, 3450, 1455, 405));
    QPushButton *adv = Button(this, "cAdvCfg", QString(), Tw(3360, 3450, 600, 405));
    adv->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    adv->setToolTip(QStringLiteral("Mostrar configuraciones avanzadas"));
    hP *hp1 = HelpButton(this, Tw(4080, 3450, 600, 405), true, m_doc.eMenu);
    imprimir->setDefault(true);
    connect(imprimir, &QPushButton::clicked, this, [this] { imprimir_Click(); });
    connect(cancelar, &QPushButton::clicked, this, &PrintSetupDialog::cancelar_Click);
    connect(adv, &QPushButton::clicked, this, &PrintSetupDialog::cAdvCfg_Click);
    connect(hp1, &hP::Click, this, &PrintSetupDialog::hp1_Click);

    // The advanced panel, right of the normal width.
    auto *frame = new QGroupBox(QStringLiteral(" Configuraciones avanzadas"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(Tw(5100, 60, 3045, 3795));
    Label(frame, "Label6", QStringLiteral("Copias:"), Tw(120, 420, 1200, 285));
    m_tCopies = new QSpinBox(frame);
    m_tCopies->setObjectName(QStringLiteral("tCopies"));
    m_tCopies->setRange(1, 30000);
    m_tCopies->setValue(1);
    m_tCopies->setGeometry(Tw(1440, 360, 1200, 345));
    Label(frame, "Label7", QStringLiteral("Tamaño del papel:"), Tw(120, 900, 2700, 285));
    m_tPapersize = new QComboBox(frame);
    m_tPapersize->setObjectName(QStringLiteral("tPapersize"));
    m_tPapersize->setGeometry(Tw(120, 1185, 2805, 345));
    for (const PaperRow &row : kPapel)
        m_tPapersize->addItem(QString::fromUtf8(row.name));
    m_lPapersize = Label(frame, "lPapersize", QString(), Tw(120, 1620, 2805, 1500));
    m_lPapersize->setWordWrap(true);
    m_lPapersize->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPushButton *settings = Button(frame, "cPrinterSettings", QString(), Tw(120, 3240, 2805, 405));
    settings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(settings, &QPushButton::clicked, this, &PrintSetupDialog::cPrinterSettings_Click);

    // Connected only after the lists and the copy count have their first values, so that filling
    // them does not run the handlers on a half-built window.
    connect(m_cPrinter, &QComboBox::currentIndexChanged, this, [this] { cPrinter_Click(); });
    connect(m_tPapersize, &QComboBox::currentIndexChanged, this, [this] { tPapersize_Click(); });
    connect(m_tCopies, &QSpinBox::valueChanged, this, [this] { tCopies_Change(); });
    // Has to be last: it translates the controls and runs handlers that use nearly every one of
    // them.
    Form_Load();
}

void PrintSetupDialog::Form_Load()
{
    modIdioma::TraducirFormulario(this, QStringLiteral("ps"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    // These match the buttons checked in the constructor: quality 0 is stored as -1 and
    // orientation 1 as 2. They stay in force when a stored choice does not fit.
    m_calidad = -1;
    m_orientacion = 2;
    bool ok = false;
    // The stored printer must be read before CheckPrinters, which ends in cPrinter_Click and
    // overwrites both keys with the first entry of the list.
    const int device = Entero(Leer("PrintDevice"), &ok);
    const bool hasDevice = ok;
    const QString deviceName = UserSettings::get(kMain, QStringLiteral("PrintDeviceName"));
    CheckPrinters();

    // Each remembered choice on its own; one that does not fit is left out.
    const int o = Entero(Leer("PrintOrientation"), &ok);
    if (ok && o >= 0 && o < 2) {
        m_hor[o]->setChecked(true);
        hor_Click(o);
    }
    const int q = Entero(Leer("PrintQuality"), &ok);
    if (ok && q >= 0 && q < 4) {
        m_calidadOpt[q]->setChecked(true);
        calidad_Click(q);
    }
    const int b = Entero(Leer("PrintBackground"), &ok);
    if (ok && (b == 0 || b == 1)) {
        m_printback->setChecked(b == 1);
        printback_Click();
    }
    // The printer by its name when the list still has it; else by index,
    // unless the name shows that the list has changed since.
    int pick = -1;
    // Printers are listed first and in the same order, so an index in m_printers is also one in
    // the combo box. A name no longer found gives -1, and the first entry stays chosen. The PDF
    // entry is stored without a name: with two printers it is kept as index 2 and found again by
    // that index.
    if (!deviceName.isEmpty())
        pick = m_printers.indexOf(deviceName);
    else if (hasDevice && device >= 0 && device < m_cPrinter->count())
        pick = device;
    if (pick >= 0 && pick != m_cPrinter->currentIndex())
        m_cPrinter->setCurrentIndex(pick);
}

void PrintSetupDialog::CheckPrinters()
{
    // The PDF file counts as a printer: with it in the list there is always
    // one to print on, so no "no printers" message is shown.
    m_printers = m_host.Impresoras();
    // Clearing and refilling would signal several index changes, each one storing a printer. They
    // are held back, and cPrinter_Click is called once at the end.
    const QSignalBlocker block(m_cPrinter);
    m_cPrinter->clear();
    m_cPrinter->addItems(m_printers);
    // Printing to a PDF file is always offered, after the printers.
    m_cPrinter->addItem(modIdioma::LeerMensaje(QStringLiteral("pdfprinter")));
    m_cPrinter->setCurrentIndex(0);
    cPrinter_Click();
}

bool PrintSetupDialog::DestinoPdf() const
{
    // The PDF entry sits right behind the printers: with two of them it has index 2. Without
    // printers it is index 0, the entry CheckPrinters selects. An index of -1, nothing chosen,
    // does not count as PDF.
    return m_cPrinter->currentIndex() >= m_printers.size();
}

QStringList SystemPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString CarpetaPdf(const Document &doc)
{
    // Candidates in order of preference; an empty one or a folder that no longer exists gives way
    // to the next, and the home folder is the last resort.
    const QStringList candidates = {
        doc.UltimoPdf.isEmpty() ? QString() : QFileInfo(doc.UltimoPdf).absolutePath(),
        doc.NombreActual.isEmpty() ? QString() : QFileInfo(doc.NombreActual).absolutePath(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    for (const QString &folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

QString NombrePdf(const Document &doc, const QString &folder)
{
    // A PDF name remembered for the diagram goes before the diagram's own file name.
    // completeBaseName drops only the last suffix, so "plan.v2.pdf" keeps "plan.v2" and gets
    // ".pdf" again.
    const QString last = doc.UltimoPdfDelEsquema();
    if (!last.isEmpty())
        return QFileInfo(last).completeBaseName() + QStringLiteral(".pdf");
    const QString base = doc.TieneArchivo() ? QFileInfo(doc.NombreActual).completeBaseName() : QString();
    if (!base.isEmpty())
        return base + QStringLiteral(".pdf");
    // A new diagram is offered a name that no earlier PDF has taken.
    const QDir dir(folder);
    // The first name has no number: if "Ramifloxia.pdf" and "Ramifloxia 2.pdf" exist, "Ramifloxia
    // 3.pdf" is offered. When all 999 are taken, the plain name is returned although it exists.
    for (int n = 1; n <= 999; ++n) {
        const QString name = n == 1 ? QStringLiteral("Ramifloxia.pdf") : QStringLiteral("Ramifloxia %1.pdf").arg(n);
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
    return QStringLiteral("Ramifloxia.pdf");
}

void PrintSetupDialog::cPrinter_Click()
{
    const int i = m_cPrinter->currentIndex();
    if (i < 0)
        return;
    // The output format and printer come before the paper and copies below, because
    // tPapersize_Click checks the sheet against whichever printer is set at that moment.
    if (DestinoPdf()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(m_printers.at(i));
        // The QPrinter belongs to the caller and may still hold a PDF name from before; a file
        // name left in it would send the job to that file instead of the printer.
        m_printer.setOutputFileName(QString());
    }
    // Another printer starts on A4 (also when A4 is already shown).
    if (m_tPapersize->currentIndex() == 1)
        tPapersize_Click();
    else
        m_tPapersize->setCurrentIndex(1);
    // The new printer may not take the current number of copies; tCopies_Change tries it and falls
    // back to 1.
    if (m_tCopies->value() != 1)
        tCopies_Change();
    Escribir("PrintDevice", QString::number(i));
    // The PDF entry lies past the end of m_printers, so at(i) must not be reached for it; its name
    // is stored empty.
    Escribir("PrintDeviceName", DestinoPdf() ? QString() : m_printers.at(i));
}

void PrintSetupDialog::calidad_Click(int Index)
{
    // Qualities become negative numbers, from index 0 as -1 to index 3 as -4.
    m_calidad = -1 - Index;
    Escribir("PrintQuality", QString::number(Index));
}

void PrintSetupDialog::hor_Click(int Index)
{
    // Counted from 1: the upright sheet is 1 and the lying one 2, the values imprimir_Click
    // compares.
    m_orientacion = Index + 1;
    Escribir("PrintOrientation", QString::number(Index));
}

void PrintSetupDialog::printback_Click()
{
    Escribir("PrintBackground", m_printback->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void PrintSetupDialog::tCopies_Change()
{
    const int n = m_tCopies->value();
    m_printer.setCopyCount(n);
    // The count is read back to see whether the printer took it. If not, both the box and the
    // printer return to 1, with signals blocked so that this handler does not run again.
    if (m_printer.copyCount() != n) {
        const QSignalBlocker block(m_tCopies);
        m_tCopies->setValue(1);
        m_printer.setCopyCount(1);
    }
}

void PrintSetupDialog::tPapersize_Click()
{
    const int i = m_tPapersize->currentIndex();
    if (i < 0 || i >= int(std::size(kPapel)))
        return;
    const PaperRow &row = kPapel[i];
    const QPageSize wanted = TamanoPapel(row.code);
    // Reading the layout back catches a size that was reported as set but replaced by another.
    bool taken = m_printer.setPageSize(wanted) && m_printer.pageLayout().pageSize().isEquivalentTo(wanted);
    if (taken && m_printer.outputFormat() == QPrinter::NativeFormat) {
        // A printer takes only the sizes its driver lists.
        const QList<QPageSize> sizes = QPrinterInfo(m_printer).supportedPageSizes();
        // An empty list tells nothing about the driver, so the size is accepted rather than
        // refused.
        taken = sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(), [&](const QPageSize &s) {
                    return s.isEquivalentTo(wanted);
                });
    }
    QString text = QString::fromUtf8(row.label) + QStringLiteral(" mm");
    if (!taken) {
        text += QStringLiteral("\n\n")
                + modIdioma::LeerMensaje(QStringLiteral("m8")).replace(QStringLiteral("%1"), m_cPrinter->currentText());
        // After a refusal the printer is put on A4, while the combo box keeps the chosen row; the
        // text added under its measures names the printer.
        m_printer.setPageSize(QPageSize(QPageSize::A4));
    }
    m_lPapersize->setText(text);
}

void PrintSetupDialog::cAdvCfg_Click()
{
    bool ok = false;
    const int tw = property("Tag").toString().toInt(&ok);
    // The size is fixed, so the panel is revealed by fixing a larger width. Pressing again sets
    // the same width.
    if (ok && tw > 0)
        setFixedWidth(dlg::Tw(0, 0, tw, 0).width());
}

void PrintSetupDialog::cPrinterSettings_Click()
{
    // The printer's own settings: the system's page setup for it.
    QPageSetupDialog d(&m_printer, this);
    // The dialog writes accepted settings into m_printer itself, so its result is not needed.
    d.exec();
}

void PrintSetupDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("ps1"), false);
}

void PrintSetupDialog::cancelar_Click()
{
    // Choices made so far are not undone: each handler has already stored its setting or changed
    // the printer.
    close();
}

// Returns true only once the job has gone to the host; each false return leaves the window open
// for another try.
bool PrintSetupDialog::imprimir_Click()
{
    const float w = m_doc.ContWidth();
    const float h = m_doc.ContHeight();
    const QString title = modIdioma::LeerMensaje(QStringLiteral("c12"));
    // Asks when the drawing's shape and the sheet disagree: 3000 wide by 2000 high on an upright
    // sheet brings message 36, and "No" goes back to the window. A square drawing brings neither
    // question.
    if (w > h && m_orientacion == 1
        && MsgBox(modIdioma::LeerMensaje(36), MsgYesNo | MsgInformation, title, this) == AnswerNo)
        return false;
    if (h > w && m_orientacion == 2
        && MsgBox(modIdioma::LeerMensaje(37), MsgYesNo | MsgInformation, title, this) == AnswerNo)
        return false;
    if (DestinoPdf()) {
        FileRequest r;
        r.title = m_cPrinter->currentText();
        r.folder = CarpetaPdf(m_doc);
        // The folder has to be set first, since a free name is looked for inside it.
        r.fileName = NombrePdf(m_doc, r.folder);
        r.filter = QStringLiteral("PDF (*.pdf)");
        QString path = MessageService::handler().saveFile(this, r);
        if (path.isEmpty())
            return false;
        // Only a name without any suffix is completed: "plan" becomes "plan.pdf", but "plan.txt"
        // is kept. This comes before the check below, which must see the final path.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        // The PDF is written straight to its file: only a regular file or a
        // new name, never a FIFO (which would hold the window) or a device.
        if (CheckWriteTarget(path) == WriteTarget::NotRegular) {
            MsgBox(modIdioma::LeerMensaje(QStringLiteral("printfail")) + QLatin1Char('\n') + path +
                       QStringLiteral(": ") + RefusedTargetText(path),
                   MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), this);
            return false;
        }
        m_printer.setOutputFileName(path);
        // Stored as an absolute path, so that it does not depend on the working directory later.
        m_doc.RecordarPdf(QFileInfo(path).absoluteFilePath());
    }
    // Printer, paper and copies are not passed because m_printer already holds them. The zoom goes
    // as the typed text, unchecked here.
    m_host.imprimir(m_calidad, m_orientacion, m_fzoom->text(), m_printback->isChecked());
    close();
    return true;
}

} // namespace rf

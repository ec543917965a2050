// Printing through the print setup window, the confirmation and
// Form1.imprimir, checked on PDF files read back with poppler's pdfinfo and
// pdftoppm.
#include "form_fixture.h"

#include "app/form_print.h"
#include "app/ventanas.h"
#include "export/print_job.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "windows/print_confirm.h"
#include "windows/print_setup.h"
#include "tests/support/print_to_pdf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

namespace {

struct PdfInfo
{
    int pages = 0;
    double width = 0;   // points
    double height = 0;
};

PdfInfo ReadPdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    PdfInfo info;
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (size.hasMatch()) {
        info.width = size.captured(1).toDouble();
        info.height = size.captured(2).toDouble();
    }
    return info;
}

// The first page at 72 dots per inch: one pixel a point.
QImage RenderPage(const QString &pdf, const QString &dir)
{
    return rf::test::RenderPdfPage(pdf, dir + QStringLiteral("/page"));
}

// Bounding box of the pixels near `colour`; null when none.
QRect Extent(const QImage &img, QRgb colour)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (std::abs(qRed(c) - qRed(colour)) < 40 && std::abs(qGreen(c) - qGreen(colour)) < 40
                && std::abs(qBlue(c) - qBlue(colour)) < 40)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

class Printing : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        for (const char *k : {"PrintDevice", "PrintDeviceName", "PrintOrientation", "PrintQuality", "PrintBackground"})
            rf::UserSettings::remove(QStringLiteral("Main"), QString::fromLatin1(k));
        m_form = Started();
    }

    // The window "ps" as the program makes it, with no system printer.
    std::unique_ptr<rf::PrintSetupDialog> SetupWindow(QStringList printers = {})
    {
        m_hosts.push_back(std::make_unique<SetupHost>(*m_form, std::move(printers)));
        return std::make_unique<rf::PrintSetupDialog>(m_form->doc(), rf::ImpresoraActual(*m_form), *m_hosts.back());
    }

    // Prints through the window; the printers are the ones given.
    class SetupHost final : public rf::PrintSetupHost
    {
    public:
        SetupHost(Form1 &form, QStringList printers) : m_form(form), m_printers(std::move(printers)) {}
        void imprimir(int q, int o, const QString &z, bool b) override { m_form.imprimir(q, o, z, b); }
        void Ayuda(const QString &, bool) override {}
        QStringList Impresoras() const override { return m_printers; }

    private:
        Form1 &m_form;
        QStringList m_printers;
    };
    std::vector<std::unique_ptr<SetupHost>> m_hosts;

    // Answers the confirmation "pr" as soon as it shows.
    void AnswerConfirmation(bool send)
    {
        auto *t = new QTimer(m_form.get());
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, t, [this, t, send] {
            auto *pr = qobject_cast<rf::PrintConfirmDialog *>(rf::Ventanas::Find(QStringLiteral("pr")));
            if (!pr || !pr->isVisible())
                return;
            t->stop();
            t->deleteLater();
            if (auto *l = pr->findChild<QLabel *>(QStringLiteral("Label1")))
                m_confirmText = l->text();
            send ? pr->command1_Click() : pr->command2_Click();
        });
        t->start();
    }

    // Prints to a PDF file through the window; the dialog `ps` is set up
    // by `prepare` first.
    QString PrintPdf(const QString &name, const std::function<void(rf::PrintSetupDialog &)> &prepare = {},
                     bool send = true)
    {
        auto ps = SetupWindow();
        m_messages->clear();
        // Landscape, which a wide page takes without a question.
        Child<QRadioButton>(*ps, QStringLiteral("hor(1)"))->click();
        if (prepare)
            prepare(*ps);
        const QString path = m_out.filePath(name);
        m_messages->answerSaveFile(path);
        AnswerConfirmation(send);
        const bool printed = ps->imprimir_Click();
        EXPECT_TRUE(printed);
        if (!printed)
            for (const auto &r : m_messages->log())
                ADD_FAILURE() << int(r.kind) << " " << r.text.toStdString() << " / " << m_messages->mismatches().join(QStringLiteral(";")).toStdString();
        return path;
    }

    template <class T> T *Child(QWidget &w, const QString &name) { return w.findChild<T *>(name); }

    // Saves the open diagram as `name` below the output folder and opens it
    // as the program does.
    void Open(const QString &name)
    {
        const QString path = m_out.filePath(name);
        m_form->GuardarEsquema(path, false);
        ASSERT_TRUE(QFile::exists(path));
        m_form->CargarEsquema(path, 0);
        ASSERT_EQ(m_form->doc().NombreActual, path);
    }

    // The file name the PDF file dialog proposed last.
    QString ProposedPdf() const
    {
        QString name;
        for (const auto &r : m_messages->log())
            if (r.kind == rf::ScriptedMessages::Kind::SaveFile)
                name = r.file.fileName;
        return name;
    }

    QTemporaryDir m_out;
    std::unique_ptr<Form1> m_form;
    QString m_confirmText;
};

TEST_F(Printing, MenuKeyAndToolButtonOpenTheSetupWindow)
{
    QAction *item = m_form->MenuItem(QStringLiteral("mImprimir"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    auto *tool = m_form->findChild<QWidget *>(QStringLiteral("tool(12)"));
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isEnabled());
    EXPECT_TRUE(rf::Ventanas::HasFactory(QStringLiteral("ps")));
    EXPECT_TRUE(rf::Ventanas::HasFactory(QStringLiteral("pr")));
}

// The window the program makes lists the print system's printers, then the
// PDF file.
TEST_F(Printing, ProgramWindowListsThePrintSystemsPrinters)
{
    QPointer<QWidget> w = rf::Ventanas::Load(m_form->windowHost(), QStringLiteral("ps"));
    auto *ps = qobject_cast<rf::PrintSetupDialog *>(w.data());
    ASSERT_TRUE(ps);
    const QStringList system = rf::SystemPrinterNames();
    auto *list = Child<QComboBox>(*ps, QStringLiteral("cPrinter"));
    ASSERT_EQ(list->count(), system.size() + 1);
    for (qsizetype i = 0; i < system.size(); ++i)
        EXPECT_EQ(list->itemText(int(i)), system[i]);
    delete ps;
}

// The PDF file counts as a printer: with no system printer there is no
// "no printers" message, and the PDF file is offered.
TEST_F(Printing, NoPrinterOffersThePdfFileWithoutAMessage)
{
    auto ps = SetupWindow();
    EXPECT_TRUE(m_messages->log().isEmpty());
    auto *list = Child<QComboBox>(*ps, QStringLiteral("cPrinter"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), modIdioma::LeerMensaje(QStringLiteral("pdfprinter")));
    EXPECT_TRUE(ps->DestinoPdf());
    EXPECT_TRUE(Child<QWidget>(*ps, QStringLiteral("imprimir"))->isEnabled());
    EXPECT_EQ(rf::ImpresoraActual(*m_form).outputFormat(), QPrinter::PdfFormat);
}

// For the PDF file the confirmation says that the file is written when
// "Aceptar" is pressed, and names it; the file dialog starts in the
// document's folder, then in that of the last PDF file of the run.
TEST_F(Printing, PdfTargetNamesTheFileAndStartsInTheRightFolder)
{
    ASSERT_TRUE(QDir(m_out.path()).mkpath(QStringLiteral("docs")));
    Open(QStringLiteral("docs/plan.qzm"));
    const QString first = PrintPdf(QStringLiteral("first.pdf"));
    ASSERT_TRUE(QFile::exists(first));
    const auto saveRequest = [&] {
        for (const auto &r : m_messages->log())
            if (r.kind == rf::ScriptedMessages::Kind::SaveFile)
                return r.file;
        return rf::FileRequest();
    };
    EXPECT_EQ(saveRequest().folder, m_out.filePath(QStringLiteral("docs")));
    EXPECT_EQ(saveRequest().fileName, QStringLiteral("plan.pdf"));
    EXPECT_EQ(m_confirmText, modIdioma::LeerMensaje(QStringLiteral("pdfconfirm"))
                                 .replace(QLatin1String("%1"), QDir::toNativeSeparators(first)));

    PrintPdf(QStringLiteral("second.pdf"));
    EXPECT_EQ(saveRequest().folder, m_out.path());
    EXPECT_EQ(saveRequest().fileName, QStringLiteral("first.pdf"));
}

// The last PDF file's name is proposed again only for the diagram it was
// printed from (or the same document opened again); another document
// proposes its own name, a new diagram a name no PDF file has taken yet.
TEST_F(Printing, PdfNameFollowsTheOpenDiagram)
{
    Open(QStringLiteral("plan.qzm"));
    PrintPdf(QStringLiteral("informe.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("plan.pdf"));
    PrintPdf(QStringLiteral("informe.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("informe.pdf"));
    // An undo level is the same diagram.
    m_form->AplicarPropiedad(22, true);
    m_form->Undo();
    PrintPdf(QStringLiteral("informe.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("informe.pdf"));

    Open(QStringLiteral("otro.qzm"));
    PrintPdf(QStringLiteral("otro-final.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("otro.pdf"));

    // A new diagram keeps the path last opened in NombreActual, but it is
    // no document of that name: a name of its own, never an earlier PDF's.
    m_form->NuevoEsquema();
    EXPECT_EQ(m_form->doc().NombreActual, m_out.filePath(QStringLiteral("otro.qzm")));
    PrintPdf(QStringLiteral("Ramifloxia.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("Ramifloxia.pdf"));
    m_form->NuevoEsquema();
    PrintPdf(QStringLiteral("Ramifloxia 2.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("Ramifloxia 2.pdf"));
    // The same new diagram again: its own last name.
    PrintPdf(QStringLiteral("Ramifloxia 2.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("Ramifloxia 2.pdf"));

    // The first document opened again is the same document.
    m_form->CargarEsquema(m_out.filePath(QStringLiteral("plan.qzm")), 0);
    PrintPdf(QStringLiteral("x.pdf"));
    EXPECT_EQ(ProposedPdf(), QStringLiteral("plan.pdf"));
}

// Where the PDF file dialog starts, in order of preference, each only while
// the folder exists.
TEST_F(Printing, PdfFolderFallsBackToDocumentsOrHome)
{
    rf::Document doc;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(rf::CarpetaPdf(doc), fallback);
    doc.NombreActual = m_out.filePath(QStringLiteral("gone/plan.qzm"));
    EXPECT_EQ(rf::CarpetaPdf(doc), fallback);
    doc.NombreActual = m_out.filePath(QStringLiteral("plan.qzm"));
    EXPECT_EQ(rf::CarpetaPdf(doc), m_out.path());
    ASSERT_TRUE(QDir(m_out.path()).mkpath(QStringLiteral("pdf")));
    doc.UltimoPdf = m_out.filePath(QStringLiteral("pdf/a.pdf"));
    EXPECT_EQ(rf::CarpetaPdf(doc), m_out.filePath(QStringLiteral("pdf")));
}

TEST_F(Printing, RemembersItsChoicesAndFindsThePrinterByName)
{
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("PrintOrientation"), QStringLiteral("0"));
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("PrintQuality"), QStringLiteral("2"));
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("PrintBackground"), QStringLiteral("1"));
    // The list has changed since: the name wins over the index.
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("PrintDevice"), QStringLiteral("0"));
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("PrintDeviceName"), QStringLiteral("Planta 2"));
    auto ps = SetupWindow({QStringLiteral("Oficina"), QStringLiteral("Planta 2")});
    EXPECT_TRUE(m_messages->log().isEmpty());
    EXPECT_EQ(Child<QComboBox>(*ps, QStringLiteral("cPrinter"))->currentIndex(), 1);
    EXPECT_TRUE(Child<QRadioButton>(*ps, QStringLiteral("hor(0)"))->isChecked());
    EXPECT_EQ(ps->Orientacion(), 1);
    EXPECT_TRUE(Child<QRadioButton>(*ps, QStringLiteral("calidad(2)"))->isChecked());
    EXPECT_EQ(ps->Calidad(), -3);
    EXPECT_TRUE(Child<QCheckBox>(*ps, QStringLiteral("printback"))->isChecked());
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("PrintDevice")), QStringLiteral("1"));

    // Choices are written as they are made.
    Child<QRadioButton>(*ps, QStringLiteral("hor(1)"))->click();
    Child<QRadioButton>(*ps, QStringLiteral("calidad(3)"))->click();
    Child<QCheckBox>(*ps, QStringLiteral("printback"))->click();
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("PrintOrientation")), QStringLiteral("1"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("PrintQuality")), QStringLiteral("3"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("PrintBackground")), QStringLiteral("0"));
}

TEST_F(Printing, AnIndexBeyondTheListIsIgnored)
{
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("PrintDevice"), QStringLiteral("7"));
    auto ps = SetupWindow({QStringLiteral("Oficina")});
    EXPECT_EQ(Child<QComboBox>(*ps, QStringLiteral("cPrinter"))->currentIndex(), 0);
    // A printer chosen resets the paper to A4.
    auto *paper = Child<QComboBox>(*ps, QStringLiteral("tPapersize"));
    paper->setCurrentIndex(0);
    Child<QComboBox>(*ps, QStringLiteral("cPrinter"))->setCurrentIndex(1);
    EXPECT_EQ(paper->currentIndex(), 1);
    EXPECT_TRUE(Child<QLabel>(*ps, QStringLiteral("lPapersize"))->text().startsWith(QStringLiteral("210 x 297 mm")));
}

TEST_F(Printing, AdvancedPanelWidensTheWindowToItsTag)
{
    auto ps = SetupWindow();
    const int before = ps->width();
    ps->cAdvCfg_Click();
    EXPECT_GT(ps->width(), before);
    EXPECT_EQ(ps->width(), 8265 / 15);
}

TEST_F(Printing, OrientationWarningNoKeepsTheWindowOpenAndPrintsNothing)
{
    // The page is wider than tall; portrait asks first.
    auto ps = SetupWindow();
    m_messages->clear();
    Child<QRadioButton>(*ps, QStringLiteral("hor(0)"))->click();
    m_messages->answerMessage(rf::AnswerNo);
    EXPECT_FALSE(ps->imprimir_Click());
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].text, modIdioma::LeerMensaje(36));
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("c12")));
    EXPECT_EQ(m_form->cPrintObject(), nullptr);

    // A square page never asks.
    m_form->doc().SetContSize(7095, 7095);
    m_messages->clear();
    const QString path = m_out.filePath(QStringLiteral("square.pdf"));
    m_messages->answerSaveFile(path);
    AnswerConfirmation(true);
    EXPECT_TRUE(ps->imprimir_Click());
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::SaveFile);
    EXPECT_EQ(ReadPdfInfo(path).pages, 1);
}

// The PDF is written straight to the chosen file: a FIFO there held the
// window until someone read it. It is refused with a message and left as
// it is; nothing is printed.
TEST_F(Printing, APdfIsNeverWrittenIntoAFifo)
{
    m_form->doc().SetContSize(7095, 7095);
    auto ps = SetupWindow();
    const QString fifo = m_out.filePath(QStringLiteral("tuberia.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    m_messages->clear();
    m_messages->answerSaveFile(fifo);
    EXPECT_FALSE(ps->imprimir_Click());
    ASSERT_EQ(m_messages->log().size(), 2);
    EXPECT_TRUE(m_messages->log()[1].text.startsWith(modIdioma::LeerMensaje(QStringLiteral("printfail"))));
    EXPECT_TRUE(m_messages->log()[1].text.contains(fifo));
    EXPECT_EQ(m_form->cPrintObject(), nullptr);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Printing, EveryPaperSizeInBothOrientations)
{
    // Expected sheet in millimetres (shorter side first), from the size
    // labels, and the American sheets C, D and E.
    const double mm[17][2] = {{297, 420}, {210, 297}, {210, 297}, {148, 210}, {250, 354}, {182, 257},
                              {431.8, 558.8}, {558.8, 863.6}, {863.6, 1117.6}, {184.2, 266.7},
                              {215.9, 330.2}, {215.9, 355.6}, {215.9, 279.4}, {215.9, 279.4},
                              {279.4, 431.8}, {215, 275}, {215.9, 279.4}};
    const auto rows = rf::TablaPapel();
    ASSERT_EQ(rows.size(), 17u);
    for (int i = 0; i < 17; ++i) {
        for (int o = 0; o < 2; ++o) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(rows[i].name)).arg(o).toStdString());
            const QString path = PrintPdf(QStringLiteral("p%1_%2.pdf").arg(i).arg(o), [&](rf::PrintSetupDialog &ps) {
                Child<QComboBox>(ps, QStringLiteral("tPapersize"))->setCurrentIndex(i);
                Child<QRadioButton>(ps, QStringLiteral("hor(%1)").arg(o))->click();
                if (o == 0)
                    m_messages->answerMessage(rf::AnswerYes);  // wide page on portrait paper
            });
            const PdfInfo info = ReadPdfInfo(path);
            ASSERT_EQ(info.pages, 1);
            const double shortSide = std::min(info.width, info.height) * 25.4 / 72;
            const double longSide = std::max(info.width, info.height) * 25.4 / 72;
            // Executive is 184 x 267 mm; its label says 190 x 254.
            EXPECT_NEAR(shortSide, mm[i][0], 1.5);
            EXPECT_NEAR(longSide, mm[i][1], 1.5);
            if (o == 0)
                EXPECT_LT(info.width, info.height);
            else
                EXPECT_GT(info.width, info.height);
        }
    }
}

TEST_F(Printing, CopiesGiveOnePageEach)
{
    const QString path = PrintPdf(QStringLiteral("copies.pdf"), [&](rf::PrintSetupDialog &ps) {
        Child<QSpinBox>(ps, QStringLiteral("tCopies"))->setValue(3);
    });
    EXPECT_EQ(ReadPdfInfo(path).pages, 3);
}

TEST_F(Printing, CancelledJobLeavesNoFile)
{
    const QString path = PrintPdf(QStringLiteral("cancelled.pdf"), {}, false);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(m_form->doc().doPrint);
    // The job's surface stays reachable by name, its job ended.
    QObject *cPrint = rf::Dispatch::call(m_form.get(), QStringLiteral("cPrint")).value<QObject *>();
    ASSERT_TRUE(cPrint);
    EXPECT_EQ(rf::Dispatch::call(cPrint, QStringLiteral("ClassName")).toString(), QStringLiteral("clsPrint"));
    EXPECT_GT(rf::Dispatch::call(cPrint, QStringLiteral("api_x")).toDouble(), 0);
    EXPECT_FLOAT_EQ(rf::Dispatch::call(cPrint, QStringLiteral("ScaleWidth")).toFloat(), m_form->doc().ContWidth());
}

TEST_F(Printing, DrawingIsPlacedAndScaledToFitThePrintableArea)
{
    rf::BoxData &b = m_form->doc().MutableBox(0);
    b.Left = 3000;
    b.Top = 1500;
    b.Width = 1500;
    b.Height = 1200;
    b.Shape = 0;
    b.BackColor = 0x0000FF;  // red
    b.Caption.clear();
    m_form->doc().DoSh = false;
    const float W = m_form->doc().ContWidth(), H = m_form->doc().ContHeight();
    for (const char *zoom : {"100", "150"}) {
        SCOPED_TRACE(zoom);
        const QString path = PrintPdf(QStringLiteral("place%1.pdf").arg(QLatin1String(zoom)),
                                      [&](rf::PrintSetupDialog &ps) {
                                          Child<QLineEdit>(ps, QStringLiteral("fzoom"))->setText(QLatin1String(zoom));
                                      });
        const QImage page = RenderPage(path, m_out.path());
        ASSERT_FALSE(page.isNull());
        // The printable area of the landscape A4 sheet, in points.
        const QRectF area = rf::ImpresoraActual(*m_form).pageLayout().paintRect(QPageLayout::Point);
        const double z = QString::fromLatin1(zoom).toDouble() / 100;
        const double s = std::min(area.width() / W, area.height() / H) * z;  // points per twip
        const QRect red = Extent(page, qRgb(255, 0, 0));
        ASSERT_FALSE(red.isNull());
        EXPECT_NEAR(red.left(), area.left() + 3000 * s, 2.5);
        EXPECT_NEAR(red.top(), area.top() + 1500 * s, 2.5);
        EXPECT_NEAR(red.width(), 1500 * s, 3.5);
        EXPECT_NEAR(red.height(), 1200 * s, 3.5);
    }
}

TEST_F(Printing, BackgroundOnAndOffLeavesSettingsAndUndoAlone)
{
    rf::Document &doc = m_form->doc();
    doc.FondoTipo = 0;
    doc.fondocolor = 0x00FFFF;  // yellow page colour: never printed
    doc.SelGradient = 3;
    doc.CalidadLineasOrganicas = 20;
    m_form->RedibujarTodo();
    const int undo = doc.NivelUndo;
    const rf::DocumentSettings before = doc;

    auto corner = [&](bool printback) {
        const QString path = PrintPdf(QStringLiteral("back%1.pdf").arg(int(printback)), [&](rf::PrintSetupDialog &ps) {
            auto *check = Child<QCheckBox>(ps, QStringLiteral("printback"));
            if (check->isChecked() != printback)
                check->click();
        });
        const QImage page = RenderPage(path, m_out.path());
        const QRectF area = rf::ImpresoraActual(*m_form).pageLayout().paintRect(QPageLayout::Point);
        // A point of the printed page far from the box.
        const double W = doc.ContWidth(), H = doc.ContHeight();
        const double s = std::min(area.width() / W, area.height() / H);
        return page.pixel(int(area.left() + W * s * 0.8), int(area.top() + H * s * 0.8));
    };
    const QRgb off = corner(false);
    EXPECT_EQ(off, qRgb(255, 255, 255));
    const QRgb on = corner(true);
    EXPECT_NE(on, qRgb(255, 255, 255));
    EXPECT_NE(on, qRgb(255, 255, 0));

    EXPECT_EQ(doc.NivelUndo, undo);
    // The printer's first-use values and the confirmation are the run's own.
    rf::DocumentSettings after = doc;
    after.isPF = before.isPF;
    after.isPFQual = before.isPFQual;
    after.doPrint = before.doPrint;
    after.UltimoPdf = before.UltimoPdf;  // the PDF file chosen, remembered for the run
    EXPECT_TRUE(after == before);
    EXPECT_EQ(doc.FondoTipo, 0);
    EXPECT_EQ(doc.CalidadLineasOrganicas, 20);
}

TEST(PrintZoom, ZoomTextAndQualityCodes)
{
    EXPECT_DOUBLE_EQ(rf::FactorAmpliacion(QStringLiteral("100")), 1.0);
    EXPECT_DOUBLE_EQ(rf::FactorAmpliacion(QStringLiteral(" 50 ")), 0.5);
    EXPECT_DOUBLE_EQ(rf::FactorAmpliacion(QStringLiteral("abc")), 1.0);
    EXPECT_DOUBLE_EQ(rf::FactorAmpliacion(QStringLiteral("0")), 1.0);
    EXPECT_DOUBLE_EQ(rf::FactorAmpliacion(QStringLiteral("-20")), 1.0);
    EXPECT_DOUBLE_EQ(rf::FactorAmpliacion(QStringLiteral("100000")), 10.0);
    EXPECT_EQ(rf::ResolucionCalidad(-1), 150);
    EXPECT_EQ(rf::ResolucionCalidad(-4), 1200);
    EXPECT_EQ(rf::ResolucionCalidad(0), 0);
}

} // namespace

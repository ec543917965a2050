// Printing: Form1.imprimir, the current printer, the windows "ps" and "pr",
// and the printer surface by name.
#include "app/form_print.h"

#include "app/main_window.h"
#include "app/print_host.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "export/print_job.h"
#include "graphics/print_surface.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/repaint_now.h"
#include "windows/print_confirm.h"
#include "windows/print_setup.h"

#include <QPrinter>

#include <exception>

namespace rf {

namespace {

// Keeps the current printer as long as the main window lives.
class PrinterHolder : public QObject
{
public:
    explicit PrinterHolder(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("impresoraActual")); }
    QPrinter printer;
};

// The print setup window's side of printing: printing and help go to the
// window, the printer list comes from the print system.
class PrintSetupSide final : public QObject, public PrintSetupHost
{
public:
    PrintSetupSide(Document &doc, PrintHost &host) : m_doc(doc), m_host(host) {}
    void imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback) override
    {
        Impresion(m_doc, m_host).imprimir(qqCalidad, qqOrientacion, qqZoom, printback);
    }
    void Ayuda(const QString &Tema, bool SegundaLinea) override { m_host.Ayuda(Tema, SegundaLinea); }
    QStringList Impresoras() const override { return SystemPrinterNames(); }

private:
    Document &m_doc;
    PrintHost &m_host;
};

} // namespace

QPrinter &ImpresoraActual(QObject &window)
{
    auto *h = window.findChild<PrinterHolder *>(QStringLiteral("impresoraActual"), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new PrinterHolder(&window);
    return h->printer;
}

void InstallPrintWindows()
{
    Ventanas::Register(QStringLiteral("ps"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        auto *host = new PrintSetupSide(h.Doc(), h.Printing());
        auto *ps = new PrintSetupDialog(h.Doc(), h.Printing().Impresora(), *host, owner ? owner : h.Window());
        host->setParent(ps);  // goes with the window
        ps->setAttribute(Qt::WA_DeleteOnClose);
        return ps;
    });
    Ventanas::Register(QStringLiteral("pr"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        Document *doc = &h.Doc();
        auto *pr = new PrintConfirmDialog([doc](bool d) { doc->doPrint = d; }, owner ? owner : h.Window());
        pr->setAttribute(Qt::WA_DeleteOnClose);
        return pr;
    });
}

// ------------------------------------------------------------ cPrint by name

PrintSurfaceObject::PrintSurfaceObject(QObject *owner, std::function<clsSurface *()> surface)
    : SurfaceObject(owner, QStringLiteral("cPrint"), std::move(surface))
{
    SetDrawGate([this] {
        const clsPrint *s = Print();
        return s && s->painter();
    });
}

clsPrint *PrintSurfaceObject::Print() const
{
    return dynamic_cast<clsPrint *>(Surface());
}

void PrintSurfaceObject::UpdateUnits()
{
    if (clsPrint *s = Print())
        s->UpdateUnits();
}

float PrintSurfaceObject::api_x() const
{
    const clsPrint *s = Print();
    return s ? s->api_x() : 0;
}

float PrintSurfaceObject::vb_x() const
{
    const clsPrint *s = Print();
    return s ? s->vb_x() : 0;
}

float PrintSurfaceObject::vb_y() const
{
    const clsPrint *s = Print();
    return s ? s->vb_y() : 0;
}

} // namespace rf

QObject *Form1::cPrintObject()
{
    if (!m_cPrint)
        return nullptr;
    auto *o = findChild<rf::PrintSurfaceObject *>(QString(), Qt::FindDirectChildrenOnly);
    return o ? o : new rf::PrintSurfaceObject(this, [this] { return cPrint(); });
}

namespace rf {

void Impresion::imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback)
{
    QPrinter &printer = m_host.Impresora();
    std::unique_ptr<clsSurface> &trabajo = m_host.Trabajo();
    QWidget *window = m_host.Window();
    if (printer.paintingActive())
        return;  // a job of this printer is still being played
    // The printer is fully configured before its job's surface is made.
    printer.setPageOrientation(qqOrientacion == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    if (const int dpi = rf::ResolucionCalidad(qqCalidad))
        printer.setResolution(dpi);
    auto job = std::make_unique<rf::PrintJobSurface>(rf::PrintMetricsOf(printer),
                                                     QSizeF(m_doc->ContWidth(), m_doc->ContHeight()));
    rf::PrintJobSurface *surface = job.get();
    int32_t quality = m_doc->isPFQual;
    surface->BindPrintQuality(&m_doc->isPF, &quality);
    trabajo = std::move(job);

    const QString title = modIdioma::LeerMensaje(QStringLiteral("c6"));
    QString failure;
    rf::Notices unreadable;
    try {
        rf::PrintOptions options;
        options.printback = printback;
        options.zoom = rf::FactorAmpliacion(qqZoom);
        unreadable = rf::DibujarImpresion(*m_doc, *surface, options, m_host.Redraw(), m_host.Flatten());
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    surface->BindPrintQuality(nullptr, nullptr);
    m_doc->isPFQual = qint16(quality);
    rf::TellNotices(unreadable, window);
    if (!failure.isEmpty()) {
        surface->EndJob();
        m_host.RedibujarSinDeshacer();
        rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("printfail")) + QStringLiteral("\n\n") + failure,
                   rf::MsgCritical, title, window);
        return;
    }

    m_doc->doPrint = false;
    if (QWidget *pr = m_host.LoadWindow(QStringLiteral("pr"), nullptr)) {
        if (auto *confirm = qobject_cast<rf::PrintConfirmDialog *>(pr);
            confirm && printer.outputFormat() == QPrinter::PdfFormat)
            confirm->DestinoArchivo(printer.outputFileName());
        rf::Ventanas::ShowWindow(pr, 1);
    }
    if (trabajo.get() != surface)
        return;  // the window let go of the job meanwhile (it is closing)
    // The confirmation just closed: the windows under it show again before
    // the job is written, which lets no event run.
    RepaintShownWindows();
    surface->EndJob();
    // A printer makes the copies itself; a PDF file gets one page a copy.
    const int pages = printer.outputFormat() == QPrinter::PdfFormat || !printer.supportsMultipleCopies()
                          ? std::max(1, printer.copyCount())
                          : 1;
    const bool sent = !m_doc->doPrint || surface->Enviar(printer, pages);
    // The page shows the document again (the flattening left it without
    // its background); no undo snapshot, as printing changes nothing. Drawn
    // once the job is sent: the part out of sight is left to the window's
    // idle time, which starts now.
    m_host.RedibujarSinDeshacer();
    if (!sent)
        rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("printfail")), rf::MsgCritical, title, window);
}

} // namespace rf

void Form1::imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback)
{
    rf::Impresion(*m_doc, windowHost().Printing()).imprimir(qqCalidad, qqOrientacion, qqZoom, printback);
}

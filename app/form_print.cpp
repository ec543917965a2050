// Printing: Form1.imprimir, the current printer, the windows "ps" and "pr",
// and the printer surface by name.
#include "app/form_print.h"

#include "app/main_window.h"
#include "app/ventanas.h"
#include "export/print_job.h"
#include "graphics/print_surface.h"
#include "model/idioma.h"
#include "platform/message_service.h"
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

// The print setup window's side of the main window: printing and help go to
// the window, the printer list comes from the print system.
class FormPrintSetupHost final : public QObject, public PrintSetupHost
{
public:
    explicit FormPrintSetupHost(Form1 &form) : m_form(form) {}
    void imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback) override
    {
        m_form.imprimir(qqCalidad, qqOrientacion, qqZoom, printback);
    }
    void Ayuda(const QString &Tema, bool SegundaLinea) override { m_form.Ayuda(Tema, SegundaLinea); }
    QStringList Impresoras() const override { return SystemPrinterNames(); }

private:
    Form1 &m_form;
};

} // namespace

QPrinter &ImpresoraActual(Form1 &form)
{
    auto *h = form.findChild<PrinterHolder *>(QStringLiteral("impresoraActual"), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new PrinterHolder(&form);
    return h->printer;
}

void InstallPrintWindows(Form1 &form)
{
    Ventanas::Register(QStringLiteral("ps"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *host = new FormPrintSetupHost(f);
        auto *ps = new PrintSetupDialog(f.doc(), ImpresoraActual(f), *host, owner ? owner : &f);
        host->setParent(ps);  // goes with the window
        ps->setAttribute(Qt::WA_DeleteOnClose);
        return ps;
    });
    Ventanas::Register(QStringLiteral("pr"), [](Form1 &f, QWidget *owner) -> QWidget * {
        Form1 *fp = &f;
        auto *pr = new PrintConfirmDialog([fp](bool d) { fp->set_doPrint(d); }, owner ? owner : &f);
        pr->setAttribute(Qt::WA_DeleteOnClose);
        return pr;
    });
    Q_UNUSED(form);
}

// ------------------------------------------------------------ cPrint by name

PrintSurfaceObject::PrintSurfaceObject(Form1 &form)
    : SurfaceObject(&form, QStringLiteral("cPrint"), [&form] { return form.cPrint(); })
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
    return o ? o : new rf::PrintSurfaceObject(*this);
}

void Form1::imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback)
{
    QPrinter &printer = rf::ImpresoraActual(*this);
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
    m_cPrint = std::move(job);

    const QString title = modIdioma::LeerMensaje(QStringLiteral("c6"));
    QString failure;
    rf::Notices unreadable;
    try {
        rf::PrintOptions options;
        options.printback = printback;
        options.zoom = rf::FactorAmpliacion(qqZoom);
        unreadable = rf::DibujarImpresion(*m_doc, *surface, options, RedrawHost(), FlattenHost());
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    surface->BindPrintQuality(nullptr, nullptr);
    m_doc->isPFQual = qint16(quality);
    rf::TellNotices(unreadable, this);
    if (!failure.isEmpty()) {
        surface->EndJob();
        RedibujarTodo(nullptr, false, rf::kRedrawNoUndo, false);
        rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("printfail")) + QStringLiteral("\n\n") + failure,
                   rf::MsgCritical, title, this);
        return;
    }

    m_doc->doPrint = false;
    if (QWidget *pr = rf::Ventanas::Load(*this, QStringLiteral("pr"))) {
        if (auto *confirm = qobject_cast<rf::PrintConfirmDialog *>(pr);
            confirm && printer.outputFormat() == QPrinter::PdfFormat)
            confirm->DestinoArchivo(printer.outputFileName());
        rf::Ventanas::ShowWindow(pr, 1);
    }
    if (m_cPrint.get() != surface)
        return;  // the window let go of the job meanwhile (it is closing)
    surface->EndJob();
    // The page shows the document again (the flattening left it without
    // its background); no undo snapshot, as printing changes nothing.
    RedibujarTodo(nullptr, false, rf::kRedrawNoUndo, false);
    if (!m_doc->doPrint)
        return;
    // A printer makes the copies itself; a PDF file gets one page a copy.
    const int pages = printer.outputFormat() == QPrinter::PdfFormat || !printer.supportsMultipleCopies()
                          ? std::max(1, printer.copyCount())
                          : 1;
    if (!surface->Enviar(printer, pages))
        rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("printfail")), rf::MsgCritical, title, this);
}

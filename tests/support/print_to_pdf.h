#pragma once
// A window's diagram printed to a PDF file as the print window's
// confirmation sends it, and a PDF page read back by poppler's pdftoppm.
#include "app/form_print.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "windows/print_confirm.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace rf::test {

// Prints `f`'s diagram to the PDF file `path` (Form1.imprimir at 100 %,
// landscape), the confirmation window answered as soon as it shows.
inline void PrintToPdf(Form1 &f, const QString &path)
{
    QPrinter &printer = rf::ImpresoraActual(f);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    auto *t = new QTimer(&f);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, t, [t] {
        auto *pr = qobject_cast<rf::PrintConfirmDialog *>(rf::Ventanas::Find(QStringLiteral("pr")));
        if (!pr || !pr->isVisible())
            return;
        t->stop();
        t->deleteLater();
        pr->command1_Click();
    });
    t->start();
    f.imprimir(0, 2, QStringLiteral("100"), false);
}

// The first page of `pdf` at 72 dots per inch (one pixel a point), written
// as `base`.png and read back; null when it could not be rendered.
inline QImage RenderPdfPage(const QString &pdf, const QString &base)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    p.waitForFinished(120000);
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace rf::test

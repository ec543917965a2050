#include "export/print_job.h"

#include "export/flatten.h"
#include "platform/rounding.h"
#include "render/background.h"
#include "render/borders.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "render/stages.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace rf {

PrintMetrics PrintMetricsOf(const QPaintDevice &device)
{
    PrintMetrics m;
    m.width = device.width();
    m.height = device.height();
    m.dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72;
    m.dpiY = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    return m;
}

PrintRecording::PrintRecording(const PrintMetrics &metrics) : m_metrics(metrics) {}

int PrintRecording::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return m_metrics.width;
    case PdmHeight: return m_metrics.height;
    case PdmWidthMM: return CLng(m_metrics.width * 25.4 / m_metrics.dpiX);
    case PdmHeightMM: return CLng(m_metrics.height * 25.4 / m_metrics.dpiY);
    case PdmDpiX:
    case PdmPhysicalDpiX: return m_metrics.dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY: return m_metrics.dpiY;
    default: return QPicture::metric(m);
    }
}

PrintJobSurface::PrintJobSurface(const PrintMetrics &metrics, QSizeF pageTwips, float twipsPerPixelX,
                                 float twipsPerPixelY)
    : detail::PrintRecordingHolder(metrics), clsPrint(&recording, pageTwips, twipsPerPixelX, twipsPerPixelY)
{
}

bool PrintJobSurface::Enviar(QPagedPaintDevice &device, int pages)
{
    EndJob();
    QPainter p;
    if (!p.begin(&device))
        return false;
    // A picture plays back scaled from the default 96 dots per inch to the
    // device's resolution; the recording is in the device's pixels already.
    const int dx = device.logicalDpiX() > 0 ? device.logicalDpiX() : 96;
    const int dy = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
    p.scale(96.0 / dx, 96.0 / dy);
    bool ok = true;
    for (int i = 0; i < std::max(1, pages); ++i) {
        if (i > 0 && !device.newPage()) {
            ok = false;
            break;
        }
        p.drawPicture(0, 0, recording);
    }
    return p.end() && ok;
}

Notices DibujarImpresion(Document &doc, clsPrint &Disp, const PrintOptions &options, render::RedrawHost &redraw,
                         const FlattenHost &flatten)
{
    // Every picture is read before anything is drawn, without the budget of
    // a redraw: a print waits for its pictures (the user can cancel the
    // waiting; a picture left unread is then left out, never drawn as the
    // placeholder). The batch covers the flattening below as well.
    const std::unique_ptr<pictures::PictureBatch> batch = render::DecodeDocumentPictures(doc, redraw, false);
    // Every setting changed below goes back when this ends, also on a
    // failure; snapshots and backups written meanwhile keep the real ones.
    ScopedFlattenSettings keep(doc);
    if (!options.printback)
        doc.FondoTipo = 99;
    Disp.UpdateUnits();
    if (options.zoom != 1.0 && Disp.painter())
        Disp.painter()->scale(options.zoom, options.zoom);
    Disp.DLine(0, 0, 0, 0, 0xFFFFFF);
    Disp.setDrawWidth(CInt(doc.GrosorLinea));
    Disp.setDrawStyle(CInt(doc.EstiloLinea));
    doc.CalidadLineasOrganicas = 100;
    if (options.printback)
        render::RedibujarFondo(CInt(doc.SelGradient), Disp);
    render::RedibujarSombras(doc, Disp, redraw);
    render::RedibujarLineas(doc, Disp, redraw);
    render::RedibujarFlechas(doc, Disp, redraw);
    const Notices failures = render::RedibujarImagenes(doc, Disp, false, redraw);
    render::RedibujarBorde(doc, Disp);
    // The flattening of the page onto the printer, without the undo
    // snapshot an ordinary repaint records: printing changes no history.
    flatten.RedibujarTodo(&Disp, true, kRedrawNoUndo, false);
    PintarCuadros(doc, Disp, flatten);
    return failures;
}

int ResolucionCalidad(int qqCalidad)
{
    switch (qqCalidad) {
    case -1: return 150;
    case -2: return 300;
    case -3: return 600;
    case -4: return 1200;
    default: return 0;
    }
}

double FactorAmpliacion(const QString &qqZoom)
{
    const QString t = qqZoom.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !(v > 0))
        return 1.0;
    return std::clamp(v / 100.0, 0.1, 10.0);
}

} // namespace rf

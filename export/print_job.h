#pragma once
// Printing the diagram: the printout drawn on the printer surface, and the
// print job that holds it until the user sends or abandons it.
//
// A job is recorded before it reaches the printer: its surface draws on a
// recording that answers with the printer's page metrics, and only a job the
// user confirms is played onto the printer (or the PDF file). An abandoned
// job so leaves nothing behind, on a printer queue or on disk.
//
//   rf::PrintJobSurface job(rf::PrintMetricsOf(printer), pageTwips);
//   rf::DibujarImpresion(doc, job, options, redrawHost, flattenHost);
//   job.EndJob();
//   if (confirmed) job.Enviar(printer, pages);
#include "graphics/print_surface.h"
#include "model/document.h"
#include "platform/notices.h"

#include <QPaintDevice>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace rf {

class FlattenHost;
namespace render {
class RedrawHost;
}

// The printable area of a printer in its own pixels, and its resolution.
struct PrintMetrics
{
    int width = 0;
    int height = 0;
    int dpiX = 72;
    int dpiY = 72;
};

// The metrics a painter sees on `device` (a printer, a PDF writer).
PrintMetrics PrintMetricsOf(const QPaintDevice &device);

// A recording of painter commands with a printer's page metrics, so that
// what is drawn on it measures and scales as it would on the printer. The
// commands are kept in memory as they were given (pictures shared, not
// copied or encoded) and played back onto the printer's painter in the
// same order, with the same painter state, so the printer receives what it
// would have received had it been drawn on directly.
// Bytes of pixels of the pictures a recording holds as they are given (a
// picture drawn again counts once); it keeps the pixels of further ones
// compressed.
inline constexpr qint64 kHeldImageBytes = qint64(96) * 1024 * 1024;

class PrintRecording : public QPaintDevice
{
public:
    explicit PrintRecording(const PrintMetrics &metrics, qint64 heldImageBytes = kHeldImageBytes);
    ~PrintRecording() override;
    PrintRecording(const PrintRecording &) = delete;
    PrintRecording &operator=(const PrintRecording &) = delete;

    const PrintMetrics &Metrics() const { return m_metrics; }
    QPaintEngine *paintEngine() const override;

    // True when nothing has been drawn (state changes alone do not count).
    bool isEmpty() const;
    // Plays the commands onto `painter`, in its current coordinates (one
    // unit a device pixel of the recording). The painter's state is
    // changed as the recording changed it.
    void Play(QPainter &painter) const;

    class Engine;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    PrintMetrics m_metrics;
    std::unique_ptr<Engine> m_engine;
};

namespace detail {
// Holds the recording so that it exists before the surface that draws on it.
struct PrintRecordingHolder
{
    explicit PrintRecordingHolder(const PrintMetrics &m) : recording(m) {}
    PrintRecording recording;
};
} // namespace detail

// The printer surface of one job: a clsPrint drawing on its own recording.
// The job is open from creation until EndJob.
class PrintJobSurface : private detail::PrintRecordingHolder, public clsPrint
{
public:
    PrintJobSurface(const PrintMetrics &metrics, QSizeF pageTwips, float twipsPerPixelX = 15,
                    float twipsPerPixelY = 15);

    const PrintRecording &Recording() const { return recording; }

    // Plays the ended job onto `device`, `pages` times (a new page between
    // two), and ends the device's document, which sends the job to the
    // printer or writes the PDF file. Ends the job first when it is still
    // open. False when the device cannot be drawn on or refuses a page.
    bool Enviar(QPagedPaintDevice &device, int pages = 1);
};

// What the user chose for a printout.
struct PrintOptions
{
    bool printback = false;  // print the background gradient preset
    double zoom = 1.0;       // magnification of the whole printout, 1 = fitted
};

// The printout on `Disp`, after the printer's paper and orientation are set:
//  - the background kind becomes 99 (white, no gradient) unless printback;
//  - Disp.UpdateUnits, then the zoom (a magnification about the top-left
//    corner of the printable area);
//  - a white dot at (0, 0); Disp's pen width GrosorLinea and pen style
//    EstiloLinea; curved links with 100 steps;
//  - with printback the gradient preset SelGradient;
//  - shadows, links, arrowheads, box pictures, borders;
//  - the screen page repainted without grid (no undo snapshot) and every
//    box's fill and fitted caption painted onto Disp.
// Every document setting is what it was before when this returns (or
// throws); documents written meanwhile store the settings as they were.
// Failures of the drawing reach the caller; the pictures that cannot be
// drawn come back as messages for the caller to show when the drawing is
// over.
Notices DibujarImpresion(Document &doc, clsPrint &Disp, const PrintOptions &options,
                         render::RedrawHost &redraw, const FlattenHost &flatten);

// The printer resolution (dots per inch) of a quality code: -1 draft 150,
// -2 low 300, -3 medium 600, -4 high 1200; 0 (keep the printer's) for any
// other code.
int ResolucionCalidad(int qqCalidad);

// The magnification of a zoom text (a percentage, "100" by default): the
// number divided by 100; a text that is no number above zero gives 1, and
// the result is kept between 0.1 and 10.
double FactorAmpliacion(const QString &qqZoom);

} // namespace rf

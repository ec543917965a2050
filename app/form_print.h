#pragma once
// Printing in the main window: the run's current printer, the print setup
// window "ps" and the confirmation "pr", and `cPrint` by name. Printing asks
// the window through rf::PrintHost (app/print_host.h).
#include "app/surface_object.h"

#include <QObject>
#include <QString>
#include <QVariant>

class QPrinter;

namespace rf {

class clsPrint;
class Document;
class PrintHost;

// The run's current printer of the main window `window`: the one the print
// setup window configures and `imprimir` prints on. Made on first use, kept
// while the window lives.
QPrinter &ImpresoraActual(QObject &window);

// Registers "ps" and "pr" with the named windows; called when a main window
// is made.
void InstallPrintWindows();

// Printing of a document; cheap to make, it holds two references.
class Impresion
{
public:
    Impresion(Document &doc, PrintHost &host) : m_doc(&doc), m_host(host) {}

    // Prints the page on the current printer: quality 1..4, orientation 1
    // portrait, else landscape, zoom "100%"-like, with the page background
    // or not. The confirmation "pr" comes between the drawing and the
    // sending; failures are told.
    void imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback);

private:
    Document *m_doc;
    PrintHost &m_host;
};

// `cPrint` as seen by name: the printer surface's members over the main
// window's current printer surface. Drawing members do nothing once the job
// has ended; the factors and measures stay readable.
class PrintSurfaceObject : public SurfaceObject
{
    Q_OBJECT
    Q_PROPERTY(float api_x READ api_x)
    Q_PROPERTY(float vb_x READ vb_x)
    Q_PROPERTY(float vb_y READ vb_y)
public:
    // `surface` gives the owner's current printer surface (nullptr before
    // the first job).
    PrintSurfaceObject(QObject *owner, std::function<clsSurface *()> surface);

    Q_INVOKABLE void UpdateUnits();
    float api_x() const;
    float vb_x() const;
    float vb_y() const;

private:
    clsPrint *Print() const;
};

} // namespace rf

#pragma once
// Printing in the main window: the run's current printer, the print setup
// window "ps" and the confirmation "pr", and `cPrint` by name.
#include "app/surface_object.h"

#include <QObject>
#include <QString>
#include <QVariant>

class Form1;
class QPrinter;

namespace rf {

class clsPrint;

// The run's current printer: the one the print setup window configures and
// `imprimir` prints on. Made on first use, kept while the window lives.
QPrinter &ImpresoraActual(Form1 &form);

// Registers "ps" and "pr" with the named windows; called once when the
// window is made.
void InstallPrintWindows(Form1 &form);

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
    explicit PrintSurfaceObject(Form1 &form);

    Q_INVOKABLE void UpdateUnits();
    float api_x() const;
    float vb_x() const;
    float vb_y() const;

private:
    clsPrint *Print() const;
};

} // namespace rf

#pragma once
// What printing (app/form_print.h) asks of the main window. The window's
// side is in app/form_window_host.cpp.
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace rf {

class FlattenHost;
class clsSurface;
namespace render {
class RedrawHost;
}

class PrintHost
{
public:
    virtual ~PrintHost() = default;

    // The main window: owner of the print windows, parent of the messages.
    virtual QWidget *Window() = 0;
    // The run's current printer, kept while the window lives.
    virtual QPrinter &Impresora() = 0;
    // The window's surface of the print job (`cPrint` by name): printing
    // puts its job there; the window lets go of it when it closes.
    virtual std::unique_ptr<clsSurface> &Trabajo() = 0;
    // What the renderer and the flattening ask of the window.
    virtual render::RedrawHost &Redraw() = 0;
    virtual const FlattenHost &Flatten() = 0;
    // The page drawn again without an undo snapshot (printing changes
    // nothing in the diagram).
    virtual void RedibujarSinDeshacer() = 0;
    // The help window of the dialogs.
    virtual void Ayuda(const QString &tema, bool segunda) = 0;
    // The named windows (app/ventanas.h): the loaded window or a new one.
    virtual QWidget *LoadWindow(const QString &name, QWidget *owner) = 0;
};

} // namespace rf

#pragma once
// What the exports of the main window (app/form_export.h) ask of it. The
// window's side is in app/form_window_host.cpp.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace rf {

class FlattenHost;

class ExportHost
{
public:
    virtual ~ExportHost() = default;

    // The main window: owner of the option windows, parent of the messages.
    virtual QWidget *Window() = 0;
    // What the flattening of the page asks of the window.
    virtual const FlattenHost &Flatten() = 0;
    // The busy pointer.
    virtual void HourGlass(bool on) = 0;
    // The help window of the dialogs.
    virtual void Ayuda(const QString &tema, bool segunda) = 0;
    // The colour dialog of the system (code 255: for no box): the colour
    // chosen, nullopt when cancelled.
    virtual std::optional<uint32_t> ElegirColor() = 0;
    // The named windows (app/ventanas.h): the loaded window or a new one,
    // and a window loaded and shown (modal 1 waits).
    virtual QWidget *LoadWindow(const QString &name, QWidget *owner) = 0;
    virtual QWidget *ShowWindow(const QString &name, int modal, QWidget *owner) = 0;
    // Opens an address with the desktop's handler; `nadaAbrio` runs when
    // nothing took it (at once or later).
    virtual void AbrirEnEscritorio(const QString &url, std::function<void()> nadaAbrio) = 0;
};

} // namespace rf

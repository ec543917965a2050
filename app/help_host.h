#pragma once
// What the help of the program (app/form_help.h) asks of the main window.
// The window's side is in app/form_window_host.cpp.
#include <QString>

class QWidget;

namespace rf {

class HelpHost
{
public:
    virtual ~HelpHost() = default;

    // The main window: owner of the help windows when no dialog asks.
    virtual QWidget *Window() = 0;
    // Follows a link of a help page out of the help (`Form1.Navegar`).
    virtual void Navegar(const QString &url) = 0;
};

} // namespace rf

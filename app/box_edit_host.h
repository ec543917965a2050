#pragma once
// What the box edit dialog (app/box_edit_dialog.h) asks of the main window.
// The window's side is in app/form_window_host.cpp.
#include <QString>

class QWidget;

namespace rf {
class Document;
}

class BoxEditHost
{
public:
    virtual ~BoxEditHost() = default;

    // The document whose box the dialog edits.
    virtual rf::Document &Doc() = 0;
    // The main window: owner of the dialog; the dialog opens in the middle
    // of its screen.
    virtual QWidget *Window() = 0;
    // The page's pointer goes back to the ordinary arrow.
    virtual void PunteroNormal() = 0;
    // A full redraw of the page after a confirming button.
    virtual void RedibujarTodo() = 0;
    // The help window of the dialogs.
    virtual void Ayuda(const QString &tema, bool segunda) = 0;
};

#pragma once
// What the document windows of the main window (app/form_dialogs.h: save,
// open, picture selector, About) ask of it. The window's side is in
// app/form_window_host.cpp.
#include <QByteArray>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace rf {

class FlattenHost;
class LoadHost;

class DocumentWindowsHost
{
public:
    virtual ~DocumentWindowsHost() = default;

    // The main window: owner of the windows; the About box's hidden words
    // call its members by name.
    virtual QWidget *Window() = 0;
    // What opening a document and flattening the page ask of the window.
    virtual const LoadHost &Loading() = 0;
    virtual const FlattenHost &Flatten() = 0;
    // The thumbnail pictures of the saved document's boxes.
    virtual std::function<QByteArray(int)> ThumbnailSource() = 0;
    // The recent-documents menu shows the list again.
    virtual void ActualizarRecientes() = 0;
    // The pop-up of the thumbnail sizes ("mThSize"), or nullptr.
    virtual QMenu *MenuMiniaturas() = 0;
    // A window that sticks to the main window's edges.
    virtual void RegistrarMagnetico(QWidget *window) = 0;
    virtual void NuevoCuadro() = 0;
    virtual void RedibujarTodo() = 0;
    virtual void HourGlass(bool on) = 0;
    // The help window of the dialogs.
    virtual void Ayuda(const QString &tema, bool segunda) = 0;
    // The page copied to the clipboard in a mode of the File/Export table.
    virtual void CopiarPortapapeles(const QString &mode) = 0;
    // The named windows (app/ventanas.h): the loaded window or a new one.
    virtual QWidget *LoadWindow(const QString &name, QWidget *owner) = 0;
};

} // namespace rf

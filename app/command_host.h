#pragma once
// What the menu commands (app/menus.h) and the main tool bar (app/toolbar.h)
// ask of the main window: the commands they start, the named windows and
// tool bar windows they show, and the window that owns the menu bar and the
// tool bar. The main window's side is in app/form_command_host.cpp.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QMenuBar;
class QUrl;
class QWidget;

namespace rf {
class Document;
}

class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // The document the commands act on.
    virtual rf::Document &Doc() = 0;
    // The main window: owner of the menus, parent of their messages.
    virtual QWidget *Window() = 0;
    virtual QMenuBar *MenuBar() = 0;
    // The strip of the main tool bar's buttons.
    virtual QWidget *ToolStrip() = 0;

    // ---- documents and files ----
    virtual void NuevoEsquema() = 0;
    virtual void CargarEsquema(const QString &Ruta, int OptNum) = 0;
    // One entry of the File/Export menu, by its item name ("mHTML").
    virtual void Exportar(const QString &item) = 0;
    // The close request, as the window's own close does.
    virtual void Salir() = 0;

    // ---- editing ----
    virtual void NuevoCuadro() = 0;
    // Deletes box `index` without redrawing.
    virtual void BorrarCuadro(int index) = 0;
    // Off: the boxes are not updated one by one (a batch of changes).
    virtual void LetUpdateCuadros(bool on) = 0;
    // The busy pointer.
    virtual void HourGlass(bool on) = 0;
    // The next box clicked is linked to the current one.
    virtual void ArmarLigadura() = 0;
    // The current box loses its links.
    virtual void DesligarActual() = 0;
    virtual void SeleccionarTodo() = 0;
    virtual void Copiar() = 0;
    virtual void Pegar() = 0;
    virtual void Undo() = 0;
    virtual void CambiarFormaCuadros(int sForma) = 0;
    virtual void Alinear(bool WoH, bool ByCenter) = 0;
    virtual void Igualar(bool WoH) = 0;
    virtual void SetMagnetOn(bool on) = 0;
    // A property code for the selected boxes (rf::AplicarPropiedad); false
    // when the value does not convert to the code's type.
    virtual bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) = 0;
    // The colour dialog of the system for the selected boxes' background
    // (0) or text (1).
    virtual void WinApplyColor(int wacColor) = 0;
    virtual void RedibujarTodo() = 0;

    // ---- windows ----
    // True when the named window (app/ventanas.h) is there or can be made.
    virtual bool WindowAvailable(const QString &name) = 0;
    // The loaded window of that name, or nullptr.
    virtual QWidget *FindWindow(const QString &name) = 0;
    // The loaded window, or a new one (nullptr when none can be made).
    virtual QWidget *LoadWindow(const QString &name) = 0;
    // Loads and shows the window (modal 1 waits); `owned` makes the main
    // window its owner. Returns the window, or nullptr.
    virtual QWidget *ShowWindow(const QString &name, int modal, bool owned) = 0;
    // The tool bar windows of the dock ("ft", "al", "ptb").
    virtual bool HasToolbarDock() = 0;
    virtual void LoadToolbar(const QString &id) = 0;
    // The program's help.
    virtual void AbrirAyuda() = 0;
    // Opens an address or a file with the desktop's program for it; false
    // when nothing took it.
    virtual bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) = 0;
    // Starts a program with an argument list (never a command line).
    virtual bool IniciarPrograma(const QString &program, const QStringList &args) = 0;

    // ---- settings of the windows the menus and the tool bar show ----
    // What the save window `sv` writes next (its Tipo; 0 a diagram).
    virtual void SetSaveKind(QWidget *sv, int tipo) = 0;
    // Where the colour window `cl` puts its colour (its Tipo; 0 the boxes'
    // background, 1 their text).
    virtual void SetColorTarget(QWidget *cl, int tipo) = 0;
    // The tab the advanced settings window `ad` shows.
    virtual void SelectAdvancedTab(QWidget *ad, int tab) = 0;
    // The thumbnail size of the open window `op`, when it is loaded (0
    // small, 1 medium, 2 large).
    virtual void SetOpenThumbnailSize(int index) = 0;
    // The picture selector `ms`, when it is loaded, lists its folder again
    // in cells of `side` pixels.
    virtual void SetSelectorThumbnailSide(int side) = 0;
};

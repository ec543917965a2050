// The main window's side of the menu commands and the main tool bar
// (app/command_host.h).
#include "app/command_call.h"
#include "app/form_help.h"
#include "app/main_window.h"
#include "app/command_host.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"

#include <QMenuBar>

namespace {

class FormCommandHost final : public CommandHost
{
public:
    explicit FormCommandHost(Form1 &form) : m_form(form) {}

    rf::Document &Doc() override { return m_form.doc(); }
    QWidget *Window() override { return &m_form; }
    QMenuBar *MenuBar() override { return m_form.menuBar(); }
    QWidget *ToolStrip() override { return m_form.toolbar(); }

    // The commands go to the window's members by name, so that a window
    // that puts its own member of the same name in their place (the test
    // windows that record the calls) is the one that runs.
    void NuevoEsquema() override { Call("NuevoEsquema"); }
    void CargarEsquema(const QString &Ruta, int OptNum) override { Call("CargarEsquema", {Ruta, OptNum}); }
    void Exportar(const QString &item) override
    {
        rf::Comandos::Call(&m_form, item + QStringLiteral("_Click"));
    }
    void Salir() override { Call("Form_QueryUnload", {0, 0}); }

    void NuevoCuadro() override { Call("NuevoCuadro", {0}); }
    void BorrarCuadro(int index) override { Call("BorrarCuadro", {index, false}); }
    void LetUpdateCuadros(bool on) override { Call("LetUpdateCuadros", {on}); }
    void HourGlass(bool on) override { Call("HourGlass", {on}); }
    void ArmarLigadura() override
    {
        rf::Comandos::Set(&m_form, QStringLiteral("LinkMode"), true);
        rf::Comandos::Set(&m_form, QStringLiteral("LinkSource"), m_form.cuadroselText());
    }
    void DesligarActual() override { Call("DesligarCuadro", {m_form.cuadroselText()}); }
    void SeleccionarTodo() override { Call("SeleccionarTodo"); }
    void Copiar() override { Call("Copiar"); }
    void Pegar() override { Call("Pegar"); }
    void Undo() override { Call("Undo"); }
    void CambiarFormaCuadros(int sForma) override { Call("CambiarFormaCuadros", {sForma}); }
    void Alinear(bool WoH, bool ByCenter) override { Call("Alinear", {WoH, ByCenter}); }
    void Igualar(bool WoH) override { Call("Igualar", {WoH}); }
    void SetMagnetOn(bool on) override { rf::Comandos::Set(&m_form, QStringLiteral("MagnetOn"), on); }
    bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) override
    {
        return Call("AplicarPropiedad", {Propiedad, valor});
    }
    void WinApplyColor(int wacColor) override { Call("WinApplyColor", {wacColor}); }
    void RedibujarTodo() override { Call("RedibujarTodo"); }

    bool WindowAvailable(const QString &name) override
    {
        return rf::Ventanas::HasFactory(name) || rf::Ventanas::IsLoaded(name);
    }
    QWidget *FindWindow(const QString &name) override { return rf::Ventanas::Find(name); }
    QWidget *LoadWindow(const QString &name) override { return rf::Ventanas::Load(m_form, name); }
    QWidget *ShowWindow(const QString &name, int modal, bool owned) override
    {
        return rf::Ventanas::Show(m_form, name, modal, owned ? &m_form : nullptr);
    }
    bool HasToolbarDock() override { return rf::Barras::DockOf(m_form) != nullptr; }
    void LoadToolbar(const QString &id) override { rf::Barras::LoadToolbar(m_form, id); }
    void AbrirAyuda() override { rf::AbrirAyudaPrograma(m_form); }
    bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) override
    {
        return m_form.services.AbrirEnEscritorio(url, nadaAbrio);
    }
    bool IniciarPrograma(const QString &program, const QStringList &args) override
    {
        return m_form.services.IniciarPrograma(program, args);
    }

private:
    // False when the member is missing or failed (logged, never shown).
    bool Call(const char *member, const QVariantList &args = {})
    {
        return bool(rf::Comandos::Call(&m_form, QString::fromLatin1(member), args));
    }

    Form1 &m_form;
};

} // namespace

MenuCommands::MenuCommands(Form1 &form) : MenuCommands(std::make_unique<FormCommandHost>(form)) {}

MainToolbar::MainToolbar(Form1 &form) : MainToolbar(std::make_unique<FormCommandHost>(form)) {}

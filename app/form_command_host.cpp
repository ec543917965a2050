// The main window's side of the menu commands and the main tool bar
// (app/command_host.h).
#include "app/form_help.h"
#include "app/main_window.h"
#include "app/command_host.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "controls/picture_list_box.h"
#include "controls/tab_strip.h"
#include "windows/advanced_dialog.h"
#include "windows/color_picker.h"
#include "windows/open_dialog.h"
#include "windows/picture_selector.h"
#include "windows/save_dialog.h"

#include <QMenuBar>

#include <utility>

namespace {

// Mostly one-line forwards to Form1. The methods that work on other windows go through
// rf::Ventanas or take a QWidget and check its real type, so a window that is absent or of another
// class leaves the command without effect. The form is borrowed and must outlive this object.
class FormCommandHost final : public CommandHost
{
public:
    explicit FormCommandHost(Form1 &form) : m_form(form) {}

    rf::Document &Doc() override { return m_form.doc(); }
    QWidget *Window() override { return &m_form; }
    QMenuBar *MenuBar() override { return m_form.menuBar(); }
    QWidget *ToolStrip() override { return m_form.toolbar(); }

    void NuevoEsquema() override { m_form.NuevoEsquema(); }
    void CargarEsquema(const QString &Ruta, int OptNum) override { m_form.CargarEsquema(Ruta, OptNum); }
    void Exportar(const QString &item) override
    {
        using Export = void (Form1::*)();
        // Built once, on the first call. Names are distinct, so at most one member runs, and an
        // unlisted name does nothing. For example "mBMP" calls mBMP_Click, which hands the same
        // name to Form1::Exportar.
        static const std::pair<const char *, Export> kExports[] = {
            {"mHTML", &Form1::mHTML_Click}, {"mBMP", &Form1::mBMP_Click},   {"mCLP", &Form1::mCLP_Click},
            {"mCLPWMF", &Form1::mCLPWMF_Click}, {"mGIF", &Form1::mGIF_Click}, {"mJPG", &Form1::mJPG_Click},
            {"mExportarWord", &Form1::mExportarWord_Click},
        };
        for (const auto &[name, member] : kExports)
            if (item == QLatin1String(name))
                (m_form.*member)();
    }
    void Salir() override { m_form.Form_QueryUnload(0, 0); }

    void NuevoCuadro() override { m_form.NuevoCuadro(0); }
    void BorrarCuadro(int index) override { m_form.BorrarCuadro(index, false); }
    void LetUpdateCuadros(bool on) override { m_form.LetUpdateCuadros(on); }
    void HourGlass(bool on) override { m_form.HourGlass(on); }
    // Only arms the link: link mode goes on and the currently selected box is noted as the source.
    // Neither call here joins two boxes.
    void ArmarLigadura() override
    {
        m_form.setLinkMode(true);
        m_form.setLinkSource(m_form.cuadroselText());
    }
    void DesligarActual() override { m_form.DesligarCuadro(m_form.cuadroselText()); }
    void SeleccionarTodo() override { m_form.SeleccionarTodo(); }
    // The bool result can be dropped because Form1::Copiar has already shown the user its failure
    // message.
    void Copiar() override { m_form.Copiar(); }
    void Pegar() override { m_form.Pegar(); }
    void Undo() override { m_form.Undo(); }
    void CambiarFormaCuadros(int sForma) override { m_form.CambiarFormaCuadros(sForma); }
    void Alinear(bool WoH, bool ByCenter) override { m_form.Alinear(WoH, ByCenter); }
    void Igualar(bool WoH) override { m_form.Igualar(WoH); }
    void SetMagnetOn(bool on) override { m_form.setMagnetOn(on); }
    // Form1::AplicarPropiedad throws a DispatchError when the value cannot be converted. The
    // helper catches and logs it, so the caller gets false instead of an exception.
    bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) override
    {
        return AplicarPropiedadOLog(m_form, Propiedad, valor);
    }
    void WinApplyColor(int wacColor) override { m_form.WinApplyColor(wacColor); }
    void RedibujarTodo() override { m_form.RedibujarTodo(); }

    bool WindowAvailable(const QString &name) override
    {
        // A window that is already loaded counts even when no factory is registered under its
        // name.
        return rf::Ventanas::HasFactory(name) || rf::Ventanas::IsLoaded(name);
    }
    QWidget *FindWindow(const QString &name) override { return rf::Ventanas::Find(name); }
    QWidget *LoadWindow(const QString &name) override { return rf::Ventanas::Load(m_form.windowHost(), name); }
    QWidget *ShowWindow(const QString &name, int modal, bool owned) override
    {
        // The form is passed as owner only on request; otherwise the owner is null.
        return rf::Ventanas::Show(m_form.windowHost(), name, modal, owned ? &m_form : nullptr);
    }
    bool HasToolbarDock() override { return rf::Barras::DockOf(m_form.barHost()) != nullptr; }
    void LoadToolbar(const QString &id) override { rf::Barras::LoadToolbar(m_form.barHost(), id); }
    void AbrirAyuda() override { rf::AbrirAyudaPrograma(m_form.windowHost().Help()); }
    bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) override
    {
        return m_form.services.AbrirEnEscritorio(url, nadaAbrio);
    }
    bool IniciarPrograma(const QString &program, const QStringList &args) override
    {
        return m_form.services.IniciarPrograma(program, args);
    }

    void SetSaveKind(QWidget *sv, int tipo) override
    {
        // qobject_cast gives null for a null pointer as well as for another class, so both are
        // ignored.
        if (auto *d = qobject_cast<rf::SaveDialog *>(sv))
            d->setTipo(tipo);
    }
    void SetColorTarget(QWidget *cl, int tipo) override
    {
        if (auto *d = qobject_cast<rf::ColorPicker *>(cl))
            d->setTipo(tipo);
    }
    void SelectAdvancedTab(QWidget *ad, int tab) override
    {
        if (auto *d = qobject_cast<rf::AdvancedDialog *>(ad))
            if (ctlTabs *tabs = d->tabs())
                tabs->setSelectedTab(qint16(tab));
    }
    void SetOpenThumbnailSize(int index) override
    {
        // Looks the open dialog up without loading it. It is deleted on close, so it is found by
        // name each time and no pointer is kept.
        if (auto *op = qobject_cast<rf::OpenDialog *>(rf::Ventanas::Find(QStringLiteral("op"))))
            op->mThSz_Click(index);
    }
    void SetSelectorThumbnailSide(int side) override
    {
        auto *ms = qobject_cast<rf::PictureSelector *>(rf::Ventanas::Find(QStringLiteral("ms")));
        fsImgListBox *list = ms ? ms->lista() : nullptr;
        if (!list)
            return;
        // The list is emptied before the sizes change and refilled afterwards, so the pictures are
        // loaded with the new size in place. A side of 64 sets icon width, icon height and item
        // height all to 64.
        list->Clear();
        list->NewIconWidth(side);
        list->NewIconHeight(side);
        list->NewItemHeight(side);
        ms->FillImageList();
    }

private:
    Form1 &m_form;
};

} // namespace

// The class is local to this file, so callers elsewhere get it through this function and see only
// the CommandHost interface.
std::unique_ptr<CommandHost> MakeFormCommandHost(Form1 &form)
{
    return std::make_unique<FormCommandHost>(form);
}

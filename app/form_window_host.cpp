// The main window's side of the named windows and the dialogs
// (app/window_host.h and the interfaces it hands out).
#include "app/box_edit_dialog.h"
#include "app/box_edit_host.h"
#include "app/command_surface.h"
#include "app/document_windows_host.h"
#include "app/export_host.h"
#include "app/font_bar.h"
#include "app/form_dialogs.h"
#include "app/form_help.h"
#include "app/form_print.h"
#include "app/help_host.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/page_widget.h"
#include "app/print_host.h"
#include "app/property_windows.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "controls/color_swatch.h"
#include "graphics/surface.h"
#include "windows/common_dialogs.h"
#include "windows/image_file_dialog.h"
#include "windows/magnetic.h"
#include "windows/property_host.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

// One object serves every interface: each member does the same for all the
// interfaces that name it.
class FormWindowHost final : public rf::WindowHost,
                             public rf::PropertyHost,
                             public rf::DocumentWindowsHost,
                             public rf::ExportHost,
                             public rf::PrintHost,
                             public rf::HelpHost,
                             public BoxEditHost
{
public:
    // The host keeps only a reference and owns nothing, so the window has to outlive it and
    // everything that was handed one of its interfaces.
    explicit FormWindowHost(Form1 &form) : m_form(form) {}

    // ---- WindowHost ----
    rf::Document &Doc() override { return m_form.doc(); }
    QWidget *Window() override { return &m_form; }
    // These accessors return this same object seen through another base class. No second object is
    // made, and the references stay valid exactly as long as this host.
    rf::PropertyHost &Properties() override { return *this; }
    rf::DocumentWindowsHost &Documents() override { return *this; }
    rf::ExportHost &Exports() override { return *this; }
    rf::PrintHost &Printing() override { return *this; }
    rf::HelpHost &Help() override { return *this; }
    // The exception among the accessors: the window itself implements this interface, so the host
    // passes it on directly.
    rf::LanguageHost &Language() override { return m_form; }
    BoxEditHost &BoxEdit() override { return *this; }

    // ---- members several interfaces name ----
    void RedibujarTodo() override { m_form.RedibujarTodo(); }
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }
    void HourGlass(bool on) override { m_form.HourGlass(on); }
    // The result is optional, so a caller has to allow for getting no colour back.
    std::optional<uint32_t> ElegirColor() override { return WinChooseColor(255, m_form, &m_form); }
    const rf::FlattenHost &Flatten() override { return m_form.FlattenHost(); }
    QWidget *LoadWindow(const QString &name, QWidget *owner) override
    {
        // Passing this host along lets the named window reach the main window through the same
        // interfaces. Load, Show and Find all go by name in rf::Ventanas.
        return rf::Ventanas::Load(*this, name, owner);
    }

    // ---- PropertyHost ----
    void AplicarPropiedad(int code, const QVariant &v) override { m_form.AplicarPropiedad(code, v); }
    void MostrarVentana(const QString &name, int modal, QWidget *owner) override
    {
        // The same call as ShowWindow below, except that the widget Show returns is dropped here.
        // A caller that needs the widget uses ShowWindow.
        rf::Ventanas::Show(*this, name, modal, owner);
    }
    QString ElegirImagen(QWidget *owner, const QString &title, const QString &folder) override
    {
        return modImageOpenDlg::ShowImageFileDialog(owner, modImageOpenDlg::ImageFileFilters(), title, folder);
    }
    void ColorBarraFuente(uint32_t color) override
    {
        // The cast gives null both when no "ft" is found and when it is of another class, and the
        // swatch is tested as well. In each of these cases the colour is silently not shown.
        if (auto *ft = qobject_cast<FontBar *>(rf::Ventanas::Find(QStringLiteral("ft"))))
            if (ctlColorSel *col = ft->col())
                col->setColor(qint32(color));
    }
    void FondoPagina(uint32_t color) override
    {
        // Setting the back colour also clears the page to it, which the full redraw relies on, so
        // what was drawn has to be drawn again afterwards. Without a page the call does nothing.
        if (PageWidget *cont = m_form.cont())
            cont->setBackColor(qint32(color));
    }

    // ---- DocumentWindowsHost ----
    const rf::LoadHost &Loading() override { return m_form.LoadHost(); }
    std::function<QByteArray(int)> ThumbnailSource() override { return m_form.ThumbnailSource(); }
    void ActualizarRecientes() override { m_form.ActualizarRecientes(); }
    QMenu *MenuMiniaturas() override
    {
        // Null has two causes for the caller: no action goes by that name, or the action is there
        // but carries no submenu.
        QAction *a = m_form.MenuItem(QStringLiteral("mThSize"));
        return a ? a->menu() : nullptr;
    }
    void RegistrarMagnetico(QWidget *window) override { m_form.oMagnetic().AddWindow(window, &m_form); }
    void NuevoCuadro() override { m_form.NuevoCuadro(0); }
    void CopiarPortapapeles(const QString &mode) override { m_form.GuardarBitmap(mode); }

    // ---- ExportHost ----
    QWidget *ShowWindow(const QString &name, int modal, QWidget *owner) override
    {
        return rf::Ventanas::Show(*this, name, modal, owner);
    }
    void AbrirEnEscritorio(const QString &url, std::function<void()> nadaAbrio) override
    {
        // The callback is moved into the menus' call, which has charge of it from then on. Without
        // menus nothing can be opened, so it is called right here, and for that it must not be
        // empty: calling an empty std::function throws.
        if (MenuCommands *m = MenusOf(m_form))
            m->Abrir(url, std::move(nadaAbrio));
        else
            nadaAbrio();
    }

    // ---- PrintHost ----
    QPrinter &Impresora() override { return rf::ImpresoraActual(m_form); }
    // This is a reference to the window's own owning pointer, not a copy. Assigning to it destroys
    // the previous surface at once, so no plain pointer to that surface may be used afterwards.
    std::unique_ptr<rf::clsSurface> &Trabajo() override { return m_form.m_cPrint; }
    rf::render::RedrawHost &Redraw() override { return m_form.RedrawHost(); }
    // The plain RedibujarTodo above leaves the options at their defaults. This one passes
    // kRedrawNoUndo, so that a redraw asked for by printing adds no undo step.
    void RedibujarSinDeshacer() override { m_form.RedibujarTodo(nullptr, false, rf::kRedrawNoUndo, false); }

    // ---- HelpHost ----
    void Navegar(const QString &url) override { m_form.Navegar(url); }

    // ---- BoxEditHost ----
    void PunteroNormal() override { m_form.setCustomPointerImage(Form1::ImagenPuntero::normalcur); }

private:
    Form1 &m_form;
};

std::unique_ptr<rf::WindowHost> MakeFormWindowHost(Form1 &form)
{
    // The caller becomes the owner, and has to release the host before the window goes.
    return std::make_unique<FormWindowHost>(form);
}

void InstallFormWindows()
{
    // Windows are found by name, so these registrations have to come before the first Load or Show
    // of a name they add; InstallPrintWindows, for one, adds "ps" and "pr".
    rf::InstallDocumentWindows();
    rf::InstallPrintWindows();
    rf::InstallPropertyWindows();
    rf::InstallHelpWindows();
}


#include "app/property_windows.h"

#include "app/font_bar.h"
#include "controls/color_swatch.h"
#include "app/main_window.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "platform/dispatch.h"
#include "windows/advanced_dialog.h"
#include "windows/arrow_dialog.h"
#include "windows/background_dialog.h"
#include "windows/color_picker.h"
#include "windows/common_dialogs.h"
#include "windows/grid_dialog.h"
#include "windows/image_file_dialog.h"
#include "windows/property_host.h"
#include "windows/settings_dialog.h"
#include "windows/shadow_dialogs.h"

namespace rf {

namespace {

class FormPropertyHost final : public QObject, public PropertyHost
{
public:
    explicit FormPropertyHost(Form1 &form) : QObject(&form), m_form(form)
    {
        setObjectName(QStringLiteral("propertyHost"));
    }
    void RedibujarTodo() override { m_form.RedibujarTodo(); }
    std::optional<uint32_t> ElegirColor() override { return WinChooseColor(255, m_form, &m_form); }
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }
    void AplicarPropiedad(int code, const QVariant &v) override { m_form.AplicarPropiedad(code, v); }
    void MostrarVentana(const QString &name, int modal, QWidget *owner) override
    {
        Ventanas::Show(m_form, name, modal, owner);
    }
    QString ElegirImagen(QWidget *owner, const QString &title, const QString &folder) override
    {
        return modImageOpenDlg::ShowImageFileDialog(owner, modImageOpenDlg::ImageFileFilters(), title, folder);
    }
    void ColorBarraFuente(uint32_t color) override
    {
        if (auto *ft = qobject_cast<FontBar *>(Ventanas::Find(QStringLiteral("ft"))))
            if (ctlColorSel *col = ft->col())
                col->setColor(qint32(color));
    }
    void FondoPagina(uint32_t color) override
    {
        if (PageWidget *cont = m_form.cont())
            cont->setBackColor(qint32(color));
    }

private:
    Form1 &m_form;
};

} // namespace

PropertyHost &PropertyHostOf(Form1 &form)
{
    auto *h = form.findChild<FormPropertyHost *>(QStringLiteral("propertyHost"), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new FormPropertyHost(form);
    return *h;
}

void InstallPropertyWindows(Form1 &form)
{
    // Each window is made when shown and goes away when closed.
    auto reg = [](const char *name, auto make) {
        Ventanas::Register(QString::fromLatin1(name), [make](Form1 &f, QWidget *owner) -> QWidget * {
            QWidget *w = make(f, owner ? owner : static_cast<QWidget *>(&f));
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    };
    reg("ad", [](Form1 &f, QWidget *o) { return new AdvancedDialog(f.doc(), PropertyHostOf(f), o); });
    reg("cl", [](Form1 &f, QWidget *o) { return new ColorPicker(f.doc(), PropertyHostOf(f), o); });
    reg("sh", [](Form1 &f, QWidget *o) { return new ShadowPad(f.doc(), PropertyHostOf(f), o); });
    reg("ash", [](Form1 &f, QWidget *o) { return new AlphaShadowDialog(f.doc(), PropertyHostOf(f), o); });
    reg("gr", [](Form1 &f, QWidget *o) { return new BackgroundDialog(f.doc(), PropertyHostOf(f), o); });
    reg("gd", [](Form1 &f, QWidget *o) { return new GridDialog(f.doc(), PropertyHostOf(f), o); });
    reg("fl", [](Form1 &f, QWidget *o) { return new ArrowDialog(f.doc(), PropertyHostOf(f), o); });
    reg("st", [](Form1 &f, QWidget *o) { return new SettingsDialog(f.doc(), PropertyHostOf(f), o); });
    (void)form;
}

} // namespace rf

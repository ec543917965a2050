// The main window's side of the tool bar windows (app/bar_host.h): the bars'
// commands go straight to the window's editing members.
#include "app/bar_host.h"
#include "app/main_window.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"


namespace {

class FormBarHost final : public BarHost
{
public:
    explicit FormBarHost(Form1 &form) : m_form(form) {}

    rf::Document &Doc() override { return m_form.doc(); }
    QWidget *Window() override { return &m_form; }
    cMagneticWnd &Magnetic() override { return m_form.oMagnetic(); }
    bool EnhancedLook() override { return m_form.get_eMenu(); }
    BoxColorTarget &ColorTarget() override { return m_form; }
    QWidget *DockHolder() override { return m_form.tbdock(); }
    void TrackWindow(const QString &name, QWidget *window) override { rf::Ventanas::Track(name, window); }

    // A value that does not convert to the code's type gives false: the
    // bar takes another value.
    bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) override
    {
        return AplicarPropiedadOLog(m_form, Propiedad, valor);
    }
    void Alinear(bool WoH, bool ByCenter) override { m_form.Alinear(WoH, ByCenter); }
    void Igualar(bool WoH) override { m_form.Igualar(WoH); }
    void Repartir(bool WoH, bool ByCenter) override { m_form.Repartir(WoH, ByCenter); }
    void Simetria(bool IoD) override { m_form.Simetria(IoD); }
    void SendTop() override { m_form.SendTop(); }
    void SeleccionarTodo() override { m_form.SeleccionarTodo(); }

private:
    Form1 &m_form;
};

} // namespace

std::unique_ptr<BarHost> MakeFormBarHost(Form1 &form)
{
    return std::make_unique<FormBarHost>(form);
}

BarHost &Form1::barHost()
{
    if (!m_barHost)
        m_barHost = MakeFormBarHost(*this);
    return *m_barHost;
}

#pragma once
// A bar host that records the commands the bars give ("Name(a,b)", as
// CallText writes them) and hands everything else to the main window's own
// host: the bars it makes dock in that window's strip.
#include "command_fixture.h"

#include "app/bar_host.h"

class RecordingBarHost final : public BarHost
{
public:
    explicit RecordingBarHost(BarHost &window) : m_window(window) {}

    QStringList calls;

    rf::Document &Doc() override { return m_window.Doc(); }
    QWidget *Window() override { return m_window.Window(); }
    cMagneticWnd &Magnetic() override { return m_window.Magnetic(); }
    bool EnhancedLook() override { return m_window.EnhancedLook(); }
    BoxColorTarget &ColorTarget() override { return m_window.ColorTarget(); }
    QWidget *DockHolder() override { return m_window.DockHolder(); }
    void TrackWindow(const QString &name, QWidget *window) override { m_window.TrackWindow(name, window); }

    // A size that is not a number is a conversion error, as the real
    // command gives it.
    bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) override
    {
        Rec("AplicarPropiedad", {Propiedad, valor});
        bool ok = true;
        if (Propiedad == 14)
            valor.toString().toDouble(&ok);
        return ok;
    }
    void Alinear(bool WoH, bool ByCenter) override { Rec("Alinear", {WoH, ByCenter}); }
    void Igualar(bool WoH) override { Rec("Igualar", {WoH}); }
    void Repartir(bool WoH, bool ByCenter) override { Rec("Repartir", {WoH, ByCenter}); }
    void Simetria(bool IoD) override { Rec("Simetria", {IoD}); }
    void SendTop() override { Rec("SendTop"); }
    void SeleccionarTodo() override { Rec("SeleccionarTodo"); }

private:
    void Rec(const char *name, const QVariantList &args = {}) { calls << CallText(QString::fromLatin1(name), args); }

    BarHost &m_window;
};

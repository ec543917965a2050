#pragma once
// What the tool bar windows (the font, align and properties bars, and the
// functions that show them in the dock strip) ask of the main window. The
// main window's side is in app/form_bar_host.cpp.
#include <QString>
#include <QVariant>

class BoxColorTarget;
class QWidget;
class cMagneticWnd;

namespace rf {
class Document;
}

class BarHost
{
public:
    virtual ~BarHost() = default;

    // The document whose selected boxes the bars change.
    virtual rf::Document &Doc() = 0;
    // The main window: parent of the magnetic bars, owner of their dialogs.
    virtual QWidget *Window() = 0;
    // The magnetic windows the bars join when "misc" / "magnetic" is "1".
    virtual cMagneticWnd &Magnetic() = 0;
    // True for the enhanced menu look, which the bars' look follows.
    virtual bool EnhancedLook() = 0;
    // Where a colour chosen in the colour dialog goes.
    virtual BoxColorTarget &ColorTarget() = 0;
    // The widget that holds the dock strip (`tbdock`), or nullptr.
    virtual QWidget *DockHolder() = 0;
    // Tracks a bar under its name, so that the named windows find it while
    // it lives docked in the main window.
    virtual void TrackWindow(const QString &name, QWidget *window) = 0;

    // ---- commands on the selected boxes ----
    // A property code (rf::AplicarPropiedad); false when the value does not
    // convert to the code's type.
    virtual bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) = 0;
    virtual void Alinear(bool WoH, bool ByCenter) = 0;
    virtual void Igualar(bool WoH) = 0;
    virtual void Repartir(bool WoH, bool ByCenter) = 0;
    virtual void Simetria(bool IoD) = 0;
    virtual void SendTop() = 0;
    virtual void SeleccionarTodo() = 0;
};

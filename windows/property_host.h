#pragma once
// What the property dialogs ask of the main window. The dialogs read and
// write the document settings themselves (rf::Document); everything else
// goes through this interface, which the main window implements.
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

class QWidget;

namespace rf {

class PropertyHost
{
public:
    virtual ~PropertyHost() = default;
    // `Form1.RedibujarTodo` with no flags (records an undo snapshot).
    virtual void RedibujarTodo() = 0;
    // The colour dialog through `Form1.WinApplyColor` with code 255 (applies
    // to no box): the colour chosen, nullopt when the dialog was cancelled.
    virtual std::optional<uint32_t> ElegirColor() = 0;
    // `Form1.Ayuda(Tema, SegundaLinea)`.
    virtual void Ayuda(const QString &Tema, bool SegundaLinea) = 0;
    // `Form1.AplicarPropiedad(code, value)` to every selected box.
    virtual void AplicarPropiedad(int Propiedad, const QVariant &valor) = 0;
    // Shows another of the program's windows by name ("gr", "sh"), modal
    // 1 or 0, owned by `owner`.
    virtual void MostrarVentana(const QString &name, int modal, QWidget *owner) = 0;
    // The open-picture dialog: the chosen path, "" when cancelled.
    virtual QString ElegirImagen(QWidget *owner, const QString &title, const QString &folder) = 0;
    // The font bar's colour swatch shows the text colour accepted in the
    // colour picker (nothing when the bar is not open).
    virtual void ColorBarraFuente(uint32_t color) = 0;
    // Sets the background colour of the page control `cont`.
    virtual void FondoPagina(uint32_t color) = 0;
};

} // namespace rf

#pragma once
// What the property dialogs ask of the main window. The dialogs read and
// write the document settings themselves (rf::Document); everything else
// goes through these functions, which the main window fills. An empty
// function is a service that is not there: the dialog leaves the step out
// (and a help button without `Ayuda` is disabled).
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace rf {

struct PropertyHooks
{
    // `Form1.RedibujarTodo` with no flags (records an undo snapshot).
    std::function<void()> RedibujarTodo;
    // The colour dialog through `Form1.WinApplyColor` with code 255 (applies
    // to no box): the colour chosen, nullopt when the dialog was cancelled.
    std::function<std::optional<uint32_t>()> ElegirColor;
    // `Form1.Ayuda(Tema, SegundaLinea)`.
    std::function<void(const QString &Tema, bool SegundaLinea)> Ayuda;
    // `Form1.AplicarPropiedad(code, value)` to every selected box.
    std::function<void(int Propiedad, const QVariant &valor)> AplicarPropiedad;
    // Shows another of the program's windows by name ("gr", "sh"), modal
    // 1 or 0, owned by `owner`.
    std::function<void(const QString &name, int modal, QWidget *owner)> MostrarVentana;
    // The open-picture dialog: the chosen path, "" when cancelled.
    std::function<QString(QWidget *owner, const QString &title, const QString &folder)> ElegirImagen;
    // The font bar's colour swatch shows the text colour accepted in the
    // colour picker (nothing when the bar is not open).
    std::function<void(uint32_t color)> ColorBarraFuente;
    // Sets the background colour of the page control `cont`.
    std::function<void(uint32_t color)> FondoPagina;
};

} // namespace rf

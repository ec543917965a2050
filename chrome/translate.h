#pragma once
// Window translation: writes the texts of a language file section to the
// widgets, actions and menus named in a table, found by object name.
#include "model/idioma.h"

#include <span>

class QObject;

namespace modIdioma {

// --- Window translation by object name -------------------------------------

enum class Destino {
    Caption, // menu entry, action, button, label, frame, window title
    ToolTip, // tool tip of any widget or action
};

struct FilaTraduccion {
    const char *key;    // key in the section
    const char *target; // objectName of the target ("tool(3)" for arrays)
    Destino destino;
};

// SeccionActual := section; when the current language file exists, each row
// in order reads its key with LeerTexto and writes the text to the object
// named `target` under `root` (root included). Missing targets are skipped;
// a key missing from both files writes the empty text.
void TraducirObjetos(QObject *root, const QString &section,
                     std::span<const FilaTraduccion> rows);

// The rows of the main window's section "main", in order.
std::span<const FilaTraduccion> TablaMain();

} // namespace modIdioma

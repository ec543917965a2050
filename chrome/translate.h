#pragma once
// Window translation: writes the texts of a window's section of the language
// file to the window and to the controls named in that section's table,
// found by object name ("tool(3)" for an element of a control array).
#include "model/idioma.h"

#include <span>

class QObject;
class QWidget;

namespace modIdioma {

// What a row writes to its target.
enum class Destino {
    Caption,  // caption of a menu entry, action, button, label, frame or window
    ToolTip,  // tool tip of any widget or action
    Tab,      // caption of tab `tab` (from 1) of a tab strip
    Text,     // content of a text box
    ListItem, // one item appended to a drop-down list (emptied before its first row)
};

struct FilaTraduccion {
    const char *key;    // key in the section
    const char *target; // objectName of the target; nullptr: the window itself
    Destino destino;
    int tab = 0;                // Destino::Tab: the tab number, from 1
    const char *prefijo = "";   // written in front of the text read (UTF-8)
    const char *diseno = nullptr; // the Spanish design text (UTF-8); nullptr: none given
};

struct TablaTraduccion {
    const char *section;
    std::span<const FilaTraduccion> rows;
};

// Every translation table, in the order in which a section name is looked
// up ("ad", "al", "cl", ... "ch"). Section "sv" has no table.
std::span<const TablaTraduccion> TablasTraduccion();

// The table of `section` (names compared exactly, with case), or nullptr.
const TablaTraduccion *BuscarTabla(const QString &section);

// SeccionActual := section. Then, when the current language file exists and
// the section has a table, each row in order reads its key with LeerTexto
// and writes the text to its target under `form` (form included; a row
// without target writes the window's caption). A target not found is
// skipped; a key missing from both files writes the empty text. Drop-down
// lists are emptied before the first item a run appends to them. Never
// fails to its caller.
void TraducirFormulario(QWidget *form, const QString &section);

// The same run over rows given by the caller (the engine of
// TraducirFormulario; `root` may be any object).
void TraducirObjetos(QObject *root, const QString &section, std::span<const FilaTraduccion> rows);

// The rows of the main window's section "main", in order.
std::span<const FilaTraduccion> TablaMain();

} // namespace modIdioma

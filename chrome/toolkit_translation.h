#pragma once
// The toolkit's own texts (the buttons of questions, the standard colour and
// file dialogs...) in the running language: the toolkit's translation named
// by key "qtlang" of section "messages" of the language file ("es", "en"...)
// is loaded from the toolkit's translation folder and installed in the
// application, in place of the one installed before. A language without that
// translation leaves the toolkit's own English texts.
#include <QString>

namespace modIdioma {

// Installs the translation of the running language (IdiomaActual). Returns
// the language code now in force ("" when none is installed).
QString TraducirToolkit();

// The folder the toolkit's translations are read from.
QString CarpetaTraduccionesToolkit();

} // namespace modIdioma

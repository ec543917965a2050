#pragma once
// The words the user is told when a whole-file write fails: a refused
// target (a device, a FIFO, a folder, a link that leads nowhere) in the
// interface language, any other failure in the system's own words.
#include "platform/whole_file.h"

#include <QString>

namespace rf {

// Key "noregular" of section "messages" of the current language file, or of
// "English.ini" when the current file leaves it empty; an English text of
// our own when neither has it. Looked up without touching
// modIdioma::SeccionActual, and on the window's thread only (the language
// lookups are not shared between threads: elsewhere the English text).
QString NotRegularFileText();
// Key "nolink", looked up as NotRegularFileText looks up its own: the target
// is a link that leads nowhere.
QString DanglingLinkText();
// Why the target `path` refused by CheckWriteTarget is refused: a link that
// leads nowhere (DanglingLinkText) or anything else (NotRegularFileText).
QString RefusedTargetText(const QString &path);

// The text for `error`: NotRegularFileText() for a refused target, the
// system's text for a failure of the system, empty when nothing failed.
QString WriteFailureText(const WriteError &error);

// WriteWholeFile with its failure, if any, in the words of WriteFailureText
// in *error.
bool WriteWholeFileTold(const QString &path, const QByteArray &bytes, QString *error);

} // namespace rf

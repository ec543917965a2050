#pragma once
// The older text form of documents ("Ramifloxia2"), read only: Windows-1252
// text, one value a line, lines ending in CR or CR LF; the settings, the
// links, then one block of 16 lines a box.
#include "model/document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace rf {

// Lines of 8-bit text: a line ends at a carriage return, and a line feed
// right after it belongs to that line end. A last line without an end
// counts; nothing after the last line end makes no further line.
QStringList TextLines(const QByteArray &bytes);

// A value line as a number: blanks around it allowed, the empty line is 0,
// "True"/"False" are -1/0, a decimal comma is accepted. Nothing for any
// other text.
std::optional<double> TextValue(const QString &line);

// Reads a whole text document (header line included) into `target`, which
// starts as a copy of the open diagram: settings of the text form replace
// theirs, the others stay; boxes 1 and above are rebuilt from the blocks
// (each new box a copy of box 0). False with the reason in *error for a
// missing line, a value that is not a number where one is needed, or a box
// index that skips ahead of the boxes already read.
bool LeerTextoEsquema(const QByteArray &bytes, Document &target, QString *error = nullptr);

}  // namespace rf

#pragma once
// The toolkit's file windows as the program shows them: the type of each
// entry named in the toolkit's language, which follows the program's, the
// columns of the detail view and the places as wide as their texts, and
// every line of the "Files of type" box shown whole.
#include <QString>

class QFileDialog;
class QFileInfo;

namespace rf {

// The type column's text: "Folder" for a folder, "<EXT> File" for a file
// with an extension, in the toolkit's translation of those words; the
// toolkit's own name otherwise.
QString FileTypeName(const QFileInfo &info);

// Gives a file window those type names, columns that grow to their texts,
// a list of places as wide as their names, and a "Files of type" box whose
// lines all show whole: when one with its patterns is wider than the box,
// the types are shown by their names alone as the window shows (a window
// the desktop draws itself keeps its own).
void PrepararVentanaArchivos(QFileDialog *dialog);

} // namespace rf

#pragma once
// The exports the main window serves by itself: JPEG, GIF, web page and
// word-processor document, with their option windows ("jp", "fGif", "ht")
// and the save window's writers for Tipo 1, 3 and 5.
#include "windows/save_dialog.h"

class Form1;

namespace rf {

// Registers the option windows "jp", "fGif" and "ht".
void InstallExportWindows(Form1 &form);

// Save-window writers: Tipo 1 shows `ht` for the path, Tipo 3 shows `fGif`
// and then exports (unless cancelled), Tipo 5 shows `jp` for the path.
SaveWriter HtmlWriter(Form1 &form);
SaveWriter GifWriter(Form1 &form);
SaveWriter JpegWriter(Form1 &form);

// Opens a file the program has just written with the desktop's handler;
// when nothing opens it, a message says where the file was written
// ("nofileopen").
void AbrirArchivoEscrito(Form1 &form, const QString &path);

} // namespace rf

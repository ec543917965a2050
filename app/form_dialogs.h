#pragma once
// The document windows of the main window: the save window "sv", the open
// window "op", the picture selector "ms", the About box "ab", and the
// entries of the File/Export table. They ask the window through
// rf::DocumentWindowsHost (app/document_windows_host.h).

namespace rf {

class DocumentWindowsHost;

// Registers "sv", "op", "ms" and "ab" (and the export option windows) with
// the named windows; called when a main window is made.
void InstallDocumentWindows();

// An export item of the File/Export table ("mBMP"): the save window with
// the entry's caption and Tipo, or the clipboard in the entry's mode.
void Exportar(DocumentWindowsHost &host, const char *item);

} // namespace rf

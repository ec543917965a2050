#pragma once
// The help of the program: the help window of the dialogs (Form1.Ayuda), the
// help pages that ship beside the program, shown in the program's own help
// window (F1, "?" of the Help menu), and the language chooser `lG`. They
// ask the main window through rf::HelpHost (app/help_host.h).
#include <QString>


namespace rf {

class Document;
class HelpHost;

// Registers the language chooser "lG" with the named windows; called when a
// main window is made.
void InstallHelpWindows();

// The help window of the dialogs: the texts `Tema` (and `Tema` + "a" when
// `SegundaLinea`) of section "help", modal over the dialog that asked.
void AyudaDialogo(const Document &doc, HelpHost &host, const QString &Tema, bool SegundaLinea);

// The help page of the running language: the file that key "file" of
// section "help" of the language file names, in the folder "help" of the
// program folder ("Ramifloxia.html" when no language file names one).
QString ArchivoAyuda();

// Shows that page in the program's help window (offline, following the
// page's own links; web addresses go to the desktop). When the page is
// missing or cannot be read, says so (message "nohelp", title "c6") and
// returns false.
bool AbrirAyudaPrograma(HelpHost &host);

} // namespace rf

#pragma once
// modIdioma: the interface language. Language files are INI files in the
// folder "Idiomas" of the program folder, 8-bit Windows-1252 text; every
// keyed lookup falls back to "English.ini" for a key the current file leaves
// empty. Keyed lookups read through cini (the INI rules: names without regard
// to case, values trimmed, enclosing quotes removed, values whole). Both the
// keyed lookups and the line-oriented reader below take the files from the
// one INI reader (platform/ini_file.h), which decodes them (Windows-1252, or
// UTF-8 after a byte-order mark) and keeps each parsed file only while it
// stays the same on disk, so every lookup sees the file as it is now.
#include <QString>
#include <QStringView>

#include <memory>
#include <span>

namespace modIdioma {

// --- Language state (empty at start, alive for the whole run) -------------

// File name of the current language file inside the language folder, with its
// extension ("español.ini").
extern QString IdiomaActual;
// Section read by LeerTexto. Shared state: a caller sets it right before the
// lookup (LeerMensaje sets "messages", the window translation the window's
// name, the help "help").
extern QString SeccionActual;

// The language folder ("<program folder>/Idiomas", no trailing separator),
// the current file (that folder, "/", IdiomaActual) and the fallback file.
// Each name is found without regard to letter case.
QString CarpetaIdiomas();
QString ArchivoActual();
QString ArchivoIngles();

// While one lives (in this thread), the names of the language files are
// found once for each language and kept: a window's translation looks up
// hundreds of texts. The files' contents are still read as they are now.
class NombresFijos
{
public:
    NombresFijos();
    ~NombresFijos();
    NombresFijos(const NombresFijos &) = delete;
    NombresFijos &operator=(const NombresFijos &) = delete;
};

// True when the current language file is there. With IdiomaActual empty the
// path names the language folder itself, which counts as present when it
// holds at least one file (the translation then takes every text from
// "English.ini").
bool ArchivoActualExiste();

// --- Keyed lookups ---------------------------------------------------------

// Value of `key` in section SeccionActual of the current file; when that is
// empty, of "English.ini"; escapes expanded. Never fails: the empty text when
// nothing is found. A number is looked up as its decimal text.
QString LeerTexto(const QString &key);
QString LeerTexto(int key);
// The same in the section given, leaving SeccionActual as it is.
QString LeerTextoEn(const QString &section, const QString &key);

// The language files as they are when one is made, for a pass that looks
// up many texts at once (a window's translation): Leer(key) answers as
// LeerTexto(key) does (section SeccionActual at the call, the fallback to
// "English.ini", escapes expanded) while the files stay as they were, and
// does not look at the files again for each text.
class TextosFijos
{
public:
    TextosFijos();
    ~TextosFijos();
    TextosFijos(const TextosFijos &) = delete;
    TextosFijos &operator=(const TextosFijos &) = delete;
    QString Leer(const QString &key) const;

private:
    struct Archivos;
    std::unique_ptr<Archivos> m_archivos;
};

// SeccionActual := "messages", then LeerTexto(key).
QString LeerMensaje(const QString &key);
QString LeerMensaje(int key);

// --- Line-oriented section reader (no INI rules, no fallback) --------------
// The lines of the file as the INI reader splits and decodes them, read with
// these stricter rules of their own.

// Value of the n-th key line (from 0) of section `section` of file `path`:
// the rest of the line after its first "=", spaces trimmed, whole. The
// section header must read exactly "[" + section + "]".
QString GetKeyValue(const QString &path, const QString &section, int n);
// Whether a line of the file reads exactly "[" + section + "]".
bool SectionExists(const QString &path, const QString &section);
// Number of key lines of the section (0 when it is absent or empty).
int NumKeys(const QString &path, const QString &section);
// A section header line: not empty, first character "[", last "]".
bool IsSection(QStringView line);
// A key line: it contains "=".
bool IsKeyLine(QStringView line);

// --- Start-up --------------------------------------------------------------

// IdiomaActual := value of key "Language" of section "Main" of the settings
// file, as NombreIdioma gives it. Translating the main window is up to the
// caller.
void CargarIdioma();

// The language file a value of the setting names. The chooser writes the
// name in Windows-1252, as the settings file is read; a name written in
// UTF-8 ("español.ini" as an editor on this system saves it) names the same
// file and comes back in that spelling, unless a file is named by the value
// exactly as read. Any other value comes back as it is.
QString NombreIdioma(const QString &leido);

// --- Helpers on text already read (used by the functions above) ------------

// "///" -> LF, "//" -> CR LF, "~" -> space, "/tab/" -> TAB, in that order,
// each replacing every occurrence from left to right.
QString ExpandirEscapes(QString value);

// The line-oriented reader on text already decoded. Lines end at CR LF, CR
// or LF.
QString GetKeyValueTexto(QStringView text, QStringView section, int n);
bool SectionExistsTexto(QStringView text, QStringView section);
int NumKeysTexto(QStringView text, QStringView section);

} // namespace modIdioma

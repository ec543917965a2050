#pragma once
// Bitmap export helpers: the Windows BMP writer used for the page picture and
// the preview cache, the File menu's export entries as data, and four small
// text routines the main window offers by name (`ObtenerRuta`, `ObtenerPal`,
// `SD`, `CabeTexto`).
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <span>

#include "model/document.h"

namespace rf {

// The picture as a bottom-up 24-bit Windows BMP (BITMAPFILEHEADER +
// BITMAPINFOHEADER, rows padded to four bytes, 96 dpi). A null picture gives
// an empty array.
QByteArray EncodeBmp(const QImage &image);

// Writes EncodeBmp(image) as the whole content of `path` (in bands of rows,
// never the whole file in memory at once), through a
// temporary file renamed over the target when complete: a failed write
// leaves an older file of that name as it was. False with the reason in
// *error on failure.
bool WriteBmpFile(const QString &path, const QImage &image, QString *error = nullptr);

// ---- File menu: save and export entries ------------------------------------

// What an entry does when clicked.
enum class ExportAction {
    SaveDialog,        // set the save dialog's caption and Tipo, show it modally
    SaveDialogModeless,// show the save dialog first (not modal), then set caption and Tipo
    Submenu,           // holds the entries that name it as their parent
    Clipboard,         // GuardarBitmap(clipboardMode, cCont, 0, False)
    WordExport,        // ExportarWord(False, "")
};

struct ExportMenuEntry
{
    const char *name;        // objectName of the item ("mGuardar")
    const char *parent;      // objectName of the menu holding it ("mArchivo", "mExportar")
    const char *caption;     // design-time caption (UTF-8), translated by the language file
    int icon;                // cell of the menu icon strip; -1 none
    const char *shortcut;    // "Ctrl+G" or nullptr
    ExportAction action;
    const char *captionKey;  // language message for the save dialog's caption, or nullptr
    int tipo;                // the save dialog's Tipo, -1 when not a save dialog entry
    const char *clipboardMode; // "clipboard_bmp" / "clipboard_wmf" for Clipboard entries
    bool enabled;            // enabled at design time
    bool separatorBefore;    // a separator line stands before the entry
};

// The entries in menu order: mGuardar, mExportar and its items mHTML, mBMP,
// mCLP, mCLPWMF, mGIF, mJPG, then (after a separator) mExportarWord.
std::span<const ExportMenuEntry> ExportMenuTable();

// ---- small text routines ---------------------------------------------------

// The folder part of a path up to and including its last separator ("\" or
// "/"); "" when it holds none.
QString ObtenerRuta(const QString &Ruta);

// From the first space at or after the 1-based position `Indice` up to, not
// including, the next space (the leading space included); "x" when there is
// no such pair of spaces.
QString ObtenerPal(const QString &texto, int Indice);

// Every two spaces become one, in a single left-to-right pass (three spaces
// give two).
QString SD(const QString &texto);

// Takes the control's font (bold, italic, underline, name, size) into
// `windowFont`, which stays changed, and tells whether the caption's width in
// that font (twips, 15 a pixel; the widest line when it has several) is not
// greater than `widthTwips`.
bool CabeTexto(QFont &windowFont, const QString &fontName, float fontSize, bool bold, bool italic,
               bool underline, const QString &caption, float widthTwips);
// The same for a box of the document.
bool CabeTexto(QFont &windowFont, const BoxData &obj);

}  // namespace rf

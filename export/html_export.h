#pragma once
// The web page export: the diagram as one HTML file. The body is either one
// absolutely positioned block per box (layers, with the pictures of the
// boxes whose tag asks for one written beside the page) or one GIF picture
// of the whole page made by the GIF export. The page is built in memory and
// written whole; every text that comes from the document is escaped.
//
// Also here the small colour and number routines of the page: HexColor,
// ZPad and HTMLFontSize.
#include "model/document.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace rf {

// `Val` preceded by as many "0" as `Digits` exceeds its length; a longer
// `Val` comes back unchanged (callers never pass one).
QString ZPad(const QString &Val, int Digits);
// Six upper-case hexadecimal digits, red, green, blue; blue = colour \ 65536,
// green = (colour Mod 65536) \ 256, red = colour Mod 256, a negative part
// giving 0 (so a system colour gives "000000").
QString HexColor(qint32 LngColor);
// HTML font size 1..7 for a point size.
int HTMLFontSize(double WinSize);

// Text made safe for an HTML text or a double-quoted attribute: & < > " '
// escaped; with `lineBreaks` every CR LF, CR or LF becomes "<br>".
QString HtmlEscape(const QString &text, bool lineBreaks = false);

// The longest file name most file systems take, in bytes.
inline constexpr qsizetype kMaxPictureNameBytes = 255;

// A box's picture name kept as it is beside the page: no folder, no leading
// dot, no control character, at most 255 bytes of UTF-8, written to the disk
// as it stands (no lone surrogate), and a picture extension
// (IsPictureExtension) after a stem.
bool IsSafePictureName(const QString &name);
// "png", "jpg", "gif"... (any letter case).
bool IsPictureExtension(const QString &extension);
// Whether the file's first bytes are those of a picture.
bool HoldsPicture(const QString &path);

// One file the page export writes besides the page.
struct HtmlSideFile {
    QString name;      // file name inside the page's folder
    QByteArray bytes;  // content
};

// The page and its picture files, built without writing anything.
struct HtmlPage {
    QByteArray html;                // the page, UTF-8, lines ending CR LF
    QList<HtmlSideFile> pictures;   // layers: the box pictures to write
    QString gifName;                // GIF body: the picture's file name ("" for layers)
};

// Builds the page for `Ruta` from the document's boxes and its web-page
// variables (HTitulo, HTamano, HTituloColor, HFondoColor, HFormatH). A box's
// `PictureName` is kept when IsSafePictureName says so; otherwise the
// picture takes the page's name, "-" and a number, with the picture's
// extension ("plan-1.png"). Where two different pictures, or a picture and
// the page itself, would take one name, a suffix "_2", "_3"... is added.
HtmlPage BuildHtmlPage(const Document &doc, const QString &Ruta);

// `GuardarHTML(Ruta)`: builds the page, writes the box pictures (layers)
// or has `guardarGif` write the GIF picture (GIF body; its failure is told
// by the GIF export, the page is still written), then writes the page, each
// file whole. Before anything is written: a file beside the page that
// would be replaced and does not hold a picture, and any symbolic link in
// the place of one (named with where it leads, whatever it leads to), is
// replaced only when `confirmReplace`, asked once with all their names, says
// yes (without it, never); otherwise nothing is written and *cancelled is
// set. A link is never written through: on a yes the link itself gives way
// to a regular file of the page's. False with
// the file's path and the reason in *error when a file could not be
// written (a target that is no regular file is found before any write).
bool GuardarHTML(const Document &doc, const QString &Ruta,
                 const std::function<bool(const QString &gifPath)> &guardarGif, QString *error = nullptr,
                 const std::function<bool(const QStringList &names)> &confirmReplace = {},
                 bool *cancelled = nullptr);

}  // namespace rf

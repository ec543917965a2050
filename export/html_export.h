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

// A file name for a box picture inside the page's folder: the last part of
// `name` after any "/" or "\", with the characters a file name cannot hold
// replaced by "_"; "imagen" when nothing usable is left ("", ".", "..").
QString SafePictureName(const QString &name);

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
// variables (HTitulo, HTamano, HTituloColor, HFondoColor, HFormatH). Box
// picture names are made safe and unique: a suffix "_2", "_3"... is added
// only where two different pictures, or a picture and the page itself,
// would take one name.
HtmlPage BuildHtmlPage(const Document &doc, const QString &Ruta);

// `GuardarHTML(Ruta)`: builds the page, writes the box pictures (layers)
// or has `guardarGif` write the GIF picture (GIF body; its failure is told
// by the GIF export, the page is still written), then writes the page, each
// file whole. False with the reason in *error when the page or a picture
// could not be written.
bool GuardarHTML(const Document &doc, const QString &Ruta,
                 const std::function<bool(const QString &gifPath)> &guardarGif, QString *error = nullptr);

}  // namespace rf

#pragma once
// The box record: one box as the named values of a PropertyBag, the unit in
// which boxes travel (documents, undo snapshots, backup copy, clipboard,
// box deletion, symmetric copy).
//
// Keys, in write order, with their types:
//   "autosize" bool, "align" 16-bit, "backcolor" 32-bit, "forecolor" 32-bit,
//   "height" "width" "top" "left" single (twips), "fontname" text,
//   "backstyle" 16-bit, "caption" text, "visible" bool, "enabled" bool,
//   "fontsize" 16-bit, "bold" "italic" "underline" "strikethru" bool,
//   "tag" text (the window Tag), "ttt" text (tool tip), "margin" single,
//   "trans" bool, "shape" 16-bit, "linktype" 16-bit, "hyperlink" text,
//   ["borderstyle" 16-bit, only with Selection], "usepicture" bool,
//   ["picture" bytes, "picturename" text, only when the box uses a picture],
//   "properties" bytes (the box's extra values, see PropertiesBlob).
// The record carries neither the box's index nor its links, LineColor,
// Shadow, ShadowPosition, Remarked or its own "tag" property.
#include "model/document.h"
#include "docfile/property_bag.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace rf {

// `CopyProp`: the record of a box; `selection` adds "borderstyle".
QByteArray CopyProp(const BoxData &box, bool selection);
// The record as its container (CopyProp gives its Contents); its picture
// value shares the box's bytes.
PropertyBag BoxRecordBag(const BoxData &box, bool selection);
// The same for box `index` of the document; an empty array when no such box.
QByteArray CopyProp(const Document &doc, int index, bool selection);
// CopyProp(box, false) with `picture` in place of the box's picture bytes
// (when the box uses a picture), written straight instead of through a
// container: the undo store makes one for every box that changed. The same
// bytes as the container gives (it is checked once; should it ever differ,
// the container's way is taken).
QByteArray BoxRecordWithPicture(const BoxData &box, const QByteArray &picture);
// Whether BoxRecordWithPicture writes straight (it always should).
bool BoxRecordsWrittenStraight();

// Called after each member assignment of ApplyBoxProp (in order).
using BoxAssigned = std::function<void(BoxProp)>;

// `ApplyBoxProp` on a plain box: sets the members one at a time in the
// record's order. `selection` also applies "borderstyle"; `ppicture`
// applies the picture keys (otherwise UsePicture, PicArray and PictureName
// stay). A missing key applies its default (0, "", false; "margin" 60).
// A font that is not installed: the font message is shown (critical, OK,
// titled "Fuente no encontrada") and the box keeps its font name.
// `versionActual` decides where PictureName comes from (see
// PictureNameFromRecord). On a failing step (bytes that are no record, a
// value that does not convert, a width or height below zero, "usepicture"
// true without picture bytes, "properties" missing or no container) it
// stops there, returns false with the reason in *error, and the box keeps
// what was applied before.
// With `skipped` given it applies what can be read instead: a damaged record
// gives the values read before its damage (the keys it lost keep the box's
// values), a value that does not convert (or a size below zero) is passed
// over, and each key not applied so is added to *skipped; false then only
// for bytes that are no record at all (nothing is applied).
bool ApplyBoxProp(BoxData &box, const QVariant &ppb, bool selection, bool ppicture,
                  const QStringList &versionActual, QString *error = nullptr,
                  const BoxAssigned &assigned = {}, QStringList *skipped = nullptr);
// The same on box `index` of the document, judged by doc.VersionActual;
// observers are told of each assignment as it happens. False when there is
// no such box.
bool ApplyBoxProp(Document &doc, int index, const QVariant &ppb, bool selection, bool ppicture,
                  QString *error = nullptr, QStringList *skipped = nullptr);

// True when a screen font's family name equals `sFontName` ignoring case,
// or when an installed family has the same metrics and is drawn in its
// place (Liberation Sans for Arial). The family list is read at first use.
bool FontExists(const QString &sFontName);

// The text of the font message for a font that is not installed.
QString FontNotFoundMessage(const QString &fontName);
inline QString FontNotFoundTitle() { return QStringLiteral("Fuente no encontrada"); }

// While one of these lives, a missing font is reported once per font name
// (or never, when `silent`) instead of once for every box that names it: a
// document of many boxes in a font this machine lacks would otherwise stop
// its load with one message per box, and every undo step would repeat them.
class FontReportScope
{
public:
    explicit FontReportScope(bool silent = false);
    ~FontReportScope();
    FontReportScope(const FontReportScope &) = delete;
    FontReportScope &operator=(const FontReportScope &) = delete;
};
// Whether a missing font is to be reported now (and counts it as reported).
bool ShouldReportFont(const QString &fontName);

// The part of `Ruta` after its last "@" (the whole text without one).
QString ObtenerNombreFicheroHash(const QString &Ruta);

// The picture-name rule: with a non-empty `tag` and a version whose first
// part is below 5 or whose third part is below 129 (leading numbers; a
// missing part counts as 0), the name is taken from the tag (older files
// kept the flattened picture path there); otherwise it is `picturename`.
QString PictureNameFromRecord(const QString &tag, const QString &picturename,
                              const QStringList &versionActual);

// `Properties` get: a container holding "count" (32-bit) and, for i = 1 to
// count, "key"i (text) and "c"i (the value with its own type). A value the
// container cannot hold is stored as the empty value.
QByteArray PropertiesBlob(const BoxData &box);
// `Properties` let: discards the box's extra values, then reads them from
// the blob. Fails (false, reason in *error) on a value that is no container,
// or a key given twice; the values added before the failure stay.
bool SetPropertiesBlob(BoxData &box, const QVariant &blob, QString *error = nullptr);

}  // namespace rf

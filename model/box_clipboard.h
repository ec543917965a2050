#pragma once
// Copying boxes to the clipboard and pasting them back as new boxes, under
// the private clipboard format "!qzm_object" (`Copiar`, `Pegar`), and the
// module that puts one typed value on the clipboard under a private format
// name and reads it back (`modClipBoard`).
//
// The clipboard block: u16 type code (the value's OLE Automation VARTYPE),
// s32 length, then `length` data bytes, all little-endian. A copy of boxes
// is one byte-array block (type 8209) holding a named-value container with
// "count" (16-bit) and "box0".."box<count-1>" (one box record each, made
// without selection state). Links and document settings do not travel.
//
// The block joins the formats already on the clipboard: they are copied
// into the new clipboard contents beside it.
//
// Box records and the container are the document-file layer's; they come in
// through BoxRecordIo so that this module stays below that layer.
#include "model/document.h"
#include "model/editing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace rf {

// An error raised by modClipBoard: number -2147221504 (&H80040000), the
// source "modClipBoard::<procedure>()" and the description "<source> - <reason>".
struct ClipboardError {
    qint32 Number = 0;
    QString Source;
    QString Description;
    bool IsSet() const { return Number != 0; }
};

namespace modClipBoard {

inline constexpr qint32 kErrorNumber = -2147221504;

// Type codes of a block.
enum TypeCode : quint16 {
    kInteger = 2,     // 16-bit integer
    kLong = 3,        // 32-bit integer
    kSingle = 4,
    kDouble = 5,
    kCurrency = 6,    // 64-bit integer = value x 10 000
    kDate = 7,        // days since 30 December 1899 (binary64)
    kString = 8,      // UTF-16LE code units
    kBoolean = 11,    // 0x0000 false, 0xFFFF true
    kByte = 17,
    kArray = 0x2000,  // array without element type: its bytes
    kByteArray = 0x2011,
};

// The block for a value: QByteArray (8209), QString (8), bool (11), uchar
// (17), short (2), int (3), float (4), double (5), QDateTime or QDate (7).
// Any other type: nothing, with the "Unsupported Data Type" error.
std::optional<QByteArray> EncodeBlock(const QVariant &value, ClipboardError *error = nullptr);

enum class BlockStatus {
    Ok,
    NotOurFormat,  // shorter than its header, or its length fields do not fit
    Unsupported,   // a type code outside the table (the error is raised)
};

// Reads a block. Text, byte arrays and typeless arrays come back as a byte
// array of exactly `length` bytes, and *count is the length; other kinds
// come back as their value (currency as a double, a date as QDateTime) and
// *count is the kind's size. A block is accepted only when 6 + length bytes
// are there and a fixed-size kind's length covers its size.
BlockStatus DecodeBlock(const QByteArray &block, QVariant *value, qint32 *count);

// The 32-bit identifier of "!" + name, registered on first use and cached
// for the run; names differing only in letter case share one identifier.
qint32 ClipboardFormatId(const QString &name);
// The clipboard (MIME) format used for "!" + name: the spelling under which
// it was first registered.
QString ClipboardFormatName(const QString &name);

// `SetClipboardData`: puts the value's block on the clipboard under
// "!" + name, keeping every other format already there. False with the
// error filled when the kind is not supported or there is no clipboard.
bool SetClipboardData(const QString &name, const QVariant &value, ClipboardError *error = nullptr);

// `GetClipboardData`: the number of data bytes read (see DecodeBlock) and
// the value in *value; 0, with *value unchanged, when the format is absent,
// there is no clipboard, or the block is not ours. A type code outside the
// table also gives 0 and fills *error.
qint32 GetClipboardData(const QString &name, QVariant *value, ClipboardError *error = nullptr);

}  // namespace modClipBoard

// One named value of a container.
struct NamedValue {
    QString name;
    QVariant value;
};

// Box records and the named-value container, from the document-file layer:
// CopyProp/ApplyBoxProp and PropertyBag in the program.
class BoxRecordIo {
public:
    virtual ~BoxRecordIo();
    // `CopyProp(box, Selection False)`: the record of box `index`.
    virtual QByteArray CopyProp(const Document &doc, int index) = 0;
    // `ApplyBoxProp(box, record, Selection False, Ppicture True)`; false when
    // the record could not be applied in full.
    virtual bool ApplyBoxProp(Document &doc, int index, const QByteArray &record) = 0;
    // The container's bytes for these values, in order.
    virtual QByteArray WriteContainer(const QList<NamedValue> &values) = 0;
    // The values of a container; nothing when the bytes are no container.
    virtual std::optional<QList<NamedValue>> ReadContainer(const QByteArray &bytes) = 0;
};

// The format name of a copy of boxes.
inline constexpr const char *kBoxFormat = "qzm_object";

// The container bytes of a copy of the selected boxes, in index order.
QByteArray BuildBoxCopy(const Document &doc, BoxRecordIo &io);

// The records of a copy of boxes. Nothing when the bytes are no container,
// "count" is missing, not a 16-bit number or negative, or one of "box0" to
// "box<count-1>" is missing or not a byte array: then it is not a copy of
// boxes at all.
std::optional<QList<QByteArray>> ReadBoxCopy(const QByteArray &container, BoxRecordIo &io);

// `Copiar`: the selected boxes to the clipboard (a copy with "count" 0 when
// none is selected). False with the error when the clipboard refused.
bool Copiar(const Document &doc, BoxRecordIo &io, ClipboardError *error = nullptr);

// `Pegar`: the boxes of the private format become new boxes at the next
// indices, each 240 twips right of and below where it was copied, and they
// alone are selected; then one redraw (NumOpt 0). A record that cannot be
// applied leaves its box as created (a copy of box 0 beside the current
// box), still moved and selected. Nothing on the clipboard, or a block that
// is not a copy of boxes: nothing changes, no redraw, and nullopt. Otherwise
// the indices of the new boxes (maybe none).
std::optional<QList<int>> Pegar(Document &doc, EditingHost &host, BoxRecordIo &io,
                                ClipboardError *error = nullptr);

}  // namespace rf

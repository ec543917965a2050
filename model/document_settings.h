#pragma once
// The words of the document settings' table (document_settings.def).
//
// The table names every document setting once, with what each part of the
// program needs of it. Each line is
//
//   RF_SETTING(type, name, reset, file, text, byname)
//
//   type    the member's type in DocumentSettings. A window just made holds
//           the type's empty value (false, 0, empty text, an empty
//           NumeroVariable).
//   name    the member of DocumentSettings and the name of the main window's
//           property that reads and writes it (by name, for plug-ins).
//   reset   the value Document::ResetDefault gives it, or `Keep` for a
//           setting that a new diagram leaves as it was.
//   file    where a document file stores it: File(key, ifMissing) with the
//           key in the file and the value a file without the key gives, or
//           `NotStored`. `ifMissing` may be a function of the value held
//           (the setting's value when the file lacks the key). A third
//           argument of File names the key under which the bytes of the
//           picture a path names are stored right after the path.
//   text    where the older text form holds it (read only): TextAt(line),
//           TextWord(line, word) for a flag that is true when the line is
//           that word, TextAfterLinks(line) for a line after the links
//           (counted as in a file without links), TextArrows(key, ifMissing)
//           for a value of the arrows line, or TextNone.
//   byname  ByName: the main window's accessors are made from the table;
//           ByNameOwn: the main window writes its accessors itself (a
//           conversion of its own); NotByName: no property.
//
// The lines of stored settings come in the order a document file stores
// them: the writer follows the table. The main window's Q_PROPERTY lines
// are written out (moc reads no macro there); a test holds them to the table.
//
// Adding a document setting: one line in document_settings.def and, when it
// is by name, its Q_PROPERTY line in the main window.
#include <QVariant>

namespace rf {

class NumeroVariable;

namespace docset {

// `reset`: a new diagram leaves the setting as it was.
struct KeepT {};
inline constexpr KeepT Keep{};

// `file`: the setting is no part of a document file.
struct NotStoredT {};
inline constexpr NotStoredT NotStored{};

template <typename D>
struct FileSpec {
    const char *key;
    D ifMissing;
    const char *pictureKey;  // null, or the key of the picture's bytes
};
template <typename D>
FileSpec<D> File(const char *key, D ifMissing, const char *pictureKey = nullptr)
{
    return {key, ifMissing, pictureKey};
}

// `text`: the place of the setting in the older text form.
struct TextSpec {
    enum Kind { None, Line, Word, AfterLinks, Arrows };
    Kind kind = None;
    int line = 0;
    const char *word = nullptr;  // Word: the text meaning true; Arrows: the key
    double ifMissing = 0;        // Arrows: the value without the key
};
inline constexpr TextSpec TextNone{};
constexpr TextSpec TextAt(int line) { return {TextSpec::Line, line, nullptr, 0}; }
constexpr TextSpec TextWord(int line, const char *word) { return {TextSpec::Word, line, word, 0}; }
constexpr TextSpec TextAfterLinks(int line) { return {TextSpec::AfterLinks, line, nullptr, 0}; }
// The arrows line (line 23): "$" followed by key=value properties.
inline constexpr int kTextArrowsLine = 23;
constexpr TextSpec TextArrows(const char *key, double ifMissing)
{
    return {TextSpec::Arrows, kTextArrowsLine, key, ifMissing};
}

// `byname`.
enum class ByNameKind { ByName, ByNameOwn, NotByName };
inline constexpr ByNameKind ByName = ByNameKind::ByName;
inline constexpr ByNameKind ByNameOwn = ByNameKind::ByNameOwn;
inline constexpr ByNameKind NotByName = ByNameKind::NotByName;

// The value a document file without "transimage" gives: the program setting
// "imgtransparent" of section "misc" ("1" / "0"), else the value held.
bool ImageTransparentDefault(bool held);

// How the setting reads and writes by name: a NumeroVariable as a QVariant
// (invalid while empty), every other type as itself.
template <typename T> struct ByNameTypeOf { using type = T; };
template <> struct ByNameTypeOf<NumeroVariable> { using type = QVariant; };
template <typename T> using ByNameType = typename ByNameTypeOf<T>::type;

}  // namespace docset
}  // namespace rf

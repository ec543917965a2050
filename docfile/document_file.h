#pragma once
// The document file ("*.qzm"): the whole diagram (document settings, page
// size, links and one box record per box) with a magic text, the program's
// version and an optional JPEG thumbnail, held in one PropertyBag.
//
// Byte layout:
//   "ramifloxia-binary" CR LF      the first line, read as 8-bit text
//   u32 little-endian length N     the frame
//   N bytes                        the container's Contents; its first
//                                  entry is "ramifloxia"
// Bytes after the container are ignored.
//
// Every document the program writes goes to a temporary file that is
// renamed over the target when complete, so a failed write leaves an older
// file whole. Every load is read into a copy of the diagram first; it
// replaces the open diagram only when a diagram could be read.
//
// One header, one source a job: document_file.cpp (whole files),
// document_frame.cpp (the magic line and the frame), document_save.cpp
// (writing), document_read.cpp (a container into a diagram),
// document_open.cpp (a file into a copy of the diagram), document_commit.cpp
// (a loaded diagram in place and shown), document_messages.cpp.
#include "model/codes.h"
#include "model/document.h"
#include "docfile/property_bag.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace rf {

inline const char kDiagramMagic[] = "ramifloxia-binary";

// "5:0:238": the program's version parts joined by ":".
QString ProgramVersionText();

// ---- whole files -------------------------------------------------------

// Largest file ReadFile reads (documents, pictures): larger ones are
// refused before anything is read.
inline constexpr qint64 kMaxWholeFileBytes = 256LL * 1024 * 1024;
// Largest background picture copied into a document.
inline constexpr qint64 kMaxBackgroundBytes = 64LL * 1024 * 1024;

// `ReadFile`: every byte of the file; empty for an empty, missing or
// unreadable file, for anything but a regular file (devices, pipes) and for
// a file larger than kMaxWholeFileBytes (the reason in *error).
QByteArray ReadFile(const QString &FileName, QString *error = nullptr);
// `SaveFile`: makes `byteArray` the whole content of the file (doubled
// backslashes in the name count as one), written whole or not at all.
bool SaveFile(const QString &FileName, const QByteArray &byteArray, QString *error = nullptr);
// The bytes before the first carriage return (all of them without one).
QByteArray FirstLine(const QByteArray &bytes);
// `IsBinary`: the name ends in "qzm" (case-sensitive) and the file's first
// line contains "ramifloxia-binary". False on any failure.
bool IsBinary(const QString &FileName);

// ---- writing -----------------------------------------------------------

// The thumbnail maker: JPEG bytes of the page at a quality, or an empty
// array when none could be made (the document is then saved without one).
using ThumbnailSource = std::function<QByteArray(int quality)>;

// The container of a document: every key in its order. `thumb` null writes
// "thumb" as the empty object. Settings that a flattening changed for its
// own time are stored as they were before it (ScopedFlattenSettings). False
// with the reason when a count does not fit its 16-bit key.
bool DiagramBag(const Document &doc, const QByteArray *thumb, PropertyBag *bag, QString *error = nullptr);
// The whole file for a container: magic line, frame, contents.
QByteArray FrameDiagram(const PropertyBag &bag);
// The whole file of a document (thumb as in DiagramBag); empty on failure.
QByteArray DiagramFileBytes(const Document &doc, const QByteArray *thumb, QString *error = nullptr);

// What a document file is written from, taken on the window's thread so that
// the file can be made on another one: a copy of the document holding the
// settings as stored (those from before a flattening), and the background
// picture's bytes as they are now. Pictures' bytes are shared, not copied.
struct DiagramSource
{
    Document doc;
    QByteArray background;  // empty: none stored
};
DiagramSource TakeDiagramSource(const Document &doc);
// The whole file made from a source, on any thread: the same bytes
// DiagramFileBytes(doc, thumb) gives for the document the source was taken
// from. It reads nothing but the source.
QByteArray DiagramFileBytes(const DiagramSource &source, const QByteArray *thumb, QString *error = nullptr);
// The same bytes handed to `out` piece by piece, pictures and kept box
// records straight from their own memory (no whole file is made in
// memory). False with the reason, nothing handed to `out`, when the
// document cannot be made.
bool WriteDiagramFile(const DiagramSource &source, const QByteArray *thumb, ByteSink &out,
                      QString *error = nullptr);

// For files that keep their box records elsewhere (undo levels): the
// container of `source` without thumbnail and without the "box" entries
// (every entry before them, "boxcount" the last), one box record's bytes as
// a document holds it, and the whole file for a container's contents.
bool DiagramBagWithoutBoxes(const DiagramSource &source, PropertyBag *bag, QString *error = nullptr);
QByteArray BoxRecordBytes(const BoxData &box);
QByteArray FrameDiagramContents(const QByteArray &contents);

// `GuardarEsquema(FileName, SaveThumb)`: with SaveThumb the thumbnail
// quality is read from the settings (`advanced` `thqual`, 75 when missing)
// and `thumbnail` makes the picture first (a redraw that records an undo
// snapshot). Returns false with the reason in *error when the file cannot be
// written; the old file is then untouched. Shows no message.
bool GuardarEsquema(const Document &doc, const QString &FileName, bool SaveThumb,
                    const ThumbnailSource &thumbnail, QString *error = nullptr);

// ---- reading -----------------------------------------------------------

// Progress of a load while its boxes are read (the window's progress bar).
class LoadProgress
{
public:
    virtual ~LoadProgress();
    // Min 0, Max `max`, then visible.
    virtual void Mostrar(int max) const = 0;
    virtual void Posicion(int position) const = 0;
    virtual void Ocultar() const = 0;
};

// The container of a document file's bytes: the magic in the first line,
// the frame and exactly the container it announces. False with the reason
// when any of it is missing or damaged.
bool ReadDiagramContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *error = nullptr);
// What can be read of it: false (reason in *error) only without the magic
// line and the frame or when the content does not start as a container;
// otherwise the entries read before any damage, which *damage describes
// (empty for a sound file). A file shorter than its frame says gives what
// is there.
bool ReadReadableContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *damage,
                           QString *error = nullptr);

// `CargarRBF` on a copy of the diagram: reads the version, page size,
// settings, links and boxes of `bag` into `target` (which starts as a copy
// of the open diagram, so settings the file lacks keep their values and
// new boxes start as copies of box 0). Missing settings get their defaults.
// Whatever cannot be read is skipped and the rest is read: a value that does
// not convert leaves its setting as it was; the link and box loops run to
// their counts, but not past the last "bind" / "box" key held (a missing or
// damaged count: to that key); a record that is missing or is no record
// leaves its box a copy of box 0, a damaged record gives what it holds
// before the damage. Each skipped key is added to *skipped ("box3 (width,
// caption)" for values of a record, at most four and "..."; "box5-box9" for
// announced records that are not there). Links that name no box are dropped (and named). False,
// with the reason in *error, only when no box record could be read at all.
bool CargarRBF(const PropertyBag &bag, Document &target, QString *error = nullptr,
               const LoadProgress *progress = nullptr, QStringList *skipped = nullptr);
// The same, using the container up: each box record is taken out of it as
// it is read, so that a document's pictures are never held both in the
// container and in the boxes.
bool CargarRBF(PropertyBag &&bag, Document &target, QString *error = nullptr,
               const LoadProgress *progress = nullptr, QStringList *skipped = nullptr);

// Replaces the open diagram by a loaded one: settings, page size, boxes (each
// applied with LetUpdate off, then LetUpdate on and one UpdateCtl), links.
// A loaded picture whose bytes equal a picture the open diagram holds (the
// box of the same index first) takes that buffer, shared: a diagram read
// back (an undo level) holds its pictures once, and what the page keeps
// for a buffer serves on.
void CommitDiagram(Document &doc, const Document &loaded);

// What a load found.
enum class LoadResult {
    Loaded,
    CannotOpen,    // missing or unreadable file
    NotADiagram,   // first line neither the magic nor "Ramifloxia..."
    OtherVersion,  // a text header other than "Ramifloxia2"
    Damaged,       // truncated, damaged or inconsistent content
    TooLarge,      // the file or its page beyond the program's limits
};

// Reads the file at `Ruta` into a copy of `current` (binary or text form)
// without touching `current`. `form` tells which form was read. A binary
// document is read as far as it can be (ReadReadableContainer, CargarRBF):
// Loaded with what was skipped in *skipped (an empty item: the file was
// damaged and what followed the damage is lost), Damaged only when no box
// of it could be read.
enum class DiagramForm { Binary, Text };
LoadResult LeerEsquema(const QString &Ruta, const Document &current, Document *out, QString *detail = nullptr,
                       const LoadProgress *progress = nullptr, DiagramForm *form = nullptr,
                       QStringList *skipped = nullptr);
// The same for `bytes`, the file at `Ruta` read already (an undo level read
// through its folder as opened; `Ruta` names it, nothing is read there).
LoadResult LeerEsquemaBytes(const QString &Ruta, const QByteArray &bytes, const Document &current, Document *out,
                            QString *detail = nullptr, const LoadProgress *progress = nullptr,
                            DiagramForm *form = nullptr, QStringList *skipped = nullptr);

// What the loader needs of the main window (which implements it).
class LoadHost
{
public:
    virtual ~LoadHost();
    // The closing full redraw: RedibujarTodo(no surface, false, NumOpt, false).
    virtual void RedibujarTodo(int NumOpt) const = 0;
    // Moves the page to left 0 and the top of the page area.
    virtual void MoverPagina() const = 0;
    // The progress bar shown while boxes are read.
    virtual const LoadProgress &Progreso() const = 0;
    // Owner of the message boxes; null for none.
    virtual QWidget *MessageParent() const = 0;
    // Whether a page of `width` x `height` twips can be shown: the memory
    // for its picture can be had.
    virtual bool PageFits(double width, double height) const
    {
        Q_UNUSED(width);
        Q_UNUSED(height);
        return true;
    }
};

// The last steps of every load: `loaded` (let go of once committed) replaces
// the open diagram (CommitDiagram), `NombreActual` becomes `name`, then the
// redraw (NumOpt 99 when OptNum is 99, else 0) and the page moved to its
// top-left corner (in the other order for the text form).
void MostrarCargado(Document &doc, std::optional<Document> &loaded, const QString &name, int OptNum,
                    DiagramForm form, const LoadHost &hooks);

// `CargarEsquema(Ruta, OptNum)`: the one document loader. Tells the binary
// form from the text form, reads the file into a copy of the diagram and,
// when a diagram could be read, replaces the open diagram, sets
// `NombreActual` to Ruta, redraws (NumOpt 99 when OptNum is 99, else 0),
// moves the page to its top-left corner and, when parts of a damaged
// document were skipped, names them ("partialload"). A load that fails
// leaves the diagram as it was and tells the user why (messages 4 and
// "c6", 5 and "c7", 6 / path / 7 and "c6", "f1" for a file that cannot
// be opened, "f6" for a page whose picture cannot be had: "f8" for a
// diagram that is no document the user opened).
LoadResult CargarEsquema(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks);
// The same without changing `NombreActual` (undo snapshots are no document
// the user opened).
LoadResult CargarEsquemaSinNombre(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks);

// Shows the message a failed load gives (nothing for Loaded).
void AvisarCarga(LoadResult result, const QString &Ruta, QWidget *parent = nullptr);
// Shows the message of a command the memory does not suffice for, which
// left the diagram unchanged ("f8", titled "c6").
void AvisarSinMemoria(QWidget *parent = nullptr);
// The message of a document read in part: "partialload" with the path, the
// skipped keys one a line (at most 20, then the number of the others), and
// "partialrest" when what followed a damage is lost (an empty item).
QString CargaParcialTexto(const QString &Ruta, const QStringList &skipped);
// Shows it (exclamation, titled "c6").
void AvisarCargaParcial(const QString &Ruta, const QStringList &skipped, QWidget *parent = nullptr);
// Shows the message of a failed write ("f2": the diagram could not be saved,
// then the reason).
void AvisarGuardado(const QString &FileName, const QString &detail, QWidget *parent = nullptr);
// Shows the message of a failed GuardarBitmap: "f5" for the clipboard
// modes, "f4" and the reason for a BMP file.
void AvisarBitmap(const QString &FileName, const QString &detail, QWidget *parent = nullptr);

}  // namespace rf

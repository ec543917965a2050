// Reading a document file from disk into a copy of the diagram: the file
// checked, its form told (binary or text), the container read and an undo
// level's references put in place, the page held within the program's
// limits.
#include "docfile/document_file.h"
#include "docfile/document_file_parts.h"

#include "docfile/legacy_text.h"
#include "docfile/undo_pictures.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace rf {

namespace {

// The page a loaded diagram asks for, and the one its boxes make it grow
// to, within the program's limits.
bool PageWithinLimits(const Document &d, QString *detail)
{
    double w = d.ContWidth(), h = d.ContHeight();
    for (int i = 0; i <= d.UBound(); ++i) {
        const BoxData &b = d.Box(i);
        w = std::max(w, double(b.Left) + b.Width + 240);
        h = std::max(h, double(b.Top) + b.Height + 240);
    }
    if (PageSizeFits(w, h))
        return true;
    if (detail)
        *detail = QStringLiteral("The page is larger than the program can show.");
    return false;
}

// The bytes of the document file at `Ruta`; empty, with what a load finds
// in *result and why in *detail, when it is missing, beyond the limit,
// cannot be read or is empty.
QByteArray DocumentBytes(const QString &Ruta, LoadResult *result, QString *detail)
{
    if (Ruta.isEmpty() || !QFile::exists(Ruta)) {
        if (detail)
            *detail = QStringLiteral("The file does not exist.");
        *result = LoadResult::CannotOpen;
        return {};
    }
    if (QFileInfo(Ruta).size() > kMaxWholeFileBytes) {
        if (detail)
            *detail = QStringLiteral("The file is larger than %1 MB.").arg(kMaxWholeFileBytes / (1024 * 1024));
        *result = LoadResult::TooLarge;
        return {};
    }
    QString why;
    QByteArray bytes = ReadFile(Ruta, &why);
    if (!bytes.isEmpty())
        return bytes;
    *result = LoadResult::CannotOpen;
    // Refused without opening (a device, a pipe, a file beyond the limit).
    if (!why.isEmpty()) {
        if (detail)
            *detail = why;
        return {};
    }
    QFile probe(Ruta);
    if (!probe.open(QIODevice::ReadOnly)) {
        if (detail)
            *detail = probe.errorString();
        return {};
    }
    if (detail)
        *detail = QStringLiteral("The file is empty.");
    *result = LoadResult::NotADiagram;
    return {};
}

// The binary form: the container, an undo level's references put in place,
// the stored page size checked, then the diagram read from it into `out`.
LoadResult ReadBinary(const QString &Ruta, const QByteArray &bytes, Document &out, QString *detail,
                      const LoadProgress *progress, QStringList &sk)
{
    // The container's byte arrays stay in the file's bytes (which nothing
    // else holds), and each box record leaves them as it is read (CargarRBF
    // of the container used up): a document of pictures is held about once
    // while it is read, in the file's bytes or in its boxes.
    // An undo level's file is read only when it is the one its window kept.
    if (!CheckLevelFile(Ruta, bytes, detail))
        return LoadResult::Damaged;
    PropertyBag bag;
    QString damage;
    if (!ReadContainer(bytes, &bag, &damage, detail, bytes.isDetached()))
        return LoadResult::Damaged;
    // An undo level's file refers to its box records.
    if (!ResolveLevelRecords(Ruta, bag, detail))
        return LoadResult::Damaged;
    // The stored page size as it stands (the page itself never grows
    // beyond the limits, so it is looked at before it is applied).
    const double storedW = bag.ReadProperty(QStringLiteral("contwidth")).toDouble();
    const double storedH = bag.ReadProperty(QStringLiteral("contheight")).toDouble();
    if (!PageSizeFits(std::max(0.0, storedW), std::max(0.0, storedH))) {
        if (detail)
            *detail = QStringLiteral("The page is larger than the program can show.");
        return LoadResult::TooLarge;
    }
    if (!CargarRBF(std::move(bag), out, detail, progress, &sk))
        return LoadResult::Damaged;
    // An undo level's file refers to its pictures.
    if (!ResolveLevelPictures(Ruta, out, detail))
        return LoadResult::Damaged;
    // A container cut short by damage lost whatever followed it.
    if (!damage.isEmpty())
        sk.append(QString());
    return PageWithinLimits(out, detail) ? LoadResult::Loaded : LoadResult::TooLarge;
}

}  // namespace

LoadResult LeerEsquema(const QString &Ruta, const Document &current, Document *out, QString *detail,
                       const LoadProgress *progress, DiagramForm *form, QStringList *skipped)
{
    QStringList own;
    QStringList &sk = skipped ? *skipped : own;
    sk.clear();
    LoadResult refused = LoadResult::CannotOpen;
    const QByteArray bytes = DocumentBytes(Ruta, &refused, detail);
    if (bytes.isEmpty())
        return refused;
    const QByteArray first = FirstLine(bytes);
    *out = current;
    if (first.contains(kDiagramMagic)) {
        if (form)
            *form = DiagramForm::Binary;
        return ReadBinary(Ruta, bytes, *out, detail, progress, sk);
    }
    if (!first.startsWith("Ramifloxia")) {
        if (detail)
            *detail = QStringLiteral("The first line is not a document header.");
        return LoadResult::NotADiagram;
    }
    if (!first.startsWith("Ramifloxia2")) {
        if (detail)
            *detail = QStringLiteral("A text document of another version.");
        return LoadResult::OtherVersion;
    }
    if (form)
        *form = DiagramForm::Text;
    if (!LeerTextoEsquema(bytes, *out, detail))
        return LoadResult::Damaged;
    return PageWithinLimits(*out, detail) ? LoadResult::Loaded : LoadResult::TooLarge;
}

}  // namespace rf

// Reading a document file from disk into a copy of the diagram: the file
// checked, its form told (binary or text), the container read and an undo
// level's references put in place, the page held within the program's
// limits.
#include "docfile/document_file.h"
#include "docfile/document_file_parts.h"

#include "docfile/legacy_text.h"
#include "docfile/undo_pictures.h"
#include "model/interaction.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rf {

namespace {

// Whether box `b` lies past a page of `width` x `height` twips.
bool PastPage(const BoxData &b, double width, double height)
{
    return double(b.Left) + double(b.Width) + kPageMargin > width
           || double(b.Top) + double(b.Height) + kPageMargin > height;
}

// One side of a box brought within a page side: a box larger than the page
// made as large as it, then moved back just onto it.
void WithinSide(float &start, float &size, double side)
{
    const double most = std::max(0.0, std::floor(side - kPageMargin));
    if (double(size) > most)
        size = float(most);
    if (double(start) + double(size) + kPageMargin > side)
        start = float(std::floor(side - kPageMargin - double(size)));
}

// A document written while the program let a move take boxes past the
// largest page (its page stopped growing at the limit) opens: those boxes
// are read onto the page, each moved back just as far as needed, nothing
// of them lost. The page is the one the growth makes (widest first, as a
// drag to the right grows it), or, when that moves fewer boxes, the one
// that keeps the height the boxes ask for.
void BoxesOntoLargestPage(Document &d)
{
    double w = d.ContWidth(), h = d.ContHeight();
    for (int i = 0; i <= d.UBound(); ++i) {
        const BoxData &b = d.Box(i);
        w = std::max(w, double(b.Left) + b.Width + kPageMargin);
        h = std::max(h, double(b.Top) + b.Height + kPageMargin);
    }
    if (PageSizeFits(w, h))
        return;
    float grownW = float(std::min(w, double(kMaxPageTwips)));
    float grownH = float(std::min(h, double(kMaxPageTwips)));
    Document::FitContSize(grownW, grownH);
    const double tallH = std::min(h, double(kMaxPageTwips));
    const double tallW = std::min(w, LargestPageSide(tallH));
    int pastGrown = 0, pastTall = 0;
    for (int i = 0; i <= d.UBound(); ++i) {
        pastGrown += PastPage(d.Box(i), grownW, grownH) ? 1 : 0;
        pastTall += PastPage(d.Box(i), tallW, tallH) ? 1 : 0;
    }
    const bool tall = pastTall < pastGrown;
    const double width = tall ? tallW : double(grownW), height = tall ? tallH : double(grownH);
    for (int i = 0; i <= d.UBound(); ++i) {
        if (!PastPage(d.Box(i), width, height))
            continue;
        BoxData &b = d.MutableBox(i);
        WithinSide(b.Left, b.Width, width);
        WithinSide(b.Top, b.Height, height);
    }
    // The page itself within what it now holds.
    if (d.ContWidth() > width || d.ContHeight() > height)
        d.SetContSize(float(std::min(double(d.ContWidth()), width)), float(std::min(double(d.ContHeight()), height)));
}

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
    BoxesOntoLargestPage(out);
    return PageWithinLimits(out, detail) ? LoadResult::Loaded : LoadResult::TooLarge;
}

}  // namespace

LoadResult LeerEsquema(const QString &Ruta, const Document &current, Document *out, QString *detail,
                       const LoadProgress *progress, DiagramForm *form, QStringList *skipped)
{
    if (skipped)
        skipped->clear();
    LoadResult refused = LoadResult::CannotOpen;
    const QByteArray bytes = DocumentBytes(Ruta, &refused, detail);
    if (bytes.isEmpty())
        return refused;
    return LeerEsquemaBytes(Ruta, bytes, current, out, detail, progress, form, skipped);
}

LoadResult LeerEsquemaBytes(const QString &Ruta, const QByteArray &bytes, const Document &current, Document *out,
                            QString *detail, const LoadProgress *progress, DiagramForm *form, QStringList *skipped)
{
    QStringList own;
    QStringList &sk = skipped ? *skipped : own;
    sk.clear();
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
    BoxesOntoLargestPage(*out);
    return PageWithinLimits(*out, detail) ? LoadResult::Loaded : LoadResult::TooLarge;
}

}  // namespace rf

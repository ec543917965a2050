// The frame of a document file: the magic line, the length of the
// container and the container, written around a container that was made
// and read back out of a file's bytes.
#include "docfile/document_file.h"
#include "docfile/document_file_parts.h"

#include <algorithm>

namespace rf {

namespace {

// The magic line and the frame of contents of `contentsSize` bytes.
void WriteFrameHead(qsizetype contentsSize, ByteSink &out)
{
    char head[sizeof kDiagramMagic - 1 + 2 + 4];
    char *p = std::copy_n(kDiagramMagic, sizeof kDiagramMagic - 1, head);
    *p++ = '\r';
    *p++ = '\n';
    const quint32 n = quint32(contentsSize);
    for (int i = 0; i < 4; ++i)
        *p++ = char((n >> (8 * i)) & 0xFF);
    out.Append(head, qsizetype(sizeof head));
}

}  // namespace

void WriteFramed(const PropertyBag &bag, qsizetype contentsSize, ByteSink &out)
{
    WriteFrameHead(contentsSize, out);
    bag.WriteContents(out);
}

QByteArray FrameDiagram(const PropertyBag &bag)
{
    // The container is encoded straight after the frame, not copied there.
    const qsizetype size = bag.ContentsSize();
    QByteArray out;
    out.reserve(size + 32);
    ByteArraySink sink(out);
    WriteFramed(bag, size, sink);
    return out;
}

QByteArray FrameDiagramContents(const QByteArray &contents)
{
    QByteArray out;
    out.reserve(contents.size() + qsizetype(sizeof kDiagramMagic) + 6);
    ByteArraySink sink(out);
    WriteFrameHead(contents.size(), sink);
    sink.Append(contents);
    return out;
}

namespace {

// The magic line and the frame: false with the reason when they are not
// there; otherwise the framed bytes (all that is there when the file is
// shorter than its frame says, *cut then true). The framed bytes are not
// copied: they are a view into `fileBytes`, valid while it is, and nothing
// that reads them keeps them (a container copies out each value it reads).
// A document's content is nearly all of its file, and copying it cost as
// much as reading the file again.
bool FramedBytes(const QByteArray &fileBytes, QByteArray *framed, bool *cut, QString *error)
{
    const qsizetype cr = fileBytes.indexOf('\r');
    const QByteArray first = cr < 0 ? fileBytes : fileBytes.left(cr);
    if (!first.contains(kDiagramMagic)) {
        if (error)
            *error = QStringLiteral("The first line holds no document mark.");
        return false;
    }
    if (cr < 0) {
        if (error)
            *error = QStringLiteral("The file ends after its first line.");
        return false;
    }
    qsizetype pos = cr + 1;
    if (pos < fileBytes.size() && fileBytes.at(pos) == '\n')
        ++pos;
    if (fileBytes.size() - pos < 4) {
        if (error)
            *error = QStringLiteral("The file ends before the length of its content.");
        return false;
    }
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= quint32(quint8(fileBytes.at(pos + i))) << (8 * i);
    pos += 4;
    *cut = qint64(n) > qint64(fileBytes.size() - pos);
    if (*cut && error)
        *error = QStringLiteral("The file is shorter than the content it announces.");
    const qsizetype size = std::min<qint64>(qint64(n), fileBytes.size() - pos);
    *framed = QByteArray::fromRawData(fileBytes.constData() + pos, size);
    return true;
}

}  // namespace

bool ReadDiagramContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *error)
{
    QByteArray framed;
    bool cut = false;
    if (!FramedBytes(fileBytes, &framed, &cut, error) || cut)
        return false;
    return bag->SetContents(framed, error);
}

bool ReadContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *damage, QString *error, bool inPlace)
{
    if (damage)
        damage->clear();
    QByteArray framed;
    bool cut = false;
    QString why;
    if (!FramedBytes(fileBytes, &framed, &cut, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QString inner;
    if (!(inPlace ? bag->SetReadableContentsInPlace(framed, &inner) : bag->SetReadableContents(framed, &inner))) {
        if (error)
            *error = cut ? why : inner;
        return false;
    }
    if (damage)
        *damage = !inner.isEmpty() ? inner : cut ? why : QString();
    return true;
}

bool ReadReadableContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *damage, QString *error)
{
    return ReadContainer(fileBytes, bag, damage, error, false);
}

}  // namespace rf

/*
 * The flattened page of the diagram becomes an OpenDocument text holding a single picture.
 * ExportarDocumentoWord has the page drawn and reads its image, BuildOdt encodes it as PNG and
 * writes the markup around it, and BuildStoredZip packs the parts uncompressed into the bytes
 * written to the target. The page on screen is put back afterwards, whether or not the export
 * worked. Two further functions prepare a folder only the user can enter and a new, empty document
 * in it.
 */
#include "export/word_export.h"

#include "export/flatten.h"
#include "platform/paths.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace rf {

// Works a byte at a time through a table that holds the result of eight single-bit steps. The
// start value and the last XOR are both all ones, as zip expects, so empty input gives 0.
quint32 Crc32(const QByteArray &bytes)
{
    // Filled at the first call and shared by all later ones.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ quint8(ch)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

// Low byte first, as zip stores its numbers: 0x0800 becomes 00 08. Bits above the lowest 16 are
// dropped.
void Put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Low half first, so the signature 0x04034B50 comes out as 50 4B 03 04, which begins with the
// letters PK.
void Put32(QByteArray &out, quint32 v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// 1 January 2000, 00:00 in MS-DOS form: a fixed stamp keeps the output
// the same for the same diagram.
constexpr quint32 kDosTime = 0;
// Years since 1980 from bit 9, the month from bit 5, the day below: 20 * 512 + 32 + 1 = 10273, or
// 0x2821.
constexpr quint32 kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;

} // namespace

// Writes each entry's header and bytes while gathering the central directory, which follows the
// last entry. The plain zip fields used here hold sizes and offsets of 32 bits and an entry count
// of 16, so the input has to stay within those.
QByteArray BuildStoredZip(const QList<ZipEntry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint32 crc = Crc32(e.bytes);
        // Taken before the header is added, since the directory must point at the header's first
        // byte. A first entry with an 8-byte name and 39 bytes of content takes 30 + 8 + 39, so
        // the second starts at 77.
        const quint32 offset = quint32(out.size());
        const quint32 size = quint32(e.bytes.size());
        // Local file header.
        Put32(out, 0x04034B50);
        Put16(out, 10);      // version needed
        Put16(out, 0x0800);  // names in UTF-8
        Put16(out, 0);       // stored
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        // The packed and the unpacked size, equal because nothing is compressed.
        Put32(out, size);
        Put32(out, size);
        Put16(out, quint32(name.size()));
        Put16(out, 0);
        out += name;
        out += e.bytes;
        // Central directory record.
        Put32(central, 0x02014B50);
        Put16(central, 20);  // made by
        Put16(central, 10);
        Put16(central, 0x0800);
        Put16(central, 0);
        Put16(central, kDosTime);
        Put16(central, kDosDate);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, quint32(name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central += name;
    }
    // Read before the directory is appended, as the closing record has to say where it starts.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // The entries on this disk and in the whole archive: the same number, since there is one disk.
    Put16(out, quint32(entries.size()));
    Put16(out, quint32(entries.size()));
    Put32(out, quint32(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// An empty result means that the picture was null or could not be encoded as PNG.
QByteArray BuildOdt(const QImage &picture)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.isNull() || !picture.save(&buffer, "PNG"))
            return {};
    }
    // 96 pixels to the inch, at most 17 cm across (the text width of an A4
    // page with ordinary margins), proportions kept.
    double widthCm = picture.width() * 2.54 / 96.0;
    double heightCm = picture.height() * 2.54 / 96.0;
    // 1920 x 1080 pixels come to 50.8 x 28.575 cm and are reduced to 17 x about 9.56. The height
    // is scaled first, because the factor needs the width before it is cut.
    if (widthCm > 17.0) {
        heightCm *= 17.0 / widthCm;
        widthCm = 17.0;
    }
    // QString::number writes a decimal point whatever the user's language, as the XML requires.
    const QString w = QString::number(widthCm, 'f', 3) + QStringLiteral("cm");
    const QString h = QString::number(heightCm, 'f', 3) + QStringLiteral("cm");

    // The picture's path here has to match the name of its zip entry and its line in the manifest,
    // or the reader will not find it.
    const QByteArray content =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document-content"
            " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
            " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
            " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
            " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
            " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\">"
            "<office:body><office:text><text:p>"
            "<draw:frame draw:name=\"Esquema\" text:anchor-type=\"as-char\" svg:width=\"%1\" svg:height=\"%2\""
            " draw:z-index=\"0\"><draw:image xlink:href=\"Pictures/page.png\" xlink:type=\"simple\""
            " xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>"
            "</text:p></office:text></office:body></office:document-content>\n")
            .arg(w, h)
            .toUtf8();
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
        " manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\""
        " manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"Pictures/page.png\" manifest:media-type=\"image/png\"/>\n"
        "</manifest:manifest>\n";
    // The mimetype goes first and uncompressed, as OpenDocument asks, so that programs can
    // recognise the file from its opening bytes.
    return BuildStoredZip({
        {QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
        {QStringLiteral("content.xml"), content},
        {QStringLiteral("META-INF/manifest.xml"), manifest},
        {QStringLiteral("Pictures/page.png"), png},
    });
}

// Makes the folder or accepts the one already there, then examines what is really on disk. Any
// doubt gives an empty string.
QString CarpetaDocumentosWord()
{
    const QString folder = Paths::dataFolder() + QLatin1Char('/') + QLatin1String(kCarpetaDocumentosWord);
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Ours only: a real folder (never one reached through a link) of this
    // user, which no one else may enter.
    struct stat st {};
    // lstat looks at the link itself where stat would follow it, so a link fails the folder test
    // even when it leads to a folder.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    // A folder from before may have other rights, and the process's mask can take some away from a
    // new one.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return folder;
}

// Returns the path of a file that already exists and is still empty, or an empty string with the
// reason in error when one is given.
QString NuevoDocumentoWord(QString *error)
{
    const QString folder = CarpetaDocumentosWord();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made private.")
                         .arg(Paths::dataFolder() + QLatin1Char('/') + QLatin1String(kCarpetaDocumentosWord));
        return QString();
    }
    // Made here, exclusively (O_EXCL, mode 0600) under a name no one can
    // guess, and kept: the document is the user's.
    QTemporaryFile file(folder + QStringLiteral("/esquema-XXXXXX.odt"));
    // Otherwise the file would be deleted when this object goes out of scope on return.
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    // Asked for after open(), which is what replaces the XXXXXX of the template.
    return file.fileName();
}

bool ExportarDocumentoWord(const Document &doc, const QString &Ruta, const FlattenHost &hooks, QString *error)
{
    // The page as it was is kept, and put back once read.
    KeptPageForReader kept(hooks);
    // Runs after the page has been kept, since it draws over it, and before PageImage() reads the
    // result.
    GuardarBitmap(doc, QString::fromLatin1(kNoSave), nullptr, 0, false, hooks);
    const QByteArray odt = BuildOdt(hooks.PageImage());
    bool ok = false;
    if (odt.isEmpty()) {
        if (error)
            *error = QStringLiteral("The page picture could not be encoded.");
    } else {
        ok = WriteWholeFileTold(Ruta, odt, error);
    }
    // Reached on failure as well as on success. The repaint comes after it, so that it works on
    // the page put back.
    kept.PutBack();
    hooks.RedibujarTodo(nullptr, false, kRedrawOrdinary, false);
    return ok;
}

}  // namespace rf

#include "docfile/recent_files.h"

#include "model/propstring.h"
#include "model/settings.h"
#include "docfile/thumbnails.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"


namespace rf {

namespace {

const QString kPath = QStringLiteral("path");
const QString kThumb = QStringLiteral("thumb");
const QString kEsc = QStringLiteral("esc");

bool NeedsEscape(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('='))
            return true;
    return !fitsCp1252(text);
}

// "%", ";", "=" and characters outside Windows-1252 as %XX of their UTF-8
// bytes; everything else as it is.
QString Escape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool surrogate = c.isHighSurrogate() && i + 1 < text.size();
        const QString one = surrogate ? text.mid(i, 2) : QString(c);
        if (surrogate)
            ++i;
        if (c == QLatin1Char('%') || c == QLatin1Char(';') || c == QLatin1Char('=') || !fitsCp1252(one)) {
            for (const char b : one.toUtf8())
                out += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += one;
        }
    }
    return out;
}

QString Unescape(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString SettingsFile()
{
    return SettingsFilePath();
}

}  // namespace

QString RecentEntryText(const RecentFileEntry &entry)
{
    if (!NeedsEscape(entry.path) && !NeedsEscape(entry.thumb))
        return prop::PonerPropiedad(prop::PonerPropiedad(QString(), kPath, entry.path), kThumb, entry.thumb);
    QString text = prop::PonerPropiedad(QString(), kEsc, QStringLiteral("1"));
    text = prop::PonerPropiedad(text, kPath, Escape(entry.path));
    return prop::PonerPropiedad(text, kThumb, Escape(entry.thumb));
}

RecentFileEntry ParseRecentEntry(const QString &value)
{
    RecentFileEntry e;
    e.path = prop::LeerPropiedad(value, kPath);
    e.thumb = prop::LeerPropiedad(value, kThumb);
    if (prop::LeerPropiedad(value, kEsc) == QLatin1String("1")) {
        e.path = Unescape(e.path);
        e.thumb = Unescape(e.thumb);
    }
    return e;
}

QList<RecentFileEntry> LeerRecientes()
{
    QList<RecentFileEntry> out;
    // The file as it is now, looked up and parsed once for every entry: the
    // answers of cini::Leer on it, without a look at the file for each.
    const IniContents file = AjustesActuales();
    for (int i = 0; i < kRecentCount; ++i)
        out.append(ParseRecentEntry(
            file.read(QString::fromLatin1(kRecentSection), QString::number(i), QString(QLatin1String("")))));
    return out;
}

void NuevoReciente(const QString &Ruta, const QString &RutaMiniatura)
{
    // The new entry goes on top and every older value moves down one key as
    // it is stored (an empty one too); the oldest falls off. The list does
    // not look for the same path: opening a document twice lists it twice.
    const cini ini;
    const QString file = SettingsFile();
    const QString section = QString::fromLatin1(kRecentSection);
    QStringList stored;
    for (int i = 0; i < kRecentCount - 1; ++i)
        stored.append(ini.Leer(section, QString::number(i), file));
    ini.Grabar(file, section, QStringLiteral("0"), RecentEntryText(RecentFileEntry{Ruta, RutaMiniatura}));
    for (int i = 1; i < kRecentCount; ++i)
        ini.Grabar(file, section, QString::number(i), stored.at(i - 1));
}

}  // namespace rf

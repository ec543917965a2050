// The shipped language files hold every key the program asks for: each row
// of every translation table, and each message and text key the source
// reads. The Spanish file gives the windows' design texts as they stand.
#include "chrome/translate.h"

#include "export/bitmap_export.h"
#include "platform/ini_file.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

using namespace modIdioma;

// The path comes from the source tree set at build time, so the tests read the files kept there.
// The closing slash lets a file name be appended directly.
const QString kIdiomas = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas/");

QString Es()
{
    // The name holds "ñ", two bytes in UTF-8; read as Latin-1 it would become two characters and
    // name no file.
    return kIdiomas + QString::fromUtf8("español.ini");
}
QString En()
{
    return kIdiomas + QStringLiteral("English.ini");
}

using Clave = std::pair<QString, QString>; // section, key

// Every (section, key) that the source asks for outside the translation
// tables, found by reading the source tree: message lookups by literal key,
// the message-key constants and the keys handed to the export warnings, the
// save window captions of the export table, and keyed lookups after the
// section they follow in the same file.
std::set<Clave> ClavesDelCodigo()
{
    std::set<Clave> claves;
    const QString mensajes = QStringLiteral("messages");
    // Two alternatives, two groups: LeerMensaje(QStringLiteral("c6")) fills group 1 with c6,
    // LeerMensaje(21) fills group 2 with 21. A key worked out at run time matches neither.
    const QRegularExpression mensajeLiteral(
        QString::fromLatin1(R"re(LeerMensaje\(\s*(?:QStringLiteral\(\s*"([^"]+)"\s*\)|(\d+))\s*\))re"));
    const QRegularExpression constante(QString::fromLatin1(R"re(\bkMsg\w*\s*=\s*"([^"]+)")re"));
    const QRegularExpression aviso(QString::fromLatin1(R"re(\bAvisar\(\s*"([^"]+)")re"));
    const QRegularExpression seccion(QString::fromLatin1(R"re(SeccionActual\s*=\s*QStringLiteral\(\s*"([^"]+)"\s*\))re"));
    const QRegularExpression literal(QString::fromLatin1(R"re(QStringLiteral\(\s*"([^"]+)"\s*\))re"));
    // Only these folders are searched, each with its subfolders. The keys of a new source folder
    // are checked only once it is listed here.
    const char *const carpetas[] = {"platform", "model",    "graphics", "pictures", "render",  "export",
                                    "docfile",  "controls", "windows",  "app",      "plugins", "program"};
    for (const char *carpeta : carpetas) {
        QDirIterator it(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/") + QString::fromLatin1(carpeta),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Starts empty for each file, so a section set in one file never claims the lookups of
            // the next.
            QString actual;
            // The patterns see one line at a time, so a call and its key are found only when they
            // share a line.
            const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (const QString &l : lineas) {
                for (auto m = mensajeLiteral.globalMatch(l); m.hasNext();) {
                    const auto c = m.next();
                    // Group 1 needs at least one character to match, so when it is empty the
                    // number in group 2 is the key.
                    claves.insert({mensajes, c.captured(1).isEmpty() ? c.captured(2) : c.captured(1)});
                }
                for (const QRegularExpression *re : {&constante, &aviso})
                    for (auto m = re->globalMatch(l); m.hasNext();)
                        claves.insert({mensajes, m.next().captured(1)});
                // Runs before the lookup below, so a line that both sets the section and reads a
                // text counts under the new section.
                if (const auto s = seccion.match(l); s.hasMatch())
                    actual = s.captured(1);
                // The search starts at the first LeerTexto( of the line. In a line that sets
                // section "cl" and then reads "t1", this gives cl/t1 and does not take "cl" itself
                // for a key.
                if (l.contains(QLatin1String("LeerTexto(")) && !actual.isEmpty())
                    for (auto m = literal.globalMatch(l.mid(l.indexOf(QLatin1String("LeerTexto(")))); m.hasNext();)
                        claves.insert({actual, m.next().captured(1)});
            }
        }
    }
    // These keys come from the table itself, not from the scanned text; entries with a null key
    // have no caption to look up.
    for (const rf::ExportMenuEntry &e : rf::ExportMenuTable())
        if (e.captionKey)
            claves.insert({mensajes, QString::fromLatin1(e.captionKey)});
    return claves;
}

TEST(ArchivosIdioma, EveryRowOfEveryTableHasItsKeyInBothFiles)
{
    int filas = 0;
    for (const TablaTraduccion &t : TablasTraduccion()) {
        const QString section = QString::fromLatin1(t.section);
        for (const FilaTraduccion &f : t.rows) {
            ++filas;
            const QString key = QString::fromUtf8(f.key);
            // A key that is present but has an empty value fails as well.
            for (const QString &file : {Es(), En()})
                EXPECT_FALSE(rf::IniFile::read(file, section, key).isEmpty())
                    << file.toStdString() << " [" << t.section << "] " << f.key;
        }
    }
    // Guards against tables that come back empty or cut short, which the loops would pass without
    // checking anything. The row counts expected in translate_test.cpp add up to 337.
    EXPECT_GT(filas, 300);
}

TEST(ArchivosIdioma, SpanishFileGivesTheDesignTextsVerbatim)
{
    for (const TablaTraduccion &t : TablasTraduccion()) {
        const QString section = QString::fromLatin1(t.section);
        for (const FilaTraduccion &f : t.rows) {
            // Rows without a design text have nothing to compare with.
            if (f.diseno == nullptr)
                continue;
            // The prefix is joined after the escapes are expanded, so it is taken as it stands.
            // The file holds only the text after it.
            const QString es = QString::fromUtf8(f.prefijo)
                               + ExpandirEscapes(rf::IniFile::read(Es(), section, QString::fromUtf8(f.key)));
            EXPECT_EQ(es, QString::fromUtf8(f.diseno)) << "[" << t.section << "] " << f.key;
        }
    }
}

TEST(ArchivosIdioma, EveryKeyTheSourceAsksForIsInBothFiles)
{
    // A pattern that stopped matching would shrink this set, and the last loop would still pass.
    // The samples catch that; cl/t1 is the one found through a section and not as a message.
    const std::set<Clave> claves = ClavesDelCodigo();
    // The scan finds the lookups it is meant to find.
    for (const Clave &c : {Clave{QStringLiteral("messages"), QStringLiteral("c6")},
                           Clave{QStringLiteral("messages"), QStringLiteral("21")},
                           Clave{QStringLiteral("messages"), QStringLiteral("runlink")},
                           Clave{QStringLiteral("messages"), QStringLiteral("jpgerror")},
                           Clave{QStringLiteral("messages"), QStringLiteral("m5")},
                           Clave{QStringLiteral("cl"), QStringLiteral("t1")}})
        EXPECT_TRUE(claves.count(c)) << c.first.toStdString() << "/" << c.second.toStdString();
    for (const Clave &c : claves)
        for (const QString &file : {Es(), En()})
            EXPECT_FALSE(rf::IniFile::read(file, c.first, c.second).isEmpty())
                << file.toStdString() << " [" << c.first.toStdString() << "] " << c.second.toStdString();
}

// Each section of one file has the keys of the same section of the other.
TEST(ArchivosIdioma, BothFilesHaveTheSameSectionsAndKeys)
{
    // Reads the file directly because the comparison needs the list of keys, not the value of a
    // known one. The lambda returns a value, so it can use EXPECT but not ASSERT, which needs a
    // void function.
    auto leer = [](const QString &path) {
        std::map<QString, QSet<QString>> s;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The counts agree only if every LF follows a CR: "a\r\nb\n" gives 2 against 1 and fails.
        const QByteArray bytes = f.readAll();
        // CR LF line ends only.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << path.toStdString();
        QString actual;
        for (const QByteArray &raw : bytes.split('\n')) {
            // Latin-1 turns each byte into one character, so no byte is lost in decoding. Trimming
            // also drops the CR that splitting at LF leaves behind.
            const QString l = QString::fromLatin1(raw).trimmed();
            // "[Main]" becomes "main". Sections and keys are lowercased, so a difference in case
            // alone is no difference.
            if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']')))
                actual = l.mid(1, l.size() - 2).toLower();
            else if (l.contains(QLatin1Char('=')) && !l.startsWith(QLatin1Char(';')))
                s[actual].insert(l.left(l.indexOf(QLatin1Char('='))).trimmed().toLower());
        }
        // Only an inserted key creates an entry, so a header with no keys under it does not appear
        // here.
        return s;
    };
    const auto es = leer(Es());
    const auto en = leer(En());
    for (const auto &[section, keys] : es) {
        // Must stop the test, since at() below throws for a section that is not there.
        ASSERT_TRUE(en.count(section)) << section.toStdString();
        for (const QString &k : keys)
            EXPECT_TRUE(en.at(section).contains(k)) << "English.ini lacks [" << section.toStdString() << "] "
                                                    << k.toStdString();
    }
    // The loop above finds only what English lacks; this one finds what Spanish lacks.
    for (const auto &[section, keys] : en) {
        ASSERT_TRUE(es.count(section)) << section.toStdString();
        for (const QString &k : keys)
            EXPECT_TRUE(es.at(section).contains(k)) << "español.ini lacks [" << section.toStdString() << "] "
                                                    << k.toStdString();
    }
}

} // namespace

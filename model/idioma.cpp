#include "model/idioma.h"

#include "model/settings.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace modIdioma {

QString IdiomaActual;
QString SeccionActual;

namespace {

const QString kMessages = QStringLiteral("messages");

// Calls f(line) for each line of `text`; f returns false to stop. A line
// ends at CR LF, CR or LF (as the INI reader splits a file); a last line
// without an ending counts too.
template <typename F>
void ForEachLine(QStringView text, F &&f)
{
    const qsizetype n = text.size();
    // The next CR and the next LF, each searched again only once passed, so
    // the whole text is searched once for each (by the library's fast search).
    auto next = [&](char16_t c, qsizetype from) {
        const qsizetype at = text.indexOf(QChar(c), from);
        return at < 0 ? n : at;
    };
    qsizetype cr = next(u'\r', 0);
    qsizetype lf = next(u'\n', 0);
    qsizetype start = 0;
    while (start < n) {
        if (cr < start)
            cr = next(u'\r', start);
        if (lf < start)
            lf = next(u'\n', start);
        qsizetype i = std::min(cr, lf);
        if (!f(text.mid(start, i - start)))
            return;
        if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n')
            i += 2;
        else
            i += 1;
        start = i;
    }
}

// Trim of spaces only (tabs and other blanks stay), as the line reader does.
QStringView TrimSpaces(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

QString Header(QStringView section)
{
    return QLatin1Char('[') + section.toString() + QLatin1Char(']');
}

// The line rules below walk the lines through `each(f)`, which calls f(line)
// for each line until f returns false: over text already decoded, or over a
// file's lines as the INI reader decodes and keeps them.
auto LinesOfText(QStringView text)
{
    return [text](auto &&f) { ForEachLine(text, f); };
}

auto LinesOfFile(const QStringList &lines)
{
    return [&lines](auto &&f) {
        for (const QString &line : lines)
            if (!f(QStringView(line)))
                return;
    };
}

template <typename Each>
bool SectionExistsIn(Each &&each, QStringView section)
{
    const QString header = Header(section);
    bool found = false;
    each([&](QStringView line) {
        found = line == header;
        return !found;
    });
    return found;
}

// Calls key(line) for each key line between the section's first header and
// the next section, while it returns true.
template <typename Each, typename Key>
void ForEachKeyLine(Each &&each, QStringView section, Key &&key)
{
    const QString header = Header(section);
    bool inside = false;
    each([&](QStringView line) {
        if (!inside) {
            inside = line == header;
            return true;
        }
        if (IsSection(line))
            return false;
        return !IsKeyLine(line) || key(line);
    });
}

template <typename Each>
int NumKeysIn(Each &&each, QStringView section)
{
    int count = 0;
    ForEachKeyLine(each, section, [&](QStringView) {
        ++count;
        return true;
    });
    return count;
}

template <typename Each>
QString GetKeyValueIn(Each &&each, QStringView section, int n)
{
    // One pass: the n-th key line (from 0) of the section; nothing when the
    // section has fewer keys.
    int count = 0;
    QString result;
    ForEachKeyLine(each, section, [&](QStringView line) {
        if (count++ != n)
            return true;
        result = TrimSpaces(line.mid(line.indexOf(u'=') + 1)).toString();
        return false;
    });
    return result;
}

} // namespace

// --- Files -----------------------------------------------------------------

QString CarpetaIdiomas()
{
    return rf::Paths::programFile(QStringLiteral("Idiomas"));
}

namespace {

struct NombresGuardados
{
    int vivos = 0;
    QHash<QString, QString> rutas;  // program folder, relative name -> path found
};

NombresGuardados &Guardados()
{
    thread_local NombresGuardados g;
    return g;
}

QString ArchivoDelPrograma(const QString &relativo)
{
    NombresGuardados &g = Guardados();
    if (g.vivos == 0)
        return rf::Paths::programFile(relativo);
    const QString clave = rf::Paths::programFolder() + QLatin1Char('\n') + relativo;
    auto it = g.rutas.constFind(clave);
    if (it == g.rutas.constEnd())
        it = g.rutas.insert(clave, rf::Paths::programFile(relativo));
    return *it;
}

} // namespace

NombresFijos::NombresFijos()
{
    ++Guardados().vivos;
}

NombresFijos::~NombresFijos()
{
    NombresGuardados &g = Guardados();
    if (--g.vivos == 0)
        g.rutas.clear();
}

QString ArchivoActual()
{
    return ArchivoDelPrograma(QStringLiteral("Idiomas/") + IdiomaActual);
}

QString ArchivoIngles()
{
    return ArchivoDelPrograma(QStringLiteral("Idiomas/English.ini"));
}

bool ArchivoActualExiste()
{
    if (IdiomaActual.isEmpty()) {
        const QDir dir(CarpetaIdiomas());
        return dir.exists()
               && !dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
    }
    return QFileInfo(ArchivoActual()).isFile();
}

// --- Keyed lookups -----------------------------------------------------------

QString ExpandirEscapes(QString value)
{
    // Every escape holds a slash or a tilde; most texts have neither.
    if (!value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('~')))
        return value;
    value.replace(QStringLiteral("///"), QStringLiteral("\n"));
    value.replace(QStringLiteral("//"), QStringLiteral("\r\n"));
    value.replace(QLatin1Char('~'), QLatin1Char(' '));
    value.replace(QStringLiteral("/tab/"), QStringLiteral("\t"));
    return value;
}

QString LeerTexto(const QString &key)
{
    return LeerTextoEn(SeccionActual, key);
}

QString LeerTextoEn(const QString &section, const QString &key)
{
    const cini ini;
    QString value = ini.Leer(section, key, ArchivoActual());
    if (value.isEmpty())
        value = ini.Leer(section, key, ArchivoIngles());
    return ExpandirEscapes(value);
}

struct TextosFijos::Archivos
{
    rf::IniContents actual;
    // Read at the first text the current file leaves empty.
    mutable std::optional<rf::IniContents> ingles;
};

TextosFijos::TextosFijos()
    : m_archivos(std::make_unique<Archivos>(Archivos{rf::IniFile::contents(ArchivoActual()), std::nullopt}))
{
}

TextosFijos::~TextosFijos() = default;

QString TextosFijos::Leer(const QString &key) const
{
    // As cini::Leer: an absent key reads the empty text.
    const QString vacio(QLatin1String(""));
    QString value = m_archivos->actual.read(SeccionActual, key, vacio);
    if (value.isEmpty()) {
        if (!m_archivos->ingles)
            m_archivos->ingles = rf::IniFile::contents(ArchivoIngles());
        value = m_archivos->ingles->read(SeccionActual, key, vacio);
    }
    return ExpandirEscapes(value);
}

QString LeerTexto(int key)
{
    return LeerTexto(QString::number(key));
}

QString LeerMensaje(const QString &key)
{
    SeccionActual = kMessages;
    return LeerTexto(key);
}

QString LeerMensaje(int key)
{
    return LeerMensaje(QString::number(key));
}

// --- Line-oriented reader --------------------------------------------------------

bool IsSection(QStringView line)
{
    return !line.isEmpty() && line.front() == u'[' && line.back() == u']';
}

bool IsKeyLine(QStringView line)
{
    return line.contains(u'=');
}

bool SectionExistsTexto(QStringView text, QStringView section)
{
    return SectionExistsIn(LinesOfText(text), section);
}

int NumKeysTexto(QStringView text, QStringView section)
{
    return NumKeysIn(LinesOfText(text), section);
}

QString GetKeyValueTexto(QStringView text, QStringView section, int n)
{
    return GetKeyValueIn(LinesOfText(text), section, n);
}

// The files are read, decoded and kept by the INI reader, which the keyed
// lookups use too; a file that cannot be read has no lines.
QString GetKeyValue(const QString &path, const QString &section, int n)
{
    const QStringList lines = rf::IniFile::lines(path);
    return GetKeyValueIn(LinesOfFile(lines), section, n);
}

bool SectionExists(const QString &path, const QString &section)
{
    const QStringList lines = rf::IniFile::lines(path);
    return SectionExistsIn(LinesOfFile(lines), section);
}

int NumKeys(const QString &path, const QString &section)
{
    const QStringList lines = rf::IniFile::lines(path);
    return NumKeysIn(LinesOfFile(lines), section);
}

// --- Start-up and translation --------------------------------------------------------

QString NombreIdioma(const QString &leido)
{
    // The settings file is read as Windows-1252, so a name that an editor
    // wrote in UTF-8 comes as its bytes, one character each ("espaÃ±ol.ini").
    if (!rf::fitsCp1252(leido))
        return leido;
    const QByteArray bytes = rf::toCp1252(leido);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return leido;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString nombre = utf8.decode(bytes);
    if (utf8.hasError())
        return leido;
    // A file of that very name is the one meant.
    if (QFileInfo(ArchivoDelPrograma(QStringLiteral("Idiomas/") + leido)).isFile())
        return leido;
    return nombre;
}

void CargarIdioma()
{
    IdiomaActual = NombreIdioma(LeerAjuste(QStringLiteral("Main"), QStringLiteral("Language")));
}

} // namespace modIdioma

/*
 * Picks the interface texts for the chosen language out of ini files in the "Idiomas" folder and
 * writes them onto Qt objects found by name. CargarIdioma must run first to fill IdiomaActual,
 * from which the path of the language file is built. TraducirObjetos then sets the section, looks
 * up each row's key through LeerTexto and hands the result to Escribir. The keyed lookups share
 * SeccionActual, so the last section set decides where the next LeerTexto reads. A separate
 * line-oriented reader finds entries by position instead of by key, and it uses neither of those
 * globals, the English fallback nor the escape expansion.
 */
#include "chrome/idioma.h"

#include "app/core/settings.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

namespace modIdioma {

// File name inside "Idiomas", extension included, since ArchivoActual appends nothing to it.
QString IdiomaActual;
// Section that LeerTexto reads. TraducirObjetos and LeerMensaje overwrite it and don't restore the
// earlier value.
QString SeccionActual;

namespace {

const QString kMessages = QStringLiteral("messages");

// Calls f(line) for each line of `text`; f returns false to stop. A line
// ends at CR LF, CR or LF; a last line without an ending counts too.
template <typename F>
void ForEachLine(QStringView text, F &&f)
{
    // Blank lines are passed on as empty views. "a\r\n\r\nb" gives "a", "" and "b", while "a\n"
    // gives just "a", because start then equals n and the loop ends.
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        if (!f(text.mid(start, i - start)))
            return;
        // CR LF has to be taken as one ending, or each such pair would yield an extra empty line.
        // At the end of the text i equals n, so the other branch moves start past n and stops the
        // loop.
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
    // A string of spaces alone gives an empty view, as e never drops below b. The result points
    // into the caller's characters, so it must not outlive them.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// Builds the exact line to search for, "main" giving "[main]". Callers compare it with the whole
// line, so letter case matters and a header with a trailing space doesn't match.
QString Header(QStringView section)
{
    return QLatin1Char('[') + section.toString() + QLatin1Char(']');
}

// Reads and decodes a file for the line reader. False when it is not a file,
// cannot be read or is beyond the size limit.
bool LeerArchivo(const QString &path, QString *text)
{
    // Trimming serves only this blank check; the path goes on to resolveCase as it was given.
    if (path.trimmed().isEmpty())
        return false;
    const QString real = rf::IniFile::resolveCase(path);
    const QFileInfo info(real);
    // Checking the size before opening avoids loading an oversized file into memory. *text is left
    // untouched on every failure.
    if (!info.isFile() || info.size() > kMaxBytesArchivo)
        return false;
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.size() > kMaxBytesArchivo) // grew since the size check
        return false;
    *text = rf::fromCp1252(bytes);
    return true;
}

QObject *BuscarObjeto(QObject *root, const QString &name)
{
    // findChild searches descendants but not the object it is called on, so the root's own name
    // needs this test.
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject *>(name);
}

// Writes the text with the setter that fits the object's actual type. An object with no fitting
// setter is left alone without any report.
void Escribir(QObject *o, Destino destino, const QString &text)
{
    if (destino == Destino::ToolTip) {
        if (auto *a = qobject_cast<QAction *>(o))
            a->setToolTip(text);
        else if (auto *w = qobject_cast<QWidget *>(o))
            w->setToolTip(text);
        return;
    }
    // Menus must be tested before the window case below: a QMenu is a widget too, normally a
    // top-level popup, and would otherwise get a window title instead of its menu title.
    if (auto *m = qobject_cast<QMenu *>(o)) {
        m->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(o)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
        // Only a top-level widget takes its caption as window title. An embedded widget of another
        // type falls through to the property lookup.
        g->setTitle(text);
    } else if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow()) {
        w->setWindowTitle(text);
    } else {
        // The program's own controls expose their caption as "text".
        const QMetaObject *mo = o->metaObject();
        const int idx = mo->indexOfProperty("text");
        // setProperty with an undeclared name would add a dynamic property that nothing displays,
        // so the property must exist and be writable first.
        if (idx >= 0 && mo->property(idx).isWritable())
            o->setProperty("text", text);
    }
}

// The main window's section "main", in row order. Keys "18" and "19" are
// not used; "59" and "help" both write the quick-help entry, "help" last.
constexpr FilaTraduccion kTablaMain[] = {
    {"1", "mArchivo", Destino::Caption},
    {"2", "mNuevo", Destino::Caption},
    {"3", "mAbrir", Destino::Caption},
    {"4", "mGuardar", Destino::Caption},
    {"5", "mPlugins", Destino::Caption},
    {"6", "mCPlug(0)", Destino::Caption},
    {"7", "mModoFacil", Destino::Caption},
    {"8", "mPantallaCompleta", Destino::Caption},
    {"8a", "mImageSel", Destino::Caption},
    {"9", "mImprimir", Destino::Caption},
    {"10", "mExportar", Destino::Caption},
    {"11", "mSalir", Destino::Caption},
    {"12", "mHTML", Destino::Caption},
    {"13", "mPDF", Destino::Caption},
    {"14", "mBMP", Destino::Caption},
    {"15", "mCLP", Destino::Caption},
    {"16", "mCLPWMF", Destino::Caption},
    {"17", "mGIF", Destino::Caption},
    {"20", "mJPG", Destino::Caption},
    {"21", "mExportarWord", Destino::Caption},
    {"22", "mPublicarInternet", Destino::Caption},
    {"23", "mEsquema", Destino::Caption},
    {"24", "mNuevoCuadro", Destino::Caption},
    {"25", "mEliminarCuadro", Destino::Caption},
    {"26", "mLigarCuadro", Destino::Caption},
    {"27", "mDesligarCuadro", Destino::Caption},
    {"28", "mBorrarTodasLasLigaduras", Destino::Caption},
    {"29", "mTipoLineas", Destino::Caption},
    {"30", "mDirectaLineas", Destino::Caption},
    {"31", "mTroncoLineas", Destino::Caption},
    {"32", "mLineas2", Destino::Caption},
    {"33", "mLineas3", Destino::Caption},
    {"34a", "mLineasT2", Destino::Caption},
    {"35", "mCuadricula", Destino::Caption},
    {"36", "mActivarCuadricula", Destino::Caption},
    {"37", "mConfigurarCuadricula", Destino::Caption},
    {"38", "mConfigAdv", Destino::Caption},
    {"39", "mFormato", Destino::Caption},
    {"40", "mAlineacion", Destino::Caption},
    {"41", "mCentrado", Destino::Caption},
    {"42", "mIzquierda", Destino::Caption},
    {"43", "mDerecha", Destino::Caption},
    {"43a", "mJustificado", Destino::Caption},
    {"44", "mColorFuente", Destino::Caption},
    {"45", "mFuente", Destino::Caption},
    {"46", "mAlineacionIgualacion", Destino::Caption},
    {"46a", "mPropiedades", Destino::Caption},
    {"47", "mAjustes", Destino::Caption},
    {"48", "mBordeCuadros", Destino::Caption},
    {"49", "mAjustesCuadrícula", Destino::Caption},
    {"50", "mConfiguraciones", Destino::Caption},
    {"51", "mIdioma", Destino::Caption},
    {"52", "mSombras", Destino::Caption},
    {"53", "mActSombras", Destino::Caption},
    {"54", "mConfigSombras", Destino::Caption},
    {"55", "mFondo", Destino::Caption},
    {"56", "mCambiarFondo", Destino::Caption},
    {"57", "mRestaurarFondo", Destino::Caption},
    {"58", "mAyuda", Destino::Caption},
    {"59", "mQuickHelp", Destino::Caption},
    {"60", "mInternet", Destino::Caption},
    {"61", "mPandrelCom", Destino::Caption},
    {"62", "mRamifloxiaWWW", Destino::Caption},
    {"63", "mAcercaDe", Destino::Caption},
    {"64", "tool(0)", Destino::ToolTip},
    {"65", "tool(1)", Destino::ToolTip},
    {"66", "tool(2)", Destino::ToolTip},
    {"67", "tool(12)", Destino::ToolTip},
    {"68", "tool(13)", Destino::ToolTip},
    {"69", "tool(3)", Destino::ToolTip},
    {"70", "tool(4)", Destino::ToolTip},
    {"71", "tool(5)", Destino::ToolTip},
    {"72", "tool(6)", Destino::ToolTip},
    {"73", "tool(7)", Destino::ToolTip},
    {"74", "tool(8)", Destino::ToolTip},
    {"75", "tool(9)", Destino::ToolTip},
    {"76", "tool(10)", Destino::ToolTip},
    {"77", "tool(11)", Destino::ToolTip},
    {"78", "cuadrosel", Destino::ToolTip},
    {"79", "tool(14)", Destino::ToolTip},
    {"80", "mCopiar", Destino::Caption},
    {"81", "mPegar", Destino::Caption},
    {"82", "mDeshacer", Destino::Caption},
    {"83", "mInstalar", Destino::Caption},
    {"84", "mFlechas", Destino::Caption},
    {"85", "mReabrir", Destino::Caption},
    {"86", "mThT", Destino::Caption},
    {"87", "mThSz(0)", Destino::Caption},
    {"88", "mThSz(1)", Destino::Caption},
    {"89", "mThSz(2)", Destino::Caption},
    {"90", "mEsquemasEjemplo", Destino::Caption},
    {"91", "mSeleccionarTodo", Destino::Caption},
    {"92", "mLineasLlave", Destino::Caption},
    {"93", "mLineasLlaveEx", Destino::Caption},
    {"94", "mLineasT2C", Destino::Caption},
    {"95", "mElbow", Destino::Caption},
    {"96", "mTipoFormaCuadro", Destino::Caption},
    {"97", "mFormaCuadro(0)", Destino::Caption},
    {"98", "mFormaCuadro(1)", Destino::Caption},
    {"99", "mFormaCuadro(2)", Destino::Caption},
    {"100", "mFormaCuadro(3)", Destino::Caption},
    {"101", "mIman", Destino::Caption},
    {"102", "mTipoSombra", Destino::Caption},
    {"help", "mQuickHelp", Destino::Caption},
};

} // namespace

// --- Files -----------------------------------------------------------------

QString CarpetaIdiomas()
{
    return rf::Paths::programFile(QStringLiteral("Idiomas"));
}

QString ArchivoActual()
{
    return rf::Paths::programFile(QStringLiteral("Idiomas/") + IdiomaActual);
}

QString ArchivoIngles()
{
    return rf::Paths::programFile(QStringLiteral("Idiomas/English.ini"));
}

// Tells whether there is anything to translate from; TraducirObjetos leaves the objects' texts as
// they are when this is false.
bool ArchivoActualExiste()
{
    // With no language chosen, ArchivoActual would name the folder itself and isFile would fail.
    // Here one file of any name in the folder is enough, hidden and system files included.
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
    // The longest slash run must go first. If "//" were replaced before it, "///" would turn into
    // CR LF plus a stray slash. As ordered, "a///b//c~d" becomes "a", LF, "b", CR LF, "c d".
    value.replace(QStringLiteral("///"), QStringLiteral("\n"));
    value.replace(QStringLiteral("//"), QStringLiteral("\r\n"));
    value.replace(QLatin1Char('~'), QLatin1Char(' '));
    value.replace(QStringLiteral("/tab/"), QStringLiteral("\t"));
    return value;
}

QString LeerTexto(const QString &key)
{
    const cini ini;
    QString value = ini.Leer(SeccionActual, key, ArchivoActual());
    // An entry that is present but empty in the chosen language also falls back to English, so a
    // partly translated file still shows text.
    if (value.isEmpty())
        value = ini.Leer(SeccionActual, key, ArchivoIngles());
    return ExpandirEscapes(value);
}

QString LeerTexto(int key)
{
    // Number 7 looks up key "7". Keys with letters, such as "8a", need the string overload.
    return LeerTexto(QString::number(key));
}

QString LeerMensaje(const QString &key)
{
    // The change outlasts the call: a LeerTexto made afterwards also reads from "messages" until
    // another section is set.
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
    // The line isn't trimmed, so "[main]" qualifies but " [main]" and "[main] " don't. The empty
    // check protects front() and back().
    return !line.isEmpty() && line.front() == u'[' && line.back() == u']';
}

// Any "=" qualifies, so a remark containing one also counts as an entry and takes up an index.
bool IsKeyLine(QStringView line)
{
    return line.contains(u'=');
}

bool SectionExistsTexto(QStringView text, QStringView section)
{
    const QString header = Header(section);
    bool found = false;
    ForEachLine(text, [&](QStringView line) {
        found = line == header;
        return !found;
    });
    return found;
}

// Counts entries from the first matching header to the next header of any name. For "[a]", "x=1",
// "note", "y=2", "[b]", "z=3", section "a" gives 2. A missing section gives 0.
int NumKeysTexto(QStringView text, QStringView section)
{
    const QString header = Header(section);
    bool inside = false;
    int count = 0;
    ForEachLine(text, [&](QStringView line) {
        if (!inside) {
            inside = line == header;
            return true;
        }
        // This test comes before the key test so that a header containing "=" ends the section and
        // isn't counted as an entry.
        if (IsSection(line))
            return false;
        if (IsKeyLine(line))
            ++count;
        return true;
    });
    return count;
}

// Here n is zero-based. With the two entries "x=1" and "y=2", n = 1 gives "2", while n = 2 fails
// the test 2 - 1 < 2 and gives an empty string. A negative n never matches the counter and gives
// an empty string too.
QString GetKeyValueTexto(QStringView text, QStringView section, int n)
{
    if (!SectionExistsTexto(text, section))
        return QString();
    if (NumKeysTexto(text, section) - 1 < n)
        return QString();
    const QString header = Header(section);
    bool inside = false;
    int count = 0;
    QString result;
    ForEachLine(text, [&](QStringView line) {
        if (!inside) {
            inside = line == header;
            return true;
        }
        // No section end is tested here. The count check above guarantees that entry n comes
        // before the next header; without it the walk would run on into the following section.
        if (!IsKeyLine(line))
            return true;
        if (count == n) {
            // Splits at the first "=", so later ones stay in the value: "k = a=b" gives "a=b".
            result = TrimSpaces(line.mid(line.indexOf(u'=') + 1)).toString();
            return false;
        }
        ++count;
        return true;
    });
    return result;
}

// Each call reads and decodes the whole file again. An unreadable file, a missing section and an
// index out of range all give the same empty string.
QString GetKeyValue(const QString &path, const QString &section, int n)
{
    QString text;
    if (!LeerArchivo(path, &text))
        return QString();
    return GetKeyValueTexto(text, section, n);
}

bool SectionExists(const QString &path, const QString &section)
{
    QString text;
    return LeerArchivo(path, &text) && SectionExistsTexto(text, section);
}

// Zero can mean an unreadable file, a missing section or one without entries; SectionExists tells
// the last case from the other two.
int NumKeys(const QString &path, const QString &section)
{
    QString text;
    if (!LeerArchivo(path, &text))
        return 0;
    return NumKeysTexto(text, section);
}

// --- Start-up and translation --------------------------------------------------------

void CargarIdioma()
{
    IdiomaActual = cini().Leer(QStringLiteral("Main"), QStringLiteral("Language"),
                               SettingsFilePath());
}

void TraducirObjetos(QObject *root, const QString &section,
                     std::span<const FilaTraduccion> rows)
{
    // Set before the early return, so later LeerTexto calls use this section even when nothing was
    // translated.
    SeccionActual = section;
    if (root == nullptr || !ArchivoActualExiste())
        return;
    // Rows run in order, so when two name the same target the later text stays. A target that
    // isn't found is skipped and the remaining rows still apply.
    for (const FilaTraduccion &row : rows) {
        const QString text = LeerTexto(QString::fromUtf8(row.key));
        if (QObject *o = BuscarObjeto(root, QString::fromUtf8(row.target)))
            Escribir(o, row.destino, text);
    }
}

// The span views a constant array that lives as long as the program, so callers may keep it and
// have nothing to free.
std::span<const FilaTraduccion> TablaMain()
{
    return kTablaMain;
}

} // namespace modIdioma

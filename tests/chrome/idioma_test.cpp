// Language files: keyed lookups with the English fallback and the escapes,
// the line-oriented section reader, the start-up language, the translation
// of objects by name, and the contents of the two shipped files.
#include "chrome/translate.h"

#include "model/settings.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"
#include "tests/support/scoped_global.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace modIdioma;

const QString kFixtures = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/chrome/fixtures/idiomas/");
const QString kShipped = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas/");

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A program folder of its own for each test: a temporary folder holding
// "Idiomas/" with the chosen fixture files (copied under the given names).
class IdiomaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        old_ = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        qputenv("RAMIFLOXIA_PROGRAM_DIR", dir_.path().toLocal8Bit());
        IdiomaActual.clear();
        SeccionActual.clear();
    }
    void TearDown() override
    {
        qputenv("RAMIFLOXIA_PROGRAM_DIR", old_);
        IdiomaActual.clear();
        SeccionActual.clear();
    }
    QString Idiomas() const { return dir_.path() + QStringLiteral("/Idiomas/"); }
    void Copiar(const QString &fixture, const QString &as)
    {
        QDir().mkpath(Idiomas());
        QFile::remove(Idiomas() + as);
        ASSERT_TRUE(QFile::copy(kFixtures + fixture, Idiomas() + as)) << fixture.toStdString();
    }
    // Current file "prueba.ini" and the fallback "English.ini".
    void Ambos()
    {
        Copiar(QStringLiteral("prueba.ini"), QStringLiteral("prueba.ini"));
        Copiar(QStringLiteral("English.ini"), QStringLiteral("English.ini"));
        IdiomaActual = QStringLiteral("prueba.ini");
    }

    QTemporaryDir dir_;
    QByteArray old_;
};

struct Caso
{
    const char *section;
    const char *key;
    const char *expected; // UTF-8
};

TEST_F(IdiomaTest, KeyedLookupFollowsTheIniRulesAndFallsBackToEnglish)
{
    Ambos();
    const QString larga = [] {
        QString s;
        for (int i = 0; i < 300; ++i)
            s += QChar(u'0' + i % 10);
        return s;
    }();
    const Caso casos[] = {
        {"messages", "1", "Uno"},
        // Section and key names match without regard to case.
        {"MESSAGES", "1", "Uno"},
        {"messages", "soloAQUI", "Solo aquí"},
        {"messages", "ÑANDÚ", "avestruz"},
        // Blanks around key and value go.
        {"messages", "2", "Dos con blancos"},
        // Quotes: one enclosing pair goes, unmatched ones stay.
        {"messages", "simples", "simple"},
        {"messages", "desparejas", "\"abc'"},
        // The value is all the text after the first "=".
        {"messages", "iguales", "a=b=c"},
        // The first of two equal keys is the one read.
        {"messages", "repetida", "primera"},
        // Empty values (also only blanks) fall back like missing keys.
        {"messages", "vacia", "From English"},
        {"messages", "blancos", "Blank in the current file"},
        {"messages", "soloingles", "Only in English"},
        // Missing in both files, and a comment line, give the empty text.
        {"messages", "ninguna", ""},
        {"messages", ";comentada", ""},
        {"messages", "comentada", ""},
        {"messages", "sin signo igual", ""},
        // Only the first section of a name is read: the key in the second
        // "[messages]" is not found there, so English answers.
        {"messages", "duplicada", "English duplicate"},
        // Missing section in the current file: English; in both: empty.
        {"main", "t", "Título"},
        {"MAIN", "help", "Help topics"},
        {"noexiste", "1", ""},
        // Windows-1252 bytes decode to their characters.
        {"messages", "euro", "€ 5 — café"},
    };
    // A translation pass's fixed texts answer alike.
    const TextosFijos fijos;
    for (const Caso &c : casos) {
        SeccionActual = U(c.section);
        EXPECT_EQ(LeerTexto(U(c.key)), U(c.expected)) << c.section << "/" << c.key;
        EXPECT_EQ(fijos.Leer(U(c.key)), U(c.expected)) << c.section << "/" << c.key;
    }
    // Values are returned whole, however long.
    SeccionActual = QStringLiteral("messages");
    EXPECT_EQ(LeerTexto(QStringLiteral("larga")), larga);
    EXPECT_EQ(fijos.Leer(QStringLiteral("larga")), larga);
}

// Fixed texts read the files as they were when made (a file edited later is
// read anew only by a later one), and a missing current file or folder
// leaves the English texts, or none.
TEST_F(IdiomaTest, FixedTextsKeepTheFilesAsTheyWereWhenMade)
{
    Ambos();
    SeccionActual = QStringLiteral("messages");
    const TextosFijos antes;
    QFile f(Idiomas() + QStringLiteral("prueba.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[messages]\r\n1=Editado\r\n");
    f.close();
    EXPECT_EQ(antes.Leer(QStringLiteral("1")), QStringLiteral("Uno"));
    EXPECT_EQ(TextosFijos().Leer(QStringLiteral("1")), QStringLiteral("Editado"));
    EXPECT_EQ(LeerTexto(QStringLiteral("1")), QStringLiteral("Editado"));

    IdiomaActual = QStringLiteral("borrado.ini");
    EXPECT_EQ(TextosFijos().Leer(QStringLiteral("soloingles")), QStringLiteral("Only in English"));
    IdiomaActual.clear();
    EXPECT_EQ(TextosFijos().Leer(QStringLiteral("soloingles")), QStringLiteral("Only in English"));
    ASSERT_TRUE(QDir(Idiomas()).removeRecursively());
    EXPECT_EQ(TextosFijos().Leer(QStringLiteral("soloingles")), QString());
}

TEST_F(IdiomaTest, NumericKeysAndTheMessageSection)
{
    Ambos();
    SeccionActual = QStringLiteral("main");
    EXPECT_EQ(LeerMensaje(7), QStringLiteral("Siete"));
    EXPECT_EQ(SeccionActual, QStringLiteral("messages"));
    EXPECT_EQ(LeerMensaje(QStringLiteral("7")), LeerMensaje(7));
    // A later LeerTexto without setting the section still reads "messages".
    EXPECT_EQ(LeerTexto(1), QStringLiteral("Uno"));
    EXPECT_EQ(LeerTexto(-1), QString());
}

TEST(IdiomaEscapes, ExpandInOrder)
{
    const Caso casos[] = {
        {"", "uno//dos", "uno\r\ndos"},
        {"", "uno///dos", "uno\ndos"},
        {"", "~borde~", " borde "},
        {"", "uno/tab/dos", "uno\tdos"},
        // "//" goes before "/tab/", so a "/tab/" right after a "/" is no tab.
        {"", "a//tab/b", "a\r\ntab/b"},
        // "///" first: four slashes are a line feed and a slash.
        {"", "////", "\n/"},
        {"", "//////", "\n\n"},
        {"", "sin nada", "sin nada"},
        {"", "", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ExpandirEscapes(U(c.key)), U(c.expected)) << c.key;
}

TEST_F(IdiomaTest, LookupsExpandEscapesAndKeepTildeBlanks)
{
    Ambos();
    SeccionActual = QStringLiteral("messages");
    EXPECT_EQ(LeerTexto(QStringLiteral("lineas")), QStringLiteral("uno\r\ndos"));
    EXPECT_EQ(LeerTexto(QStringLiteral("lf")), QStringLiteral("uno\ndos"));
    EXPECT_EQ(LeerTexto(QStringLiteral("tab")), QStringLiteral("uno\tdos"));
    EXPECT_EQ(LeerTexto(QStringLiteral("tilde")), QStringLiteral(" borde "));
    EXPECT_EQ(LeerTexto(QStringLiteral("barratab")), QStringLiteral("a\r\ntab/b"));
    SeccionActual = QStringLiteral("main");
    EXPECT_EQ(LeerTexto(1), QStringLiteral("  &Archivo  "));
}

TEST_F(IdiomaTest, MissingFilesAndFolders)
{
    // No language folder at all: every lookup is empty.
    IdiomaActual = QStringLiteral("prueba.ini");
    EXPECT_EQ(LeerMensaje(1), QString());
    EXPECT_FALSE(ArchivoActualExiste());

    // Only English there: the current file is missing, English answers.
    Copiar(QStringLiteral("English.ini"), QStringLiteral("English.ini"));
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("One"));
    EXPECT_FALSE(ArchivoActualExiste());

    // Current file there, English missing: its own keys only.
    QFile::remove(Idiomas() + QStringLiteral("English.ini"));
    Copiar(QStringLiteral("prueba.ini"), QStringLiteral("prueba.ini"));
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("Uno"));
    EXPECT_EQ(LeerMensaje(QStringLiteral("vacia")), QString());
    EXPECT_TRUE(ArchivoActualExiste());

    // The file is read again on each lookup: removing it takes effect at once.
    Copiar(QStringLiteral("English.ini"), QStringLiteral("English.ini"));
    QFile::remove(Idiomas() + QStringLiteral("prueba.ini"));
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("One"));
}

TEST_F(IdiomaTest, EmptyLanguageNamesTheFolderAndReadsEnglish)
{
    Copiar(QStringLiteral("English.ini"), QStringLiteral("English.ini"));
    IdiomaActual.clear();
    QFileInfo actual(ArchivoActual());
    EXPECT_TRUE(actual.isDir());
    // The folder holds a file, so a translation would run, from English.
    EXPECT_TRUE(ArchivoActualExiste());
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("One"));

    // An empty language folder: nothing would be translated.
    QFile::remove(Idiomas() + QStringLiteral("English.ini"));
    EXPECT_FALSE(ArchivoActualExiste());
    EXPECT_EQ(LeerMensaje(1), QString());
}

TEST_F(IdiomaTest, FileNamesMatchWithoutRegardToCase)
{
    Copiar(QStringLiteral("prueba.ini"), QStringLiteral("prueba.ini"));
    Copiar(QStringLiteral("English.ini"), QStringLiteral("english.INI"));
    IdiomaActual = QStringLiteral("PRUEBA.ini");
    EXPECT_TRUE(ArchivoActualExiste());
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("Uno"));
    EXPECT_EQ(LeerMensaje(QStringLiteral("soloingles")), QStringLiteral("Only in English"));
}

// While the names are kept, a language chosen meanwhile is found under its
// own name, and an edited file is read as it is now; once the last keeper
// ends, the files are found anew.
TEST_F(IdiomaTest, KeptNamesFollowTheLanguageAndTheFilesContents)
{
    Ambos();
    Copiar(QStringLiteral("prueba.ini"), QStringLiteral("otra.ini"));
    {
        const NombresFijos nombres;
        EXPECT_EQ(LeerMensaje(1), QStringLiteral("Uno"));
        {
            const NombresFijos dentro;
            EXPECT_EQ(ArchivoActual(), Idiomas() + QStringLiteral("prueba.ini"));
        }
        IdiomaActual = QStringLiteral("OTRA.INI");
        EXPECT_EQ(ArchivoActual(), Idiomas() + QStringLiteral("otra.ini"));
        QFile f(Idiomas() + QStringLiteral("otra.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[messages]\r\n1=Una vez editado\r\n");
        f.close();
        EXPECT_EQ(LeerMensaje(1), QStringLiteral("Una vez editado"));
        // Kept: the file found first is still the one named.
        ASSERT_TRUE(QFile::rename(Idiomas() + QStringLiteral("otra.ini"), Idiomas() + QStringLiteral("Otra.ini")));
        EXPECT_EQ(ArchivoActual(), Idiomas() + QStringLiteral("otra.ini"));
    }
    EXPECT_EQ(ArchivoActual(), Idiomas() + QStringLiteral("Otra.ini"));
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("Una vez editado"));
}

TEST(IdiomaLineas, SectionAndKeyLines)
{
    const Caso casos[] = {
        {"[a]", "", "1"}, {"[]", "", "1"}, {"[a", "", "0"}, {"a]", "", "0"},
        {" [a]", "", "0"}, {"[a] ", "", "0"}, {"", "", "0"}, {"[", "", "0"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(IsSection(U(c.section)), *c.expected == '1') << c.section;
    EXPECT_TRUE(IsKeyLine(u"a=b"));
    EXPECT_TRUE(IsKeyLine(u"="));
    EXPECT_TRUE(IsKeyLine(u"; x=y"));
    EXPECT_FALSE(IsKeyLine(u"[x]"));
    EXPECT_FALSE(IsKeyLine(u""));
}

TEST_F(IdiomaTest, LineReaderOnTheFilterSection)
{
    Copiar(QStringLiteral("prueba.ini"), QStringLiteral("prueba.ini"));
    const QString f = Idiomas() + QStringLiteral("prueba.ini");

    // The whole rest of the first key line, further "=" and "|" included,
    // spaces trimmed; no escapes, no INI rules.
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), 0),
              U("Imágenes (*.bmp;*.gif)|*.bmp;*.gif|Todos (*.*)|*.*|a=b"));
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), 1), QStringLiteral("segunda"));
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), 2), QString());
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), -1), QString());
    EXPECT_EQ(NumKeys(f, QStringLiteral("filters")), 2);
    // The header must match exactly, with case.
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("Filters"), 0), QString());
    EXPECT_FALSE(SectionExists(f, QStringLiteral("FILTERS")));
    EXPECT_TRUE(SectionExists(f, QStringLiteral("Filtros")));
    EXPECT_FALSE(SectionExists(f, QStringLiteral("filtros")));
    // A section without key lines.
    EXPECT_TRUE(SectionExists(f, U("vacía")));
    EXPECT_EQ(NumKeys(f, U("vacía")), 0);
    EXPECT_EQ(GetKeyValue(f, U("vacía"), 0), QString());
    // Key lines are counted up to the next section only; comment lines
    // without "=" do not count, the line with blanks around "=" does.
    EXPECT_EQ(NumKeys(f, QStringLiteral("main")), 2);
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("main"), 0), U("Título"));
    // Missing file or section.
    EXPECT_EQ(GetKeyValue(Idiomas() + QStringLiteral("no.ini"), QStringLiteral("filters"), 0),
              QString());
    EXPECT_FALSE(SectionExists(Idiomas() + QStringLiteral("no.ini"), QStringLiteral("filters")));
    EXPECT_EQ(NumKeys(Idiomas() + QStringLiteral("no.ini"), QStringLiteral("filters")), 0);
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("otra"), 0), QString());
    EXPECT_EQ(GetKeyValue(Idiomas(), QStringLiteral("filters"), 0), QString());

    // The keyed lookup of the same section, by contrast, ignores case.
    Copiar(QStringLiteral("English.ini"), QStringLiteral("English.ini"));
    IdiomaActual = QStringLiteral("prueba.ini");
    SeccionActual = QStringLiteral("FILTROS");
    EXPECT_EQ(LeerTexto(0), U("mayúscula"));
}

TEST(IdiomaLineas, LineEndings)
{
    struct
    {
        const char *fixture;
        const char *first;
        int keys;
    } casos[] = {
        // LF only: the capital header is not the filter section.
        {"saltos_lf.ini", "lf|*.gif", 1},
        // CR only.
        {"saltos_cr.ini", "cr|*.bmp", 2},
    };
    for (const auto &c : casos) {
        const QString f = kFixtures + U(c.fixture);
        EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), 0), U(c.first)) << c.fixture;
        EXPECT_EQ(NumKeys(f, QStringLiteral("filters")), c.keys) << c.fixture;
    }
    // A last line without an ending, and an empty text.
    EXPECT_EQ(GetKeyValueTexto(u"[s]\r\nk= v ", u"s", 0), QStringLiteral("v"));
    EXPECT_FALSE(SectionExistsTexto(u"", u"s"));
    EXPECT_EQ(NumKeysTexto(u"", u"s"), 0);
    // Tabs are not trimmed by the line reader, only spaces.
    EXPECT_EQ(GetKeyValueTexto(u"[s]\nk=\t v \t\n", u"s", 0), QStringLiteral("\t v \t"));
}

// The line reader and the keyed lookup read a file through the same INI
// reader; what differs is only their rules. Each row: the n-th key line of
// "[filters]" as the line reader gives it, and the key of that line as the
// keyed lookup gives it.
TEST_F(IdiomaTest, LineReaderAndKeyedLookupShareTheFileNotTheRules)
{
    QDir().mkpath(Idiomas());
    const QString f = Idiomas() + QStringLiteral("reglas.ini");
    auto escribir = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    escribir(f, QByteArrayLiteral("[filters]\r\n"
                                  "; nota=comentario\r\n"
                                  "uno = \"entre comillas\" \r\n"
                                  "uno=segunda\r\n"
                                  "dos=\tcon tabulador\t\r\n"
                                  "caf\xE9=\x80 caf\xE9\r\n"
                                  " [otra]\r\n"
                                  "tres=3\r\n"
                                  "[siguiente]\r\n"
                                  "cuatro=4\r\n"));
    struct
    {
        int n;
        const char *line;  // UTF-8
        const char *key;
        const char *keyed; // UTF-8
    } casos[] = {
        // A comment holding "=" is a key line; the keyed lookup skips it.
        {0, "comentario", "; nota", ""},
        // Quotes and blanks around the value: the line reader trims spaces
        // only; the keyed lookup trims and unquotes.
        {1, "\"entre comillas\"", "uno", "entre comillas"},
        // A repeated key: every line counts; the keyed lookup reads the first.
        {2, "segunda", "uno", "entre comillas"},
        // Tabs stay for the line reader.
        {3, "\tcon tabulador\t", "dos", "con tabulador"},
        // Windows-1252 bytes decode alike in both.
        {4, "€ café", "café", "€ café"},
        // " [otra]" is no header for the line reader, so "tres" still
        // belongs to "[filters]"; for the keyed lookup it opens "[otra]".
        {5, "3", "tres", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), c.n), U(c.line)) << c.n;
        EXPECT_EQ(rf::IniFile::read(f, QStringLiteral("filters"), U(c.key)), U(c.keyed)) << c.key;
    }
    EXPECT_EQ(NumKeys(f, QStringLiteral("filters")), 6);
    EXPECT_EQ(rf::IniFile::read(f, U("otra"), QStringLiteral("tres")), QStringLiteral("3"));
    EXPECT_FALSE(SectionExists(f, QStringLiteral("otra")));

    // A change written by the keyed writer is what the line reader reads next.
    ASSERT_TRUE(rf::IniFile::write(f, QStringLiteral("filters"), QStringLiteral("UNO"), QStringLiteral("nueva")));
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), 1), QStringLiteral("nueva"));
    EXPECT_EQ(GetKeyValue(f, QStringLiteral("filters"), 2), QStringLiteral("segunda"));

    // A file that starts with a UTF-8 byte-order mark is UTF-8 for both
    // readers (language files are Windows-1252; the line reader used to take
    // the mark for three characters, which hid a header on the first line).
    const QString utf8 = Idiomas() + QStringLiteral("utf8.ini");
    escribir(utf8, QByteArrayLiteral("\xEF\xBB\xBF[filters]\nf=Im\xC3\xA1genes|*.png\n"));
    EXPECT_TRUE(SectionExists(utf8, QStringLiteral("filters")));
    EXPECT_EQ(GetKeyValue(utf8, QStringLiteral("filters"), 0), U("Imágenes|*.png"));
    EXPECT_EQ(rf::IniFile::read(utf8, QStringLiteral("filters"), QStringLiteral("f")), U("Imágenes|*.png"));
}

TEST_F(IdiomaTest, CargarIdiomaReadsTheStoredLanguage)
{
    IdiomaActual = QStringLiteral("antes.ini");
    CargarIdioma();
    EXPECT_EQ(IdiomaActual, QString()); // no settings file: empty, no default

    cini().Grabar(SettingsFilePath(), QStringLiteral("Main"), QStringLiteral("Language"),
                  U("español.ini"));
    CargarIdioma();
    EXPECT_EQ(IdiomaActual, U("español.ini"));
}

// The setting written by an editor that saves UTF-8 names the same file as
// the chooser's Windows-1252 spelling; a file named by the value exactly as
// read is the one meant, and a value that is no UTF-8 stays as it is.
TEST_F(IdiomaTest, CargarIdiomaTakesAUtf8NameAsTheSameFile)
{
    const struct
    {
        QByteArray value;
        const char *file;  // UTF-8, in the language folder; none when null
        const char *expected;
    } casos[] = {
        {"espa\xC3\xB1ol.ini", "español.ini", "español.ini"},
        {"espa\xF1ol.ini", "español.ini", "español.ini"},
        {"espa\xC3\xB1ol.ini", nullptr, "español.ini"},
        {"espa\xC3\xB1ol.ini", "espaÃ±ol.ini", "espaÃ±ol.ini"},
        {"Fran\xE7" "ais.ini", "Français.ini", "Français.ini"},
        {"English.ini", "English.ini", "English.ini"},
        {"\xE2\x82\xAC.ini", nullptr, "€.ini"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.value.toStdString());
        QDir(Idiomas()).removeRecursively();
        QDir().mkpath(Idiomas());
        if (c.file)
            Copiar(QStringLiteral("prueba.ini"), U(c.file));
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Main]\r\nLanguage=" + c.value + "\r\n");
        f.close();
        CargarIdioma();
        EXPECT_EQ(IdiomaActual, U(c.expected));
    }
}

// A small main window whose objects carry the names of the table.
struct Ventana
{
    Ventana()
    {
        win.setObjectName(QStringLiteral("Form1"));
        archivo = win.menuBar()->addMenu(QStringLiteral("  &Archivo  "));
        archivo->setObjectName(QStringLiteral("mArchivo"));
        nuevo = archivo->addAction(QStringLiteral("Nuevo"));
        nuevo->setObjectName(QStringLiteral("mNuevo"));
        ayuda = archivo->addAction(QStringLiteral("?"));
        ayuda->setObjectName(QStringLiteral("mQuickHelp"));
        tool0 = new QToolButton(&win);
        tool0->setObjectName(QStringLiteral("tool(0)"));
        tool0->setToolTip(QStringLiteral("Crear un nuevo esquema"));
        sel = new QLineEdit(&win);
        sel->setObjectName(QStringLiteral("cuadrosel"));
    }
    QMainWindow win;
    QMenu *archivo;
    QAction *nuevo;
    QAction *ayuda;
    QToolButton *tool0;
    QLineEdit *sel;
};

TEST_F(IdiomaTest, TraducirObjetosWritesCaptionsAndToolTipsByName)
{
    Ambos();
    Ventana v;
    const FilaTraduccion filas[] = {
        {"1", "mArchivo", Destino::Caption},
        {"t", "mNuevo", Destino::Caption},
        {"59", "mQuickHelp", Destino::Caption},
        {"help", "mQuickHelp", Destino::Caption},
        {"t", "tool(0)", Destino::ToolTip},
        {"nada", "cuadrosel", Destino::ToolTip},
        {"t", "noexiste", Destino::Caption},
        {"t", "Form1", Destino::Caption},
    };
    v.sel->setToolTip(QStringLiteral("antes"));
    TraducirObjetos(&v.win, QStringLiteral("main"), filas);
    EXPECT_EQ(SeccionActual, QStringLiteral("main"));
    EXPECT_EQ(v.archivo->title(), QStringLiteral("  &Archivo  "));
    EXPECT_EQ(v.nuevo->text(), U("Título"));
    // Both rows write the quick-help entry; the later one stays.
    EXPECT_EQ(v.ayuda->text(), QStringLiteral("Help topics"));
    EXPECT_EQ(v.tool0->toolTip(), U("Título"));
    // A key missing from both files empties the target.
    EXPECT_EQ(v.sel->toolTip(), QString());
    EXPECT_EQ(v.win.windowTitle(), U("Título"));
}

// A name carried by several objects reaches the one findChild finds: a
// child of the window before anything deeper, else the first found under
// each child in turn, at any depth; the window itself before all.
TEST_F(IdiomaTest, TraducirObjetosReachesTheFirstObjectOfAName)
{
    Ambos();
    QWidget win;
    win.setObjectName(QStringLiteral("Form1"));
    auto hijo = [](QWidget *parent, const char *name) {
        auto *w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // win: a(b(c(directo, hondo)), profundo), b2(profundo(x), hondo), directo,
    // Form1
    QWidget *a = hijo(&win, "a");
    QWidget *b = hijo(a, "b");
    QWidget *c = hijo(b, "c");
    QWidget *directoHondo = hijo(c, "directo");
    QWidget *hondo = hijo(c, "hondo");
    QWidget *profundoEnA = hijo(a, "profundo");
    QWidget *b2 = hijo(&win, "b2");
    QWidget *profundoEnB2 = hijo(b2, "profundo");
    QWidget *x = hijo(profundoEnB2, "x");
    QWidget *hondoEnB2 = hijo(b2, "hondo");
    QWidget *directo = hijo(&win, "directo");
    QWidget *otroForm = hijo(&win, "Form1");
    const QWidget *todos[] = {&win, a, b, c, directoHondo, hondo, profundoEnA, b2, profundoEnB2, x, hondoEnB2,
                             directo, otroForm};
    struct Caso
    {
        const char *name;
        QWidget *expected;
    };
    const Caso casos[] = {
        {"directo", directo}, {"hondo", hondo}, {"profundo", profundoEnA},
        {"x", x},             {"Form1", &win},  {"c", c},
    };
    for (const Caso &caso : casos) {
        win.setWindowTitle(QString());
        for (QWidget *w : win.findChildren<QWidget *>())
            w->setWindowTitle(QString());
        // Each row looks its name up: the second finds the same object.
        const FilaTraduccion filas[] = {{"t", caso.name, Destino::Caption}, {"t", caso.name, Destino::Caption}};
        TraducirObjetos(&win, QStringLiteral("main"), filas);
        for (const QWidget *w : todos)
            EXPECT_EQ(w->windowTitle() == U("Título"), w == caso.expected)
                << caso.name << " / " << w->objectName().toStdString();
    }
}

TEST_F(IdiomaTest, TraducirObjetosWithoutTheCurrentFileChangesNothing)
{
    Copiar(QStringLiteral("English.ini"), QStringLiteral("English.ini"));
    IdiomaActual = QStringLiteral("borrado.ini");
    Ventana v;
    SeccionActual = QStringLiteral("messages");
    TraducirObjetos(&v.win, QStringLiteral("main"), TablaMain());
    EXPECT_EQ(SeccionActual, QStringLiteral("main"));
    EXPECT_EQ(v.archivo->title(), QStringLiteral("  &Archivo  "));
    EXPECT_EQ(v.nuevo->text(), QStringLiteral("Nuevo"));
    EXPECT_EQ(v.tool0->toolTip(), QStringLiteral("Crear un nuevo esquema"));
    // Messages still fall back to English.
    EXPECT_EQ(LeerMensaje(1), QStringLiteral("One"));
}

// ---- The shipped language files ----

// Every message key the program asks for.
const char *const kMensajes[] = {
    "1",  "2",  "4",  "5",  "6",  "7",  "9",   "11",  "12",  "13",  "14",  "17",  "19",
    "20", "21", "22", "22a", "22b", "23", "24", "25", "26",  "27",  "30",  "33",  "34",
    "35", "36", "37", "38", "40", "41", "c1",  "c2",  "c3",  "c4",  "c5",  "c6",  "c7",
    "c8", "c9", "c10", "c11", "c12", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8",
    "m9", "m10", "m11", "m12", "m13",
};

TEST(IdiomaArchivos, ShippedFilesHoldEveryKey)
{
    const QString archivos[] = {kShipped + U("español.ini"), kShipped + U("English.ini")};
    for (const QString &f : archivos) {
        ASSERT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
        for (const char *k : kMensajes)
            EXPECT_FALSE(rf::IniFile::read(f, QStringLiteral("messages"), U(k)).isEmpty())
                << f.toStdString() << " messages/" << k;
        for (const FilaTraduccion &fila : TablaMain())
            EXPECT_FALSE(rf::IniFile::read(f, QStringLiteral("main"), U(fila.key)).isEmpty())
                << f.toStdString() << " main/" << fila.key;
    }
}

TEST(IdiomaArchivos, ShippedFilesAreWindows1252AndReadRight)
{
    const QString archivos[] = {kShipped + U("español.ini"), kShipped + U("English.ini")};
    for (const QString &f : archivos) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // 8-bit text: no UTF-8 byte-order mark, and a round trip through
        // Windows-1252 keeps every byte.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(rf::toCp1252(rf::fromCp1252(bytes)), bytes);
        // Accented letters are single bytes, not UTF-8 pairs.
        EXPECT_FALSE(bytes.contains("\xC3")) << f.toStdString();
    }
    QFile es(kShipped + U("español.ini"));
    ASSERT_TRUE(es.open(QIODevice::ReadOnly));
    EXPECT_TRUE(es.readAll().contains("f\xE1" "cil")); // "fácil"

    const auto program = rf::test::ScopedEnv("RAMIFLOXIA_PROGRAM_DIR", RAMIFLOXIA_SOURCE_DIR "/resources");
    const auto idioma = rf::test::ScopedReplace(IdiomaActual, U("español.ini"));
    const auto seccion = rf::test::ScopedReplace(SeccionActual, SeccionActual);
    EXPECT_EQ(LeerMensaje(QStringLiteral("c3")), U("Modo fácil"));
    EXPECT_EQ(LeerMensaje(21), U("¿Desea que los esquemas (archivos *.qzm) se abran con Ramifloxia?"));
    // The welcome text: three parts joined, with a blank line between them.
    const QString bienvenida = LeerMensaje(22) + LeerMensaje(QStringLiteral("22a"))
                               + LeerMensaje(QStringLiteral("22b"));
    EXPECT_TRUE(bienvenida.startsWith(U("¡Bienvenido a Ramifloxia!\r\n\r\nCon")));
    EXPECT_EQ(bienvenida.count(QStringLiteral("\r\n\r\n")), 2);
    SeccionActual = QStringLiteral("main");
    EXPECT_EQ(LeerTexto(1), QStringLiteral("  &Archivo  "));
    EXPECT_EQ(LeerTexto(QStringLiteral("help")), QStringLiteral("Ayuda"));
    IdiomaActual = QStringLiteral("English.ini");
    EXPECT_EQ(LeerMensaje(QStringLiteral("c6")), QStringLiteral("Error"));
    SeccionActual = QStringLiteral("main");
    EXPECT_EQ(LeerTexto(1), QStringLiteral("  &File  "));
}

} // namespace

// Plug-in libraries: found by their metadata in the program's plug-in
// folder, created by ProgID, started with Main, their menu entries and
// call-backs, and the error box of a failing entry.
#include "plugin_fixture.h"

#include "app/box_control.h"
#include "plugins/plugin_folder.h"

#include <QFileInfo>
#include <QMenu>

using rf::Dispatch;
namespace pl = rf::plugins;

namespace {

QObject *Plugin(Form1 &f, int n)
{
    const QVariantList list = f.property("plugObj").toList();
    return n >= 1 && n <= list.size() ? list[n - 1].value<QObject *>() : nullptr;
}

} // namespace

TEST(PluginFolder, ProgIdIsTakenOnlyFromAnExactPrefixAndADottedName)
{
    const struct { const char *product; const char *progId; } cases[] = {
        {"qzm!qzmtwain.ctwain", "qzmtwain.ctwain"},
        {"qzm!sindot", ""},       // a ProgID without a dot is no plug-in
        {"QZM!otra.clase", ""},   // the prefix differs in case
        {"xqzm!otra.clase", ""},
        {"", ""},
        {"?", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pl::ProgIdOf(QString::fromLatin1(c.product)), QString::fromLatin1(c.progId)) << c.product;
}

TEST(PluginFolder, VersionStringsComeFromTheMetadataOnly)
{
    const auto v = pl::GetVersionStrings(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/SamplePlugins/libqzmmuestra.so"));
    EXPECT_EQ(v.ProductName, QStringLiteral("qzm!qzmmuestra.muestra"));
    EXPECT_EQ(v.CompanyName, QStringLiteral("Ramifloxia"));
    EXPECT_EQ(v.FileVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(v.OriginalFileName, QStringLiteral("libqzmmuestra.so"));
    // The control library carries no plug-in product name.
    EXPECT_EQ(pl::ProgIdOf(pl::GetVersionStrings(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/SamplePlugins/libqzmcontrol.so")).ProductName),
              QString());
    // Files that are no plug-in library of this program give eight empty texts.
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("libjunk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("qzm!fake.plugin not a library");
    junk.close();
    for (const QString &path : {junk.fileName(), dir.filePath(QStringLiteral("missing.so")),
                                QString::fromLatin1(RAMIFLOXIA_BUILD_DIR "/Idiomas/English.ini")}) {
        const auto e = pl::GetVersionStrings(path);
        EXPECT_TRUE(e.ProductName.isEmpty() && e.CompanyName.isEmpty() && e.ProductVersion.isEmpty()) << path.toStdString();
    }
}

class PluginLibraryTest : public PluginFixture
{};

TEST_F(PluginLibraryTest, StartUpCreatesPluginsInFileOrderAndSkipsOtherFilesSilently)
{
    Put("libqzmmuestra.so");
    Put("libqzmcontrol.so");
    Write(QStringLiteral("libaaa_junk.so"), "not a library at all");
    Write(QStringLiteral("notas.txt"), "qzm!a.b");
    auto f = StartedWithPlugins();
    // One plug-in: the junk file and the control library take no number.
    ASSERT_EQ(f->property("plugObj").toList().size(), 1);
    QObject *p = Plugin(*f, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(Dispatch::get(p, QStringLiteral("Numero")).toInt(), 1);
    for (const auto &r : m_messages->log())
        ADD_FAILURE() << "unexpected message: " << r.text.toStdString();

    // Its entries: tags "!" + four digits + method.
    struct { const char *item; const char *caption; const char *tag; } entries[] = {
        {"mCPlug(1)", "Muestra: nuevo cuadro", "!0001EntryPoint"},
        {"mCPlug(2)", "Muestra: fallar", "!0001Fallar"},
        {"mCPlug(3)", "Muestra: salir", "!0001Salir"},
        {"mEPlug(1)", "Muestra: exportar", "!0001Exportar"},
        {"mHlpMnu(1)", "Muestra: ayuda", "!0001Ayuda"},
    };
    for (const auto &e : entries) {
        QAction *a = f->MenuItem(QString::fromLatin1(e.item));
        ASSERT_TRUE(a) << e.item;
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(Tag(a), QString::fromLatin1(e.tag));
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << e.item;
    }
    EXPECT_TRUE(f->MenuItem(QStringLiteral("mSep15"))->isVisible());
    EXPECT_TRUE(f->MenuItem(QStringLiteral("mSep19"))->isVisible());
    // The export entry stands in the export menu, after the separator.
    QMenu *exportar = nullptr;
    for (QObject *o : f->MenuItem(QStringLiteral("mEPlug(1)"))->associatedObjects())
        if ((exportar = qobject_cast<QMenu *>(o)))
            break;
    ASSERT_TRUE(exportar);
    EXPECT_EQ(exportar->actions().last(), f->MenuItem(QStringLiteral("mEPlug(1)")));
    // Classic menu style: the picture the plug-in handed is not shown.
    EXPECT_TRUE(f->MenuItem(QStringLiteral("mCPlug(1)"))->icon().isNull());
}

TEST_F(PluginLibraryTest, WithoutPluginsTheMenusKeepOnlyTheirHeadingAndSeparatorsStayHidden)
{
    auto f = StartedWithPlugins();
    EXPECT_TRUE(f->MenuItem(QStringLiteral("mCPlug(0)")));
    EXPECT_FALSE(f->MenuItem(QStringLiteral("mCPlug(1)")));
    EXPECT_FALSE(f->MenuItem(QStringLiteral("mSep15"))->isVisible());
    EXPECT_FALSE(f->MenuItem(QStringLiteral("mSep19"))->isVisible());
    EXPECT_TRUE(f->property("plugObj").toList().isEmpty());
}

TEST_F(PluginLibraryTest, EntriesRunThePluginWhichDrivesTheWindowByName)
{
    Put("libqzmmuestra.so");
    auto f = StartedWithPlugins();
    QObject *p = Plugin(*f, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(Dispatch::call(f.get(), QStringLiteral("getlngname")).toString(), QStringLiteral("español.ini"));

    // EntryPoint: a new box holding the language's file name.
    const int before = f->CuadroCount();
    f->MenuItem(QStringLiteral("mCPlug(1)"))->trigger();
    ASSERT_EQ(f->CuadroCount(), before + 1);
    EXPECT_EQ(Dispatch::get(f->cuadro(before), QStringLiteral("Caption")).toString(),
              QStringLiteral("Muestra español.ini"));

    // Exportar: the diagram written to the plug-in's file.
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("muestra.qzm"));
    Dispatch::set(p, QStringLiteral("RutaExportar"), path);
    f->MenuItem(QStringLiteral("mEPlug(1)"))->trigger();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("ramifloxia-binary"));

    // Ayuda, from the help menu.
    f->MenuItem(QStringLiteral("mHlpMnu(1)"))->trigger();
    EXPECT_EQ(Dispatch::get(p, QStringLiteral("LlamadasAyuda")).toInt(), 1);
    EXPECT_EQ(Dispatch::get(p, QStringLiteral("Idioma")).toString(), QStringLiteral("español.ini"));
    EXPECT_TRUE(m_messages->log().isEmpty());
}

TEST_F(PluginLibraryTest, FailingEntriesShowOneErrorBoxAndTheProgramGoesOn)
{
    Put("libqzmmuestra.so");
    auto f = StartedWithPlugins();
    QObject *p = Plugin(*f, 1);
    ASSERT_TRUE(p);
    // Entries added later by name: a method the plug-in lacks, a plug-in
    // number that does not exist.
    Dispatch::call(f.get(), QStringLiteral("AddPluginMenu"), {1, QStringLiteral("sin método"), QStringLiteral("NoExiste")});
    Dispatch::call(f.get(), QStringLiteral("addhelpmenu"), {7, QStringLiteral("sin plug-in"), QStringLiteral("Ayuda")});
    const struct { const char *item; const char *number; const char *error; } cases[] = {
        {"mCPlug(2)", "1", "440"},   // the plug-in method throws
        {"mCPlug(4)", "1", "438"},   // no such method
        {"mHlpMnu(2)", "7", "9"},    // no such plug-in
    };
    for (const auto &c : cases) {
        m_messages->clear();
        QAction *a = f->MenuItem(QString::fromLatin1(c.item));
        ASSERT_TRUE(a) << c.item;
        a->trigger();
        ASSERT_EQ(m_messages->log().size(), 1) << c.item;
        const auto &m = m_messages->log().first();
        EXPECT_EQ(m.title, QStringLiteral("Error"));
        EXPECT_TRUE(m.style & rf::MsgCritical);
        const QStringList lines = m.text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4) << m.text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Se produjo un error al ejecutar el plug-in."));
        EXPECT_EQ(lines[1], QStringLiteral("Plug-in número: ") + QString::fromLatin1(c.number));
        EXPECT_EQ(lines[2], QStringLiteral("Error número: ") + QString::fromLatin1(c.error));
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Descripción: "))) << lines[3].toStdString();
    }
    // The failing call-back came back to the plug-in as its own error.
    EXPECT_EQ(Dispatch::get(p, QStringLiteral("UltimoError")).toInt(), 438);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(PluginLibraryTest, WithTheEnhancedMenuStyleTheEntryShowsThePicture)
{
    SetIni("advanced", "usemenu", QStringLiteral("1"));
    auto f = StartedWithPlugins();
    ASSERT_TRUE(f->get_eMenu());
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    Dispatch::call(f.get(), QStringLiteral("AddPluginMenu"), {3, QStringLiteral("con dibujo"), QStringLiteral("X"), img});
    QAction *a = f->MenuItem(QStringLiteral("mCPlug(1)"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_EQ(Tag(a), QStringLiteral("!0003X"));
}

// A save or an export onto a target that is not a regular file (here a
// FIFO) is refused, and the user is told why in the interface language: the
// text of the language file the program started with, or the English file's
// text when that language leaves it out.
#include "form_fixture.h"

#include "model/idioma.h"
#include "tests/support/scoped_global.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

class RefusedTarget : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        // A language of its own that leaves the refusal text out.
        QFile f(m_prog.path() + QStringLiteral("/Idiomas/sinclave.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[messages]\r\nc6=Fallo\r\n");
    }

    QTemporaryDir m_out;
};

bool IsFifo(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST_F(RefusedTarget, TheUserIsToldWhyInTheInterfaceLanguage)
{
    const QString spanish = QString::fromUtf8(
        "No es un archivo normal (es un dispositivo, una tubería o una carpeta), así que se ha dejado como estaba.");
    const QString english =
        QStringLiteral("It is not an ordinary file (it is a device, a pipe or a folder), so it was left as it is.");
    const struct Language
    {
        const char *file;
        QString reason;
    } languages[] = {
        {"español.ini", spanish},
        {"English.ini", english},
        {"sinclave.ini", english},  // the key is missing: the English file's text
    };
    const struct Save
    {
        const char *name;
        std::function<void(Form1 &, const QString &)> run;
        bool namesTarget;  // the GIF export's message does not name its file
    } saves[] = {
        {"diagram", [](Form1 &f, const QString &p) { f.GuardarEsquema(p, true); }, true},
        {"bitmap", [](Form1 &f, const QString &p) { f.GuardarBitmap(p, QVariant(), 0, false); }, true},
        {"jpeg", [](Form1 &f, const QString &p) { f.GuardarJPG(p, 80, QStringLiteral("2x2"), 0, QString()); }, true},
        {"gif", [](Form1 &f, const QString &p) { f.GuardarGIF2(p); }, false},
        {"web page", [](Form1 &f, const QString &p) { f.GuardarHTML(p); }, true},
        {"word processor", [](Form1 &f, const QString &p) { f.ExportarWord(true, p); }, true},
    };
    // The start-up sets the language; it is put back at the end.
    const auto idioma = rf::test::ScopedReplace(modIdioma::IdiomaActual, modIdioma::IdiomaActual);
    const auto seccion = rf::test::ScopedReplace(modIdioma::SeccionActual, modIdioma::SeccionActual);
    const QString fifo = m_out.filePath(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const Language &language : languages) {
        SetIni("Main", "Language", QString::fromUtf8(language.file));
        auto f = Started();
        ASSERT_EQ(modIdioma::IdiomaActual, QString::fromUtf8(language.file));
        for (const Save &save : saves) {
            SCOPED_TRACE(std::string(language.file) + ", " + save.name);
            m_messages->clear();
            save.run(*f, fifo);
            // One message says why the target was left alone.
            ASSERT_EQ(m_messages->log().size(), 1);
            EXPECT_EQ(m_messages->log()[0].text.contains(fifo), save.namesTarget);
            EXPECT_TRUE(m_messages->log()[0].text.contains(language.reason)) << m_messages->log()[0].text.toStdString();
            EXPECT_TRUE(IsFifo(fifo));
        }
    }
    // Nothing was written beside the FIFO.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("tuberia")});
}

} // namespace

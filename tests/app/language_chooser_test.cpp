// The language chooser `lG` as the main window shows it from `mIdioma`:
// the list of language files, Spanish on opening, the live translation of
// the main window and of the chooser, and storing the choice.
#include "form_fixture.h"

#include "app/ventanas.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "platform/ini_file.h"
#include "windows/language_chooser.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The text of one key of a section of a language file of the program folder.
QString FileText(const QString &folder, const char *file, const char *section, const char *key)
{
    return modIdioma::ExpandirEscapes(rf::IniFile::read(folder + QStringLiteral("/Idiomas/") + QString::fromUtf8(file),
                                                        QString::fromLatin1(section), QString::fromLatin1(key)));
}

QStringList Lines(const QListWidget *list)
{
    QStringList l;
    for (int i = 0; i < list->count(); ++i)
        l << list->item(i)->text();
    return l;
}

} // namespace

class LanguageChooserTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The program runs in English until the chooser says otherwise.
        SetIni("Main", "Language", QStringLiteral("English.ini"));
    }

    QString Es(const char *section, const char *key) const { return FileText(m_prog.path(), "español.ini", section, key); }
    QString En(const char *section, const char *key) const { return FileText(m_prog.path(), "English.ini", section, key); }

    // Picks `mIdioma` and hands the chooser, once it shows, to `use`, which
    // must close it.
    void Choose(Form1 &f, const std::function<void(rf::LanguageChooser &)> &use)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *lG = qobject_cast<rf::LanguageChooser *>(rf::Ventanas::Find(QStringLiteral("lG")));
            if (!lG || !lG->isVisible())
                return;
            poll.stop();
            seen = true;
            EXPECT_TRUE(lG->isModal() || lG->windowModality() != Qt::NonModal);
            use(*lG);
            if (lG->isVisible())
                lG->close();
        });
        poll.start(5);
        QAction *m = f.MenuItem(QStringLiteral("mIdioma"));
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->isEnabled());
        m->trigger();
        poll.stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(rf::Ventanas::Find(QStringLiteral("lG")), nullptr);
    }

    QString Stored() const { return rf::IniFile::read(Ini(), QStringLiteral("Main"), QStringLiteral("Language")); }
    static QString MenuText(Form1 &f, const char *item) { return f.MenuItem(QString::fromLatin1(item))->text(); }
};

// Opening makes Spanish the running language; the list holds the language
// files by name without their extension, nothing selected. Closing at once
// keeps Spanish running and the stored language for the next start.
TEST_F(LanguageChooserTest, OpeningShowsSpanishAndClosingKeepsTheStoredLanguage)
{
    auto f = Started();
    ASSERT_EQ(MenuText(*f, "mNuevo"), En("main", "2"));
    Choose(*f, [&](rf::LanguageChooser &lG) {
        EXPECT_EQ(Lines(lG.idiomas()), (QStringList{QStringLiteral("English"), QStringLiteral("español")}));
        EXPECT_TRUE(lG.idiomas()->selectedItems().isEmpty());
        // Nor is any line drawn as chosen: none is current, and the list does
        // not take the first focus (which would make its first line current).
        EXPECT_EQ(lG.idiomas()->currentItem(), nullptr);
        EXPECT_EQ(lG.focusWidget(), lG.aceptar());
        EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("español.ini"));
        EXPECT_EQ(MenuText(*f, "mNuevo"), Es("main", "2"));
        EXPECT_EQ(lG.windowTitle(), Es("lg", "1"));
        EXPECT_EQ(lG.aceptar()->text(), Es("lg", "3"));
        EXPECT_TRUE(lG.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        lG.close();
    });
    EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("español.ini"));
    EXPECT_EQ(MenuText(*f, "mNuevo"), Es("main", "2"));
    EXPECT_EQ(Stored(), QStringLiteral("English.ini"));
    // The main window's file list keeps the language folder's files.
    EXPECT_EQ(rf::Dispatch::call(rf::Dispatch::findChild(f.get(), QStringLiteral("file")), QStringLiteral("ListCount"))
                  .toInt(),
              2);
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// A click translates the chooser and the main window at once; the button
// stores that language.
TEST_F(LanguageChooserTest, ClickingALanguageShowsItAndTheButtonStoresIt)
{
    SetIni("Main", "Language", QStringLiteral("español.ini"));
    auto f = Started();
    Choose(*f, [&](rf::LanguageChooser &lG) {
        lG.idiomas()->setCurrentRow(0);  // English
        EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("English.ini"));
        EXPECT_EQ(MenuText(*f, "mNuevo"), En("main", "2"));
        EXPECT_EQ(lG.windowTitle(), En("lg", "1"));
        EXPECT_EQ(lG.Label1()->text(), En("lg", "2"));
        EXPECT_EQ(lG.aceptar()->text(), En("lg", "3"));
        lG.aceptar()->click();
    });
    EXPECT_EQ(Stored(), QStringLiteral("English.ini"));
    EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("English.ini"));
    EXPECT_EQ(MenuText(*f, "mNuevo"), En("main", "2"));
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// "Usar mi idioma" without a click stores Spanish.
TEST_F(LanguageChooserTest, UsingMyLanguageWithoutAClickStoresSpanish)
{
    auto f = Started();
    Choose(*f, [&](rf::LanguageChooser &lG) { lG.aceptar()->click(); });
    EXPECT_EQ(Stored(), QStringLiteral("español.ini"));
}

// Only files ending in ".ini" are listed, in name order; a missing language
// folder gives an empty list.
TEST_F(LanguageChooserTest, TheListShowsOnlyLanguageFilesInNameOrder)
{
    const QString folder = m_prog.path() + QStringLiteral("/Idiomas/");
    for (const char *name : {"Deutsch.ini", "notas.txt", "Italiano.ini.bak", "zz"}) {
        QFile file(folder + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[messages]\r\n");
    }
    auto f = Started();
    Choose(*f, [&](rf::LanguageChooser &lG) {
        EXPECT_EQ(Lines(lG.idiomas()),
                  (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("español")}));
    });
    ASSERT_TRUE(QDir(folder).removeRecursively());
    Choose(*f, [&](rf::LanguageChooser &lG) { EXPECT_EQ(lG.idiomas()->count(), 0); });
}

// A choice that cannot be stored: message 30 titled "c6", then the chooser
// closes and the program keeps the chosen language for this run.
TEST_F(LanguageChooserTest, AChoiceThatCannotBeStoredIsTold)
{
    auto f = Started();
    // The settings file cannot be written: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(Ini()));
    ASSERT_TRUE(QDir().mkpath(Ini()));
    Choose(*f, [&](rf::LanguageChooser &lG) {
        lG.idiomas()->setCurrentRow(0);
        lG.aceptar()->click();
        EXPECT_FALSE(lG.isVisible());
    });
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].text, modIdioma::LeerMensaje(30));
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_EQ(m_messages->log()[0].style, rf::MsgCritical);
    EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("English.ini"));
}

// The setting written in UTF-8 by the user's editor (the chooser writes
// Windows-1252) names the same language file: the window's messages and the
// toolkit's texts of the file windows speak it, as the menus do, and a
// plug-in is told the same name.
TEST_F(LanguageChooserTest, ALanguageNameWrittenInUtf8SpeaksThatLanguageEverywhere)
{
    QFile ini(Ini());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Main]\nLanguage=espa\xC3\xB1ol.ini\n");
    ini.close();
    auto f = Started();
    EXPECT_EQ(modIdioma::IdiomaActual, QStringLiteral("español.ini"));
    EXPECT_EQ(f->GetLngName(), QStringLiteral("español.ini"));
    EXPECT_EQ(MenuText(*f, "mNuevo"), Es("main", "2"));
    // Ctrl+Z with nothing to undo.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    m_messages->clear();
    QTest::keyClick(f.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].text, Es("messages", "20"));
    EXPECT_NE(Es("messages", "20"), En("messages", "20"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// The help: the help button of the dialogs, the help window `aa` that
// Form1.Ayuda shows, the help texts of both language files and the help
// pages that F1 opens. Windows are made as the program makes them.
#include "form_fixture.h"

#include "app/window_host.h"
#include "app/box_edit_dialog.h"
#include "app/menus.h"
#include "app/ventanas.h"
#include "controls/help_button.h"
#include "controls/tab_strip.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "platform/ini_file.h"
#include "windows/help_page.h"
#include "windows/help_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

namespace {

const QString kHelp = QStringLiteral("help");

// The help text as the window shows it: the lookup's line breaks become
// the text box's.
QString Shown(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString Topic(const QString &key)
{
    modIdioma::SeccionActual = kHelp;
    return modIdioma::LeerTexto(key);
}

} // namespace

class Help : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_services.opener = [this](const QUrl &u, const std::function<void()> &) {
            m_opened << u;
            return m_openerWorks;
        };
    }

    struct Seen
    {
        bool shown = false;
        QString caption, text, button;
        bool onTop = false, readOnly = false, modal = false;
    };

    // Runs `press` (which asks for help) and records the help window that
    // it shows, then closes the window with "Aceptar".
    Seen HelpOf(const std::function<void()> &press)
    {
        Seen seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *aa = qobject_cast<rf::HelpWindow *>(rf::Ventanas::Find(QStringLiteral("aa")));
            if (!aa || !aa->isVisible())
                return;
            poll.stop();
            seen.shown = true;
            seen.caption = aa->windowTitle();
            seen.text = aa->texto()->toPlainText();
            seen.button = aa->aceptar()->text();
            seen.onTop = aa->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.readOnly = aa->texto()->isReadOnly();
            seen.modal = aa->isModal() || aa->windowModality() != Qt::NonModal;
            aa->aceptar()->click();
        });
        poll.start(5);
        press();
        poll.stop();
        return seen;
    }

    // Presses the help button of a window.
    static void Press(QWidget *window)
    {
        ASSERT_NE(window, nullptr);
        auto *hp1 = window->findChild<hP *>(QStringLiteral("hp1"));
        ASSERT_NE(hp1, nullptr) << window->objectName().toStdString();
        EXPECT_TRUE(hp1->isEnabled()) << window->objectName().toStdString();
        // 375 x 375 twips.
        EXPECT_EQ(hp1->size(), QSize(25, 25)) << window->objectName().toStdString();
        EXPECT_EQ(hp1->b()->geometry(), QRect(0, 0, 25, 25));
        hp1->b()->click();
    }

    QList<QUrl> m_opened;
    bool m_openerWorks = true;
};

// Guards: a dialog asking for the wrong topic, or dropping the second text
// of the topics that have one.
TEST_F(Help, EachDialogShowsTheHelpOfItsTopic)
{
    auto f = Started();
    struct Case
    {
        const char *window;
        const char *tema;
        bool segunda;
    } cases[] = {
        {"sv", "sv1", false}, {"op", "op1", true}, {"cl", "cl1", true},  {"gr", "gr1", false},
        {"gd", "gd1", false}, {"fl", "fl1", false}, {"ht", "ht1", true}, {"jp", "jp1", true},
        {"ps", "ps1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        QWidget *w = rf::Ventanas::Load(f->windowHost(), QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        w->show();
        const Seen seen = HelpOf([&] { Press(w); });
        ASSERT_TRUE(seen.shown);
        const QString tema = QString::fromLatin1(c.tema);
        QString expected = Topic(tema);
        ASSERT_FALSE(expected.isEmpty());
        if (c.segunda) {
            const QString second = Topic(tema + QLatin1Char('a'));
            ASSERT_FALSE(second.isEmpty());
            // The two texts follow each other with nothing between them.
            expected += second;
        }
        EXPECT_EQ(seen.text, Shown(expected));
        // Modal, over the dialog that asked, which stays open beneath it.
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(w->isVisible());
        delete w;
    }
}

// The box dialog always asks for tx0 alone; the advanced settings dialog for
// the page shown: ad4 alone on page 4, ad5 followed by ad5a on page 5.
TEST_F(Help, TheBoxDialogAndThePagesOfTheAdvancedSettings)
{
    auto f = Started();
    BoxEditDialog *tx = BoxEditDialog::Abrir(f->windowHost().BoxEdit());
    Seen seen = HelpOf([&] { Press(tx); });
    EXPECT_EQ(seen.text, Shown(Topic(QStringLiteral("tx0"))));
    EXPECT_FALSE(seen.text.isEmpty());
    delete tx;

    QWidget *ad = rf::Ventanas::Show(f->windowHost(), QStringLiteral("ad"), 0);
    ASSERT_NE(ad, nullptr);
    auto *tabs = ad->findChild<ctlTabs *>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    const struct
    {
        int page;
        QString text;
    } pages[] = {
        {1, Topic(QStringLiteral("ad1")) + Topic(QStringLiteral("ad1a"))},
        {2, Topic(QStringLiteral("ad2")) + Topic(QStringLiteral("ad2a"))},
        {3, Topic(QStringLiteral("ad3"))},
        {4, Topic(QStringLiteral("ad4"))},
        {5, Topic(QStringLiteral("ad5")) + Topic(QStringLiteral("ad5a"))},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        tabs->setSelectedTab(p.page);
        seen = HelpOf([&] { Press(ad); });
        EXPECT_EQ(seen.text, Shown(p.text));
    }
    delete ad;
}

// The window keeps its own texts in every language, stays above the other
// windows, and leaves the lookups reading the help section.
TEST_F(Help, TheHelpWindowAndTheSectionItLeaves)
{
    SetIni("Main", "Language", QStringLiteral("English.ini"));
    auto f = Started();
    modIdioma::SeccionActual = QStringLiteral("messages");
    const Seen seen = HelpOf([&] { f->Ayuda(QStringLiteral("gd1"), false); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Ayuda de Ramifloxia"));
    EXPECT_EQ(seen.button, QStringLiteral("Aceptar"));
    EXPECT_TRUE(seen.onTop);
    EXPECT_TRUE(seen.readOnly);
    // English text, from the English file.
    EXPECT_EQ(seen.text, Shown(rf::IniFile::read(m_prog.path() + QStringLiteral("/Idiomas/English.ini"), kHelp,
                                                 QStringLiteral("gd1"))));
    EXPECT_EQ(modIdioma::SeccionActual, kHelp);
    // A plain lookup now reads the help section.
    EXPECT_EQ(modIdioma::LeerTexto(QStringLiteral("gd1")), Topic(QStringLiteral("gd1")));
    // The window is gone once closed.
    EXPECT_EQ(rf::Ventanas::Find(QStringLiteral("aa")), nullptr);
    EXPECT_FALSE(f->IsFormLoaded(QStringLiteral("aa")));
}

// Through the dispatcher, as plug-ins call it; a topic no file holds shows
// an empty window and no message.
TEST_F(Help, AyudaByNameAndAMissingTopic)
{
    auto f = Started();
    Seen seen = HelpOf([&] {
        rf::Dispatch::call(f.get(), QStringLiteral("ayuda"), {QStringLiteral("cl1"), true});
    });
    EXPECT_EQ(seen.text, Shown(Topic(QStringLiteral("cl1")) + Topic(QStringLiteral("cl1a"))));
    seen = HelpOf([&] { f->Ayuda(QStringLiteral("zz9"), true); });
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.text.isEmpty());
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// Guards: a topic one of the shipped files lacks, a text the 254-character
// cut of the lookup would shorten, a help page that is not shipped.
TEST_F(Help, BothLanguageFilesCarryEveryTopic)
{
    const QStringList topics = {"sv1", "op1", "op1a", "tx0", "cl1", "cl1a", "gr1", "gd1", "fl1", "ad1", "ad1a",
                                "ad2", "ad2a", "ad3",  "ad4", "ad5", "ad5a", "ht1", "ht1a", "jp1", "jp1a", "ps1"};
    for (const char *file : {"español.ini", "English.ini"}) {
        const QString path = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/Idiomas/") + QString::fromUtf8(file);
        SCOPED_TRACE(file);
        QSet<QString> texts;
        for (const QString &t : topics) {
            const QString v = rf::IniFile::read(path, kHelp, t);
            EXPECT_FALSE(v.isEmpty()) << t.toStdString();
            EXPECT_LE(v.size(), 254) << t.toStdString();
            texts.insert(v);
        }
        EXPECT_EQ(texts.size(), topics.size());
        const QString page = rf::IniFile::read(path, kHelp, QStringLiteral("file"));
        EXPECT_TRUE(QFile::exists(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/help/") + page)) << page.toStdString();
        EXPECT_FALSE(rf::IniFile::read(path, QStringLiteral("messages"), QStringLiteral("nohelp")).isEmpty());
    }
}

// F1 shows the page of the running language that ships beside the program,
// in the program's own help window, without the desktop's browser.
TEST_F(Help, F1ShowsTheHelpPageOfTheLanguageInItsOwnWindow)
{
    for (const char *lang : {"español.ini", "English.ini"}) {
        SCOPED_TRACE(lang);
        SetIni("Main", "Language", QString::fromUtf8(lang));
        auto f = Started();
        QAction *a = f->MenuItem(QStringLiteral("mQuickHelp"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), QKeySequence(Qt::Key_F1));
        m_opened.clear();
        a->trigger();
        EXPECT_TRUE(m_opened.isEmpty());
        auto *w = f->findChild<rf::HelpPageWindow *>(QStringLiteral("ayudaPrograma"));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        const bool english = QString::fromUtf8(lang) == QStringLiteral("English.ini");
        const QString page = english ? QStringLiteral("Ramifloxia-en.html") : QStringLiteral("Ramifloxia.html");
        EXPECT_EQ(w->pagina()->source(), QUrl::fromLocalFile(m_prog.path() + QStringLiteral("/help/") + page));
        // The caption is the page's own title.
        EXPECT_EQ(w->windowTitle(), w->pagina()->documentTitle());
        EXPECT_FALSE(w->windowTitle().isEmpty());
        EXPECT_TRUE(m_messages->log().isEmpty());
        // Asked again: the same window.
        a->trigger();
        EXPECT_EQ(f->findChildren<rf::HelpPageWindow *>().size(), 1);
    }
}

// The help page's section on box format says where the box colours are
// set, as the program does it: the tool bar's colour button opens the
// colour window for the background colour with the left button and for
// the text colour with the right; the Format menu is never said to set the
// background colour (it has no such item).
TEST_F(Help, TheFormatSectionSaysWhereBoxColoursAreSet)
{
    for (const char *lang : {"español.ini", "English.ini"}) {
        SCOPED_TRACE(lang);
        const bool english = QString::fromUtf8(lang) == QStringLiteral("English.ini");
        SetIni("Main", "Language", QString::fromUtf8(lang));
        auto f = Started();
        f->MenuItem(QStringLiteral("mQuickHelp"))->trigger();
        auto *w = f->findChild<rf::HelpPageWindow *>(QStringLiteral("ayudaPrograma"));
        ASSERT_TRUE(w);
        const QString text = w->pagina()->toPlainText();
        const QString heading = english ? QStringLiteral("Box format") : QStringLiteral("Formato de los cuadros");
        // The heading in the page (not in its table of contents), and the
        // paragraph under it.
        const qsizetype from = text.lastIndexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
        ASSERT_GE(from, 0);
        const QString section = text.mid(from, text.indexOf(QLatin1Char('\n'), from + heading.size() + 2) - from);
        const QString menu = english ? QStringLiteral("Format") : QStringLiteral("Formato");
        const QString background = english ? QStringLiteral("background colour") : QStringLiteral("color de fondo");
        for (const QString &sentence : section.split(QLatin1Char('.'))) {
            if (sentence.contains(menu))
                EXPECT_FALSE(sentence.contains(background)) << sentence.toStdString();
        }
        EXPECT_TRUE(section.contains(english ? QStringLiteral("left mouse button to choose their background colour")
                                             : QStringLiteral("botón izquierdo del ratón para elegir su color de fondo")))
            << section.toStdString();
        EXPECT_TRUE(section.contains(english ? QStringLiteral("right mouse button to choose their text colour")
                                             : QStringLiteral("botón derecho para elegir el color de su texto")))
            << section.toStdString();

        // What the button does: the colour window for the background with
        // the left button, for the text with the right.
        auto *button = f->findChild<QWidget *>(QStringLiteral("tool(9)"));
        ASSERT_NE(button, nullptr);
        const QString file = m_prog.path() + QStringLiteral("/Idiomas/") + QString::fromUtf8(lang);
        for (const auto &[mouse, key] : {std::pair{Qt::LeftButton, "t1"}, std::pair{Qt::RightButton, "t2"}}) {
            QTest::mouseClick(button, mouse);
            QWidget *cl = rf::Ventanas::Find(QStringLiteral("cl"));
            ASSERT_NE(cl, nullptr) << key;
            EXPECT_EQ(cl->windowTitle(), rf::IniFile::read(file, QStringLiteral("cl"), QString::fromLatin1(key)));
            delete cl;
        }
        EXPECT_EQ(rf::IniFile::read(file, QStringLiteral("cl"), QStringLiteral("t1")).toLower(), background);
    }
}

// The window follows the page's own links: a section, the page of the
// other language; a web address goes to the desktop.
TEST_F(Help, HelpWindowFollowsThePagesLinks)
{
    SetIni("Main", "Language", QStringLiteral("English.ini"));
    auto f = Started();
    f->MenuItem(QStringLiteral("mQuickHelp"))->trigger();
    auto *w = f->findChild<rf::HelpPageWindow *>(QStringLiteral("ayudaPrograma"));
    ASSERT_TRUE(w);
    QTextBrowser *b = w->pagina();
    const QUrl english = b->source();
    emit b->anchorClicked(QUrl(QStringLiteral("#links")));
    EXPECT_EQ(b->source().fileName(), english.fileName());
    emit b->anchorClicked(QUrl(QStringLiteral("Ramifloxia.html")));
    EXPECT_EQ(b->source(), QUrl::fromLocalFile(m_prog.path() + QStringLiteral("/help/Ramifloxia.html")));
    EXPECT_NE(w->windowTitle(), QString());
    b->backward();
    EXPECT_EQ(b->source().adjusted(QUrl::RemoveFragment), english);
    // A page that is not there loads nothing.
    emit b->anchorClicked(QUrl(QStringLiteral("missing.html")));
    EXPECT_EQ(b->source().adjusted(QUrl::RemoveFragment), english);
    EXPECT_TRUE(m_opened.isEmpty());
    emit b->anchorClicked(QUrl(QStringLiteral("https://example.org/more")));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0], QUrl(QStringLiteral("https://example.org/more")));
}

// No page to show: the user is told.
TEST_F(Help, F1SaysSoWhenThereIsNoHelpPage)
{
    SetIni("Main", "Language", QStringLiteral("español.ini"));
    auto f = Started();
    QAction *a = f->MenuItem(QStringLiteral("mQuickHelp"));
    ASSERT_TRUE(QDir(m_prog.path() + QStringLiteral("/help")).removeRecursively());
    m_messages->answerMessage(rf::AnswerOk);
    a->trigger();
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(f->findChild<rf::HelpPageWindow *>());
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_TRUE(m_messages->log()[0].text.contains(QDir::toNativeSeparators(m_prog.path() + QStringLiteral("/help/Ramifloxia.html"))));
}

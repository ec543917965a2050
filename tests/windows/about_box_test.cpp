// The About box as the main window opens it: its tree, the credits scroll,
// the background, the hint, the key buffer and every hidden word's effect
// on the open diagram and the program's state.
#include "tests/app/form_fixture.h"

#include "app/page_widget.h"
#include "app/ventanas.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "docfile/undo.h"
#include "windows/about_box.h"
#include "windows/about_box_parts.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using rf::AboutBox;
using Kind = rf::ScriptedMessages::Kind;

namespace {

constexpr qint32 Rgb(int r, int g, int b)
{
    return qint32(r | (g << 8) | (b << 16));
}

bool IsGrey(qint32 c)
{
    return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
}

// Deferred deletions (a window that unloaded itself) happen now.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class AboutBox_ : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        f = Started();
    }
    void TearDown() override
    {
        if (QWidget *w = rf::Ventanas::Find(QStringLiteral("ab")))
            delete w;
        f.reset();
        FormFixture::TearDown();
    }

    // The box as the menu item (F2) opens it.
    AboutBox *Open()
    {
        QAction *item = f->MenuItem(QStringLiteral("mAcercaDe"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->trigger();
        return qobject_cast<AboutBox *>(rf::Ventanas::Find(QStringLiteral("ab")));
    }

    // A diagram of three boxes: captions "ab", "cde", "", box 1 shows a
    // picture; links 0,1 and 1,2.
    void ThreeBoxes()
    {
        rf::Document &d = f->doc();
        while (d.Count() < 3)
            d.AddBoxFromBox0();
        d.SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("ab"));
        d.SetBoxValue(1, rf::BoxProp::Caption, QStringLiteral("cde"));
        d.SetBoxValue(2, rf::BoxProp::Caption, QString());
        d.SetBoxValue(1, rf::BoxProp::UsePicture, true);
        d.ClearLinks();
        d.Ligar(0, 1);
        d.Ligar(1, 2);
    }

    QTimer *Backup() const { return f->timer(QStringLiteral("CopiaSeguridad")); }

    QList<rf::ScriptedMessages::Request> Messages() const
    {
        QList<rf::ScriptedMessages::Request> out;
        for (const auto &r : m_messages->log())
            if (r.kind == Kind::Message)
                out << r;
        return out;
    }

    std::unique_ptr<Form1> f;
};

// Guards: the menu item and F2 reach a real window, modeless, made once.
TEST_F(AboutBox_, MenuItemShowsOneModelessToolWindowNamedAb)
{
    QAction *item = f->MenuItem(QStringLiteral("mAcercaDe"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(item->isEnabled());
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->objectName(), QStringLiteral("ab"));
    EXPECT_TRUE(ab->isVisible());
    EXPECT_TRUE(ab->isWindow());
    EXPECT_EQ(ab->windowModality(), Qt::NonModal);
    EXPECT_EQ(ab->windowType(), Qt::Tool);
    EXPECT_FALSE(ab->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(ab->parentWidget(), f.get());
    EXPECT_EQ(ab->size(), QSize(545, 409));  // 8175 x 6135 twips
    // A second use brings the same window forward.
    EXPECT_EQ(Open(), ab);
    EXPECT_EQ(f->findChildren<AboutBox *>().size(), 1);
    // The hidden field has the focus from the start.
    EXPECT_EQ(ab->focusWidget(), ab->Text1());
}

TEST_F(AboutBox_, TreeRectanglesLinesAndControlsStandWhereTheyBelong)
{
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    auto at = [&](const char *name) -> QWidget * {
        return qobject_cast<QWidget *>(rf::Dispatch::findChild(ab, QString::fromLatin1(name)));
    };
    // Pixels are twips / 15.
    const struct
    {
        const char *name;
        QRect px;
    } places[] = {
        {"Image1", {16, 16, 204, 153}},   {"Shape1", {16, 16, 204, 153}},   {"Image2", {24, 152, 97, 142}},
        {"sha(0)", {97, 189, 126, 42}},   {"sha(4)", {272, 8, 257, 65}},    {"sha(1)", {272, 96, 252, 31}},
        {"sha(3)", {272, 144, 217, 37}},  {"sha(2)", {272, 200, 97, 25}},   {"x", {272, 240, 217, 57}},
        {"sha(5)", {0, 0, 217, 57}},      {"Label1", {8, 320, 177, 65}},    {"command1", {200, 376, 89, 25}},
        {"tipEaster", {304, 376, 233, 33}}, {"Text1", {16, 528, 41, 19}},
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.name);
        QWidget *w = at(p.name);
        ASSERT_NE(w, nullptr);
        if (QLatin1String(p.name) == QLatin1String("Label1")) {
            // The backup note grows downwards when its last line would be cut.
            EXPECT_EQ(w->geometry().topLeft(), p.px.topLeft());
            EXPECT_EQ(w->width(), p.px.width());
            EXPECT_GE(w->height(), p.px.height());
            continue;
        }
        EXPECT_EQ(w->geometry(), p.px);
    }
    // The root is a rounded rectangle with a 3-pixel border; the others plain.
    auto shape = [&](const char *n) { return qobject_cast<rf::AboutShape *>(at(n)); };
    EXPECT_TRUE(shape("sha(0)")->Rounded());
    EXPECT_EQ(shape("sha(0)")->BorderWidth(), 3);
    EXPECT_EQ(shape("sha(0)")->FillColor(), QColor(255, 192, 128));
    EXPECT_EQ(shape("sha(4)")->FillColor(), QColor(255, 224, 192));
    EXPECT_EQ(shape("sha(1)")->FillColor(), QColor(255, 192, 192));
    EXPECT_EQ(shape("sha(3)")->FillColor(), QColor(224, 224, 224));
    EXPECT_EQ(shape("sha(2)")->FillColor(), QColor(255, 224, 192));
    EXPECT_EQ(shape("sha(5)")->FillColor(), QColor(255, 192, 192));
    EXPECT_EQ(shape("Shape1")->BorderColor(), QColor(128, 128, 128));
    EXPECT_EQ(shape("Shape1")->BorderWidth(), 3);
    EXPECT_FALSE(shape("Shape1")->FillColor().isValid());

    // The lines: root link, trunk, five branches, in twips.
    const int lines[7][4] = {
        {3330, 3105, 3675, 3105}, {3690, 570, 3690, 4050}, {3690, 585, 4080, 585},   {3690, 1695, 4080, 1695},
        {3690, 2445, 4080, 2445}, {3690, 3210, 4080, 3210}, {3690, 4050, 4080, 4050},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        auto *l = qobject_cast<rf::AboutLine *>(rf::Dispatch::findChild(ab, QStringLiteral("lin"), i));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ((std::array<int, 4>{l->X1(), l->Y1(), l->X2(), l->Y2()}),
                  (std::array<int, 4>{lines[i][0], lines[i][1], lines[i][2], lines[i][3]}));
        // Two pixels thick, across its length.
        const bool horizontal = lines[i][1] == lines[i][3];
        EXPECT_EQ(horizontal ? l->height() : l->width(), 2);
        EXPECT_EQ(horizontal ? l->width() : l->height(),
                  (horizontal ? lines[i][2] - lines[i][0] : lines[i][3] - lines[i][1]) / 15);
    }
    // Each branch ends on the left edge of its rectangle, at a height inside it.
    for (const char *n : {"sha(4)", "sha(1)", "sha(3)", "sha(2)", "x"}) {
        SCOPED_TRACE(n);
        const QRect r = at(n)->geometry();
        bool reached = false;
        for (int i = 2; i < 7; ++i) {
            auto *l = qobject_cast<rf::AboutLine *>(rf::Dispatch::findChild(ab, QStringLiteral("lin"), i));
            reached |= l->X2() / 15 == r.left() && l->Y2() / 15 >= r.top() && l->Y2() / 15 < r.bottom();
        }
        EXPECT_TRUE(reached);
    }
    // The hidden field lies below the visible area; the hint starts hidden.
    EXPECT_GE(ab->Text1()->y(), ab->height());
    EXPECT_FALSE(ab->tipEaster()->isVisible());
}

// Guards: in Spanish the last line of the backup note was cut off.
TEST_F(AboutBox_, TheBackupNoteShowsAllItsLines)
{
    const QString before = modIdioma::IdiomaActual;
    struct Restore
    {
        QString value;
        ~Restore() { modIdioma::IdiomaActual = value; }
    } restore{before};
    for (const char *language : {"español.ini", "English.ini"}) {
        SCOPED_TRACE(language);
        modIdioma::IdiomaActual = QString::fromUtf8(language);
        AboutBox *ab = Open();
        ASSERT_NE(ab, nullptr);
        auto *nota = ab->findChild<QLabel *>(QStringLiteral("Label1"));
        ASSERT_NE(nota, nullptr);
        EXPECT_GE(nota->height(), nota->heightForWidth(nota->width()));
        EXPECT_LE(nota->geometry().bottom(), ab->height());
        delete ab;
        Settle();
    }
}

TEST_F(AboutBox_, LoadTranslatesThenSetsTheStoredTexts)
{
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    // The window's texts come from section "ab" (the caption is key "5")...
    modIdioma::SeccionActual = QStringLiteral("ab");
    EXPECT_EQ(ab->windowTitle(), modIdioma::LeerTexto(QStringLiteral("5")));
    EXPECT_EQ(ab->command1()->text(), modIdioma::LeerTexto(QStringLiteral("6")));
    auto label = [&](const char *n) { return qobject_cast<QLabel *>(rf::Dispatch::findChild(ab, QString::fromLatin1(n))); };
    // The backup note names the copy where this instance writes it, not the
    // fixed path of the design text (a Windows drive does not exist here).
    // (The path may break after each separator: zero-width spaces there.)
    EXPECT_EQ(label("Label1")->text().remove(QChar(0x200B)),
              modIdioma::LeerTexto(QStringLiteral("1"))
                  .replace(QLatin1String("C:\\CopiaSeguridad.qzm"), QDir::toNativeSeparators(rf::BackupPath())));
    EXPECT_FALSE(label("Label1")->text().contains(QLatin1String("C:\\")));
    EXPECT_EQ(label("esq(4)")->text(), modIdioma::LeerTexto(QStringLiteral("3")));
    // ...except the title line, which the stored text replaces at once.
    EXPECT_EQ(label("esq(0)")->text(), QStringLiteral("Ramifloxia 5"));
    EXPECT_FALSE(label("esq(1)")->text().isEmpty());
    EXPECT_FALSE(ab->creditos()->text().isEmpty());
    auto link = [&](const char *n) {
        return qobject_cast<rf::HyperlinkLabel *>(rf::Dispatch::findChild(ab, QString::fromLatin1(n)));
    };
    // Two web links take one text as caption and target; the e-mail link two.
    for (const char *n : {"Hyperlink2", "Hyperlink3"}) {
        EXPECT_TRUE(link(n)->URL().startsWith(QStringLiteral("https://"))) << n;
        EXPECT_EQ(link(n)->Caption(), link(n)->URL()) << n;
    }
    EXPECT_TRUE(link("Hyperlink1")->URL().startsWith(QStringLiteral("mailto:")));
    EXPECT_NE(link("Hyperlink1")->Caption(), link("Hyperlink1")->URL());
    EXPECT_EQ(link("Hyperlink1")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The scrambling is one step both ways and hides the text.
    const QByteArray plain = QStringLiteral("¡Gracias por usar Ramifloxia!").toUtf8();
    EXPECT_NE(AboutBox::Mezclar(plain), plain);
    EXPECT_EQ(AboutBox::Mezclar(AboutBox::Mezclar(plain)), plain);
}

// Guards the wrap: the label comes in again from below once it has wholly
// left the viewport at the top, not earlier, not later.
TEST_F(AboutBox_, CreditsScrollOnePixelATickAndWrapBelowTheViewport)
{
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    EXPECT_TRUE(ab->Timer2()->isActive());
    EXPECT_EQ(ab->Timer2()->interval(), 100);
    EXPECT_EQ(ab->CreditosTop(), 720);
    EXPECT_EQ(ab->creditos()->pos(), QPoint(8, 48));
    ab->Timer2_Timer();
    EXPECT_EQ(ab->CreditosTop(), 705);
    EXPECT_EQ(ab->creditos()->y(), 47);

    const int height = ab->creditos()->height() * 15;
    ASSERT_GT(height, 855);  // a text taller than its viewport
    // Steps until the top has gone above minus the height.
    int ticks = 1;
    while (ab->CreditosTop() - 15 >= -height) {
        ab->Timer2_Timer();
        ++ticks;
    }
    EXPECT_GE(ab->CreditosTop(), -height);
    EXPECT_LT(ab->CreditosTop() - 15, -height);
    ab->Timer2_Timer();
    EXPECT_EQ(ab->CreditosTop(), 855);  // the viewport's inner height
    EXPECT_EQ(ab->creditos()->y(), 57);
    // And round again: the same number of steps brings it back.
    ab->Timer2_Timer();
    EXPECT_EQ(ab->CreditosTop(), 840);
    EXPECT_GT(ticks, 100);
}

TEST_F(AboutBox_, BackgroundIsWhiteWithAGreyGradientInTheLowerThirdAtEverySize)
{
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    for (const QSize size : {QSize(545, 409), QSize(700, 300)}) {
        SCOPED_TRACE(size.width());
        ab->resize(size);
        QCoreApplication::processEvents();
        const QImage &img = ab->Canvas();
        ASSERT_EQ(img.size(), size);
        const int start = int(std::nearbyint(size.height() * 2.0 / 3.0));
        EXPECT_EQ(img.pixelColor(size.width() - 1, 0), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(10, start - 1), QColor(Qt::white));
        // The bottom band is one step short of (200, 200, 200).
        const QColor bottom = img.pixelColor(size.width() / 2, size.height() - 1);
        EXPECT_EQ(bottom.red(), bottom.green());
        EXPECT_NEAR(bottom.red(), 201, 1);
        // Getting darker downwards.
        EXPECT_GT(img.pixelColor(5, start + 2).red(), img.pixelColor(5, size.height() - 5).red());
    }
}

TEST_F(AboutBox_, HintShowsOverTheCloseButtonAndTheButtonUnloads)
{
    QPointer<AboutBox> ab = Open();
    ASSERT_TRUE(ab);
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ab->command1(), &over);
    EXPECT_TRUE(ab->tipEaster()->isVisible());
    QMouseEvent away(QEvent::MouseMove, QPointF(400, 10), QPointF(400, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(ab, &away);
    EXPECT_FALSE(ab->tipEaster()->isVisible());
    QTest::mouseClick(ab->command1(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(ab);
    // A new load starts with an empty buffer and the credits at their place.
    AboutBox *again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Buffer().isEmpty());
    EXPECT_EQ(again->CreditosTop(), 720);
}

// Guards the buffer rules: upper-case letters, a character of its own for
// every other key (Shift included), and checks at every key.
TEST_F(AboutBox_, KeysJoinTheBufferAndOnlyAnUnbrokenWordMatches)
{
    ThreeBoxes();
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    QLineEdit *t = ab->Text1();
    QTest::keyClicks(t, QStringLiteral("ab1"));
    EXPECT_EQ(ab->Buffer(), QStringLiteral("AB1"));
    // Shift between the letters breaks the word.
    QTest::keyClicks(t, QStringLiteral("morve"));
    QTest::keyClick(t, Qt::Key_Shift);
    QTest::keyClick(t, Qt::Key_X);
    EXPECT_EQ(ab->Buffer().size(), 10);
    EXPECT_EQ(ab->Buffer().at(8), QChar(16));
    EXPECT_TRUE(Messages().isEmpty());
    // Earlier characters never stop a match; two words in a row both count.
    QTest::keyClicks(t, QStringLiteral("morvexmorvex"));
    EXPECT_EQ(Messages().size(), 2);
    // Upper case typed still matches (letters are compared lower-cased).
    QTest::keyClicks(t, QStringLiteral("MORVEX"));
    EXPECT_EQ(Messages().size(), 3);
    // A key that is neither letter nor digit never stands for a letter.
    for (int key : {int(Qt::Key_F1), int(Qt::Key_F5), int(Qt::Key_Ntilde), int(Qt::Key_Shift), int(Qt::Key_Return),
                    int(Qt::Key_Comma)})
        EXPECT_FALSE(AboutBox::CaracterDeTecla(key).isLetterOrNumber()) << key;
    EXPECT_EQ(AboutBox::CaracterDeTecla(Qt::Key_Q), QChar('Q'));
    EXPECT_EQ(AboutBox::CaracterDeTecla(Qt::Key_Shift), QChar(16));
    EXPECT_EQ(AboutBox::PalabrasOcultas().size(), 13);
    // No word ends another, so one key matches at most one word.
    for (const QString &a : AboutBox::PalabrasOcultas())
        for (const QString &b : AboutBox::PalabrasOcultas())
            if (a != b) {
                EXPECT_FALSE(a.endsWith(b)) << a.toStdString() << " " << b.toStdString();
            }
}

// A message that, as a real one does when it closes, leaves the main window
// active with the focus in it.
class MessageLeavingTheMainWindowActive : public rf::ScriptedMessages
{
public:
    QPointer<QWidget> main;
    int messageBox(QWidget *parent, const QString &text, int style, const QString &title) override
    {
        const int answer = rf::ScriptedMessages::messageBox(parent, text, style, title);
        if (main) {
            main->activateWindow();
            main->setFocus(Qt::OtherFocusReason);
        }
        return answer;
    }
};

TEST_F(AboutBox_, AfterAWordsMessageTheNextWordFollowsAtOnce)
{
    auto messages = std::make_shared<MessageLeavingTheMainWindowActive>();
    messages->main = f.get();
    rf::ScopedMessageHandler scoped(messages);
    AboutBox *ab = Open();
    ASSERT_NE(ab, nullptr);
    ASSERT_TRUE(rf::test::WaitFor([&] { return QApplication::focusWidget() == ab->Text1(); }));
    // Typed where the keys go, as a user types: each word's message is
    // closed, and the next word still reaches the box.
    for (int n = 1; n <= 3; ++n) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("morvex"));
        EXPECT_EQ(messages->log().size(), n);
        EXPECT_TRUE(rf::test::WaitFor([&] { return QApplication::focusWidget() == ab->Text1(); })) << n;
        EXPECT_EQ(QApplication::activeWindow(), ab) << n;
    }
}

// One row a hidden word: the diagram of three boxes, the word typed into the
// hidden field of a freshly opened box, then what it did.
TEST_F(AboutBox_, EachHiddenWordActsOnTheDiagramAndTheProgram)
{
    struct Case
    {
        const char *word;
        std::function<void()> prepare;
        std::function<void()> check;
        bool unloads;
    };
    const QString app = QCoreApplication::applicationName();
    const std::vector<Case> cases = {
        {"quivermoplankz", [&] { f->doc().SetBoxValue(0, rf::BoxProp::BackColor, Rgb(1, 2, 3)); },
         [&] {
             for (int i = 0; i < 3; ++i)
                 EXPECT_TRUE(IsGrey(f->doc().Box(i).BackColor)) << i;
             EXPECT_TRUE(IsGrey(rf::Dispatch::get(f->cont(), QStringLiteral("BackColor")).toInt()));
             EXPECT_TRUE(IsGrey(rf::Dispatch::get(f->toolbar(), QStringLiteral("BackColor")).toInt()));
         },
         true},
        {"gromtavixpelunoch",
         [&] {
             for (int i = 0; i < 3; ++i)
                 f->doc().SetBoxValue(i, rf::BoxProp::BackColor, Rgb(1, 2, 3));
         },
         [&] {
             for (int i = 0; i < 3; ++i)
                 EXPECT_NE(f->doc().Box(i).BackColor, Rgb(1, 2, 3)) << i;
         },
         true},
        {"zubmowackyri", {},
         [&] {
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(f->doc().Box(i).BackColor, Rgb(220, 220, 220)) << i;
         },
         true},
        {"plonkaveradishtumbo", [&] { Backup()->start(); },
         [&] {
             EXPECT_FALSE(Backup()->isActive());
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, modIdioma::LeerMensaje(26));
             EXPECT_EQ(Messages()[0].style, rf::MsgInformation);
             EXPECT_TRUE(Messages()[0].title.isEmpty());
         },
         false},
        {"wombatfiddlequartzjoymelon", [&] { m_messages->answerInput(QStringLiteral(" 30000 ")); },
         [&] {
             EXPECT_EQ(Backup()->interval(), 30000);
             const auto &in = m_messages->log().at(0);
             EXPECT_EQ(in.kind, Kind::Input);
             EXPECT_EQ(in.text, QStringLiteral("Introduzca un nuevo intervalo (en milisegundos):"));
             EXPECT_EQ(in.title, QStringLiteral("Cambiar intervalo"));
             EXPECT_EQ(in.def, QStringLiteral("60000"));
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, modIdioma::LeerMensaje(27));
             EXPECT_EQ(Messages()[0].style, rf::MsgInformation);
         },
         false},
        {"snapgrunchel", [&] { f->doc().ClearLinks(); f->doc().Ligar(0, 1); },
         [&] {
             // Three boxes give nine new links, self-links and repeats included.
             EXPECT_EQ(f->doc().ListCount(), 10);
             EXPECT_EQ(f->doc().lista().mid(0, 5),
                       (QStringList{"0,1", "0,0", "0,1", "0,2", "1,0"}));
             EXPECT_EQ(f->doc().lista().last(), QStringLiteral("2,2"));
         },
         true},
        {"quilbera", [&] { f->set_CalidadLineasOrganicas(50); m_messages->answerInput(QStringLiteral("12")); },
         [&] {
             EXPECT_EQ(f->get_CalidadLineasOrganicas(), 12);
             const auto &in = m_messages->log().at(0);
             EXPECT_EQ(in.kind, Kind::Input);
             EXPECT_TRUE(in.text.startsWith(QStringLiteral("Introduzca un nuevo valor de calidad (pasos)")));
             EXPECT_EQ(in.def, QStringLiteral("50"));
             EXPECT_TRUE(Messages().isEmpty());
         },
         false},
        {"prawnocklemuds", {},
         [&] {
             EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime")), QStringLiteral("1"));
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, QStringLiteral("Restart Ramifloxia and... it will be the first time again!"));
             EXPECT_EQ(Messages()[0].title, QStringLiteral("Easter egg"));
             EXPECT_EQ(Messages()[0].style, rf::MsgInformation);
         },
         false},
        {"glomberquint", {},
         [&] {
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, QStringLiteral("What's the last? Well, the last is the red (2)"));
             EXPECT_EQ(Messages()[0].title, app);
             EXPECT_EQ(Messages()[0].style, rf::MsgOkOnly);
             EXPECT_EQ(f->doc().Box(2).BackColor, Rgb(255, 0, 0));
             EXPECT_NE(f->doc().Box(1).BackColor, Rgb(255, 0, 0));
         },
         false},
        {"fernoply", {},
         [&] {
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, QStringLiteral("Current diagram statistics:\n\nTotal Boxes: 3\n"
                                                          "Picture boxes: 1\nText boxes: 2\nTotal characters: 5\n"
                                                          "Conectors: 2"));
             EXPECT_EQ(Messages()[0].title, QStringLiteral("DiagramStats (EasterEgg)"));
             EXPECT_EQ(Messages()[0].style, rf::MsgInformation);
         },
         false},
        {"gavuske", {},
         [&] {
             // The list shows in a read-only window of the program's own
             // (in place of keystrokes sent to whatever window is active).
             auto *view = f->findChild<rf::LinkListView *>(QStringLiteral("ListaLigaduras"));
             ASSERT_NE(view, nullptr);
             EXPECT_TRUE(view->isVisible());
             EXPECT_EQ(view->Text(), QStringLiteral("0,1\n1,2"));
             EXPECT_TRUE(view->findChild<QPlainTextEdit *>()->isReadOnly());
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, QStringLiteral("Bind list is printed!"));
             EXPECT_EQ(Messages()[0].title, app);
             delete view;
         },
         false},
        {"morvex", {},
         [&] {
             ASSERT_EQ(Messages().size(), 1);
             EXPECT_EQ(Messages()[0].text, QStringLiteral("BLCount: 2"));
             EXPECT_EQ(Messages()[0].title, app);
             EXPECT_EQ(Messages()[0].style, rf::MsgOkOnly);
         },
         false},
        {"wobbleturnipsguzmoderky", {},
         [&] {
             ASSERT_EQ(Messages().size(), 1);
             const QStringList lines = Messages()[0].text.split(QStringLiteral("\r\n"));
             ASSERT_EQ(lines.size(), 10);
             EXPECT_EQ(lines[0], QStringLiteral("Admirose un portugués"));
             EXPECT_EQ(lines[3], QStringLiteral("supieran hablár francés."));
             EXPECT_TRUE(lines[4].isEmpty());
             EXPECT_EQ(lines[5], QStringLiteral("¡Arte diabólica es!"));
             EXPECT_EQ(lines[9], QStringLiteral("y allí lo habla un muchacho."));
             EXPECT_EQ(Messages()[0].title, QStringLiteral("Easter Days!"));
             EXPECT_EQ(Messages()[0].style, rf::MsgInformation | rf::MsgRightAligned);
         },
         false},
    };
    ASSERT_EQ(int(cases.size()), AboutBox::PalabrasOcultas().size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        ThreeBoxes();
        Backup()->setInterval(60000);
        m_messages->clear();
        if (c.prepare)
            c.prepare();
        QPointer<AboutBox> ab = Open();
        ASSERT_TRUE(ab);
        QTest::keyClicks(ab->Text1(), QString::fromLatin1(c.word));
        if (c.unloads) {
            // The box's own parts are no controls of the main window.
            auto *label1 = ab ? ab->findChild<QLabel *>(QStringLiteral("Label1")) : nullptr;
            if (label1) {
                EXPECT_FALSE(label1->autoFillBackground());
            }
        }
        Settle();
        c.check();
        EXPECT_EQ(!ab, c.unloads);
        EXPECT_EQ(m_messages->pending(), 0);
        delete ab.data();
        Settle();
    }
}

// Guards the answers the input boxes refuse: the value stays as it was and
// the interval's message still comes.
TEST_F(AboutBox_, RefusedAnswersLeaveIntervalAndStepCountAlone)
{
    // The input box's next answer: a text, or Cancel for none.
    const auto answerWith = [&](const char *answer) {
        m_messages->clear();
        if (answer)
            m_messages->answerInput(QString::fromLatin1(answer));
        else
            m_messages->answerCancel(Kind::Input);
    };
    const char *intervals[] = {nullptr /* Cancel */, "abc", "70000", "-1", "12.5"};
    for (const char *answer : intervals) {
        SCOPED_TRACE(answer ? answer : "Cancel");
        Backup()->setInterval(60000);
        answerWith(answer);
        AboutBox *ab = Open();
        ASSERT_NE(ab, nullptr);
        QTest::keyClicks(ab->Text1(), QStringLiteral("wombatfiddlequartzjoymelon"));
        EXPECT_EQ(Backup()->interval(), 60000);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_EQ(Messages()[0].text, modIdioma::LeerMensaje(27));
    }
    const char *steps[] = {nullptr, "", "0", "-3", "abc", "40000", "2.5"};
    for (const char *answer : steps) {
        SCOPED_TRACE(answer ? answer : "Cancel");
        f->set_CalidadLineasOrganicas(50);
        answerWith(answer);
        AboutBox *ab = Open();
        ASSERT_NE(ab, nullptr);
        QTest::keyClicks(ab->Text1(), QStringLiteral("quilbera"));
        EXPECT_EQ(f->get_CalidadLineasOrganicas(), 50);
    }
    // Interval 0 is taken (it stops the timer).
    m_messages->clear();
    m_messages->answerInput(QStringLiteral("0"));
    Backup()->start();
    QTest::keyClicks(Open()->Text1(), QStringLiteral("wombatfiddlequartzjoymelon"));
    EXPECT_EQ(Backup()->interval(), 0);
    EXPECT_FALSE(Backup()->isActive());
}

// Guards "snapgrunchel" on the smallest diagram of the edge list: two boxes
// give the four links 0,0 0,1 1,0 1,1 even when 0,1 was there already.
TEST_F(AboutBox_, LinkingEveryPairOfTwoBoxesAddsFourLinks)
{
    rf::Document &d = f->doc();
    while (d.Count() < 2)
        d.AddBoxFromBox0();
    ASSERT_EQ(d.Count(), 2);
    d.ClearLinks();
    d.Ligar(0, 1);
    QTest::keyClicks(Open()->Text1(), QStringLiteral("snapgrunchel"));
    EXPECT_EQ(d.lista(), (QStringList{"0,1", "0,0", "0,1", "1,0", "1,1"}));
}

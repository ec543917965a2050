// What the desktop's opener is given from the running window, and what the
// user hears when it fails: a written file goes to xdg-open whatever the
// desktop names as its default program, and a failure that comes while the
// user works (a drag under way) is a notice that waits beside the windows,
// never a modal message that takes the mouse. The desktop's programs are
// stand-ins first in the PATH, in the test's own folder.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/menus.h"
#include "app/page_widget.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "tests/support/scoped_global.h"
#include "tests/support/stand_in_desktop.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

using rf::test::StandInDesktop;


// Every window that comes up modal while it lives is noted and closed, so
// that a modal message fails the test instead of hanging it.
class ModalWatch
{
public:
    ModalWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                seen << w->windowTitle();
                w->close();
            }
        });
        m_timer.start(5);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

class DesktopOpener : public FormFixture
{
protected:
    // Chooses an item of a menu with the mouse, as the user does.
    static void Choose(Form1 &f, const char *menu, const char *item)
    {
        QMenu *m = f.MenuItem(QString::fromLatin1(menu))->menu();
        ASSERT_NE(m, nullptr) << menu;
        QAction *a = f.MenuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        m->popup(f.mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m)) << menu;
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        m->hide();
    }

    static QMessageBox *Notice(Form1 &f) { return f.findChild<QMessageBox *>(QStringLiteral("ModelessMessage")); }
};

// The desktop names no default program for the written document: it goes
// to xdg-open all the same, by its path, as one argument. An opener that
// opens it says nothing; one that fails brings the notice of where the file
// is, which blocks no window.
TEST_F(DesktopOpener, AWrittenFileGoesToTheOpenerThoughTheDesktopNamesNoDefault)
{
    auto f = Started();
    for (int code : {0, 4}) {
        SCOPED_TRACE(code);
        m_messages->clear();
        StandInDesktop desktop(code, false);
        Choose(*f, "mExportar", "mExportarWord");
        ASSERT_TRUE(rf::test::WaitFor([&] { return desktop.OpenerStarted(); }));
        ASSERT_TRUE(rf::test::WaitFor([] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }));
        const QStringList args = desktop.Arguments();
        ASSERT_EQ(args.size(), 1);
        EXPECT_TRUE(QFileInfo(args[0]).isFile()) << args[0].toStdString();
        if (code == 0) {
            // Its end has been handled: the process goes only after that.
            EXPECT_TRUE(m_messages->log().isEmpty());
            continue;
        }
        ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
        ASSERT_EQ(m_messages->log().size(), 1);
        EXPECT_EQ(m_messages->log()[0].text, modIdioma::LeerMensaje(QStringLiteral("nofileopen"))
                                                 .replace(QLatin1String("%1"), QDir::toNativeSeparators(args[0])));
        EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);
    }
}

// A web address from the help menu whose opener gives up while the user
// drags a box: the notice that names the address comes without a modal
// window, and the drag goes on to its end under the mouse.
TEST_F(DesktopOpener, ALateFailureOfTheOpenerTakesNoInputFromADrag)
{
    auto f = Started();
    // The message boxes as the program shows them.
    rf::ScopedMessageHandler shown(nullptr);
    ModalWatch modal;
    StandInDesktop desktop(4, true);
    QWidget *page = f->cont();
    f->doc().SetContSize(30000, 30000);
    f->NuevoCuadro(99);
    const int a = f->doc().UBound();
    f->doc().SetBoxValue(a, rf::BoxProp::Left, 3000);
    f->doc().SetBoxValue(a, rf::BoxProp::Top, 3000);
    f->doc().QuitarSele();

    Choose(*f, "mInternet", "mRamifloxiaWWW");
    ASSERT_TRUE(rf::test::WaitFor([&] { return desktop.OpenerStarted(); }));

    // The drag starts; the opener gives up halfway through it.
    auto move = [&](QPoint to) {
        QMouseEvent me(QEvent::MouseMove, QPointF(to), QPointF(page->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                       {});
        QApplication::sendEvent(page, &me);
    };
    const QPoint start = f->cuadro(a)->pos() + QPoint(10, 10);
    QTest::mousePress(page, Qt::LeftButton, {}, start);
    move(start + QPoint(10, 0));
    desktop.Release();
    ASSERT_TRUE(rf::test::WaitFor([&] { return (Notice(*f) && Notice(*f)->isVisible()) || !modal.seen.isEmpty(); }));
    EXPECT_TRUE(modal.seen.isEmpty()) << modal.seen.join(QLatin1Char(' ')).toStdString();
    move(start + QPoint(20, 8));
    QTest::mouseRelease(page, Qt::LeftButton, {}, start + QPoint(20, 8));
    EXPECT_EQ(f->doc().Box(a).Left, 3000 + 20 * 15);
    EXPECT_EQ(f->doc().Box(a).Top, 3000 + 8 * 15);

    QPointer<QMessageBox> box = Notice(*f);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), modIdioma::LeerMensaje(QStringLiteral("noopen"))
                               .replace(QLatin1String("%1"), MenuCommands::SitioWeb()));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(rf::test::WaitFor([&] { return box.isNull(); }));
    EXPECT_TRUE(modal.seen.isEmpty());
}

} // namespace

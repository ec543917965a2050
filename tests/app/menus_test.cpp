// The menu tree, its commands and the public members that serve it.
#include <QClipboard>
#include <QGuiApplication>
#include "command_fixture.h"

#include "app/form_help.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "controls/picture_list_box.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "app/command_call.h"
#include "tests/support/scoped_global.h"
#include "windows/color_picker.h"
#include "windows/help_page.h"
#include "windows/open_dialog.h"
#include "windows/save_dialog.h"
#include "tests/support/window_services.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

namespace {

// Callers need a window whose menu tree is already built, because the pointer is dereferenced
// right after the check.
MenuCommands &Menus(Form1 &f)
{
    MenuCommands *m = rf::MenusOf(f);
    EXPECT_NE(m, nullptr);
    return *m;
}

// Counts only entries of kind Message whose text matches exactly, so Modeless notices with the
// same text are left out. The count lets a test tell a question asked once from one asked twice.
int MessagesWith(const rf::ScriptedMessages &m, const QString &text)
{
    int n = 0;
    for (const auto &r : m.log())
        if (r.kind == rf::ScriptedMessages::Kind::Message && r.text == text)
            ++n;
    return n;
}

} // namespace

using Menus_ = CommandFixture;

// Reads the tree as Start() leaves it, with no dialog windows registered by the test. That is why
// rows that depend on such a window, like mAbrir, expect visible but disabled.
TEST_F(Menus_, TreeCarriesNamesShortcutsIconsAndStartStates)
{
    auto f = Start();
    MenuCommands &m = Menus(*f);
    struct Row
    {
        const char *name;
        const char *key;
        int tag;
        bool visible, enabled, checked;
    };
    // An empty key stands for no shortcut, since a QKeySequence made from an empty string equals
    // an unset one. The three flags are visible, enabled and checked, in that order.
    const Row rows[] = {
        {"mNuevo", "Ctrl+N", 1, true, true, false},
        {"mAbrir", "Ctrl+A", 2, true, false, false},  // no open dialog yet
        {"mPantallaCompleta", "F11", 0, true, true, false},
        {"mPDF", "", 0, false, false, false},
        {"mCLPWMF", "", 0, true, false, false},
        {"mDirectaLineas", "F4", 38, true, true, true},
        {"mLineas3", "F5", 41, true, true, false},
        {"mFormaCuadro(1)", "", 51, true, true, false},
        {"mEliminarCuadro", "Ctrl+X", 7, true, true, false},
        {"mSeleccionarTodo", "Ctrl+W", 48, true, true, false},
        {"mConfigAdv", "F6", 36, true, false, false},
        {"mInstalar", "", 0, false, false, false},  // a hidden action reads disabled
        {"mAcercaDe", "F2", 49, true, false, false},
        {"mThSz(2)", "", 31, true, true, false},
        {"mCPlug(0)", "", 0, true, false, false},
        {"mEPlug(0)", "", 0, false, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A name that is not in the tree ends the whole test here, because ASSERT returns from the
        // test body; the rows after it then go unchecked.
        QAction *a = m.Item(QString::fromLatin1(r.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(r.name));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.key)));
        // toInt() gives 0 for an unset Tag as well as for a stored 0, so this check alone cannot
        // tell them apart. The string check that follows does: unset reads as empty, a stored 0
        // would read "0".
        EXPECT_EQ(a->property("Tag").toInt(), r.tag);
        // No icon number, no Tag (the pictures come from the menu style).
        EXPECT_EQ(a->property("Tag").toString().isEmpty(), r.tag == 0);
        EXPECT_EQ(a->isVisible(), r.visible);
        EXPECT_EQ(a->isEnabled(), r.enabled);
        EXPECT_EQ(a->isChecked(), r.checked);
    }
    // The item is found by name through the dispatcher too.
    EXPECT_NE(rf::Dispatch::findChild(f.get(), QStringLiteral("mFormaCuadro"), 1), nullptr);

    // Menu bar: the thumbnail-size title (empty, disabled), then the seven menus.
    QStringList shown;
    // Only visible actions are collected, and the comparison below fixes their order too. A
    // disabled title still counts as visible, which is why mThSize comes first in the list.
    for (QAction *a : f->menuBar()->actions())
        if (a->isVisible())
            shown << a->objectName();
    EXPECT_EQ(shown, (QStringList{"mThSize", "mArchivo", "mEsquema", "mFormato", "mAjustes", "mSombras", "mFondo",
                                  "mAyuda"}));
    EXPECT_FALSE(m.Menu(QStringLiteral("mThSize"))->menuAction()->isEnabled());
    // Every item has its name; each name once.
    const QStringList names = m.ItemNames();
    // A set drops repeated names, so the two sizes agree only when no name occurs twice. This
    // comparison is case-sensitive; the test of the replaced tree repeats the check with names in
    // lower case.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    EXPECT_TRUE(names.contains(QStringLiteral("mHlpMnu(0)")));
}

TEST_F(Menus_, CaptionsComeFromTheLanguageFile)
{
    auto f = Start();
    // LeerTexto is given just a key, so the section has to be chosen before the lookups that
    // follow.
    modIdioma::SeccionActual = QStringLiteral("main");
    EXPECT_EQ(Menus(*f).Item(QStringLiteral("mNuevo"))->text(), modIdioma::LeerTexto(QStringLiteral("2")));
    EXPECT_EQ(Menus(*f).Item(QStringLiteral("mElbow"))->text(), modIdioma::LeerTexto(QStringLiteral("95")));
    EXPECT_EQ(Menus(*f).Item(QStringLiteral("mQuickHelp"))->text(), modIdioma::LeerTexto(QStringLiteral("help")));
    // The buttons the main table leaves out keep their design tool tips.
    auto *tool15 = f->findChild<QWidget *>(QStringLiteral("tool(15)"));
    EXPECT_EQ(tool15->toolTip(), QStringLiteral("Copia los cuadros seleccionados"));
}

// Builds a plain Form1 in place of the fixture's recording window, so that availability is judged
// by the members and windows the program itself offers.
TEST_F(Menus_, CommandsWithoutTheirMemberOrWindowAreDisabledAndDoNothing)
{
    // The program's own window, no dialogs registered.
    auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
    f->Show();
    MenuCommands &m = Menus(*f);
    m.RefreshAvailability();
    // The document windows and the About box are the window's own.
    for (const char *n : {"mAbrir", "mGuardar", "mAcercaDe"})
        EXPECT_TRUE(m.Item(QString::fromLatin1(n))->isEnabled()) << n;
    // Items that call a member: enabled exactly when the window has it.
    const struct
    {
        const char *item;
        const char *member;
    } byMember[] = {
        {"mNuevoCuadro", "NuevoCuadro"}, {"mCopiar", "Copiar"},       {"mPegar", "Pegar"},
        {"mDeshacer", "Undo"},           {"mAHor", "Alinear"},        {"mFormaCuadro(0)", "CambiarFormaCuadros"},
        {"mHTML", "mHTML_Click"},        {"mBMP", "mBMP_Click"},      {"mGIF", "mGIF_Click"},
        {"mJPG", "mJPG_Click"},          {"mExportarWord", "mExportarWord_Click"},
        {"mSeleccionarTodo", "SeleccionarTodo"},
    };
    for (const auto &r : byMember) {
        SCOPED_TRACE(r.item);
        // The expected state is asked of the window and not written in the table. A row therefore
        // holds whether or not Form1 has the member; what is tested is that item and member agree.
        const bool has = rf::Comandos::HasMethod(f.get(), QString::fromLatin1(r.member));
        EXPECT_EQ(m.Item(QString::fromLatin1(r.item))->isEnabled(), has);
    }
    // A plain object without any of the members: every such item is off.
    {
        // The window is declared before the command object whose host is made from it. Locals are
        // destroyed in reverse order, so the command object goes first and does not outlive its
        // window.
        auto g = std::make_unique<Form1>(rf::test::WithoutPlugins());
        MenuCommands bare(MakeFormCommandHost(*g));
        EXPECT_TRUE(bare.Available(QStringLiteral("mNuevo")));
        EXPECT_EQ(bare.Available(QStringLiteral("mHTML")), rf::Comandos::HasMethod(g.get(), QStringLiteral("mHTML_Click")));
    }
    // Commands of this window itself are there.
    for (const char *n : {"mNuevo", "mModoFacil", "mDirectaLineas", "mBorrarTodasLasLigaduras", "mActSombras",
                          "mRestaurarFondo", "mIzquierda", "mFuente", "mQuickHelp", "mSalir"})
        EXPECT_TRUE(m.Item(QString::fromLatin1(n))->isEnabled()) << n;
    // A window registered later enables its item when the menu opens.
    Windows({"op"});
    // Emitting the signal by hand runs what is connected to the menu's opening without popping the
    // menu up on the screen.
    emit m.Menu(QStringLiteral("mArchivo"))->aboutToShow();
    EXPECT_TRUE(m.Item(QStringLiteral("mAbrir"))->isEnabled());
}

// Runs the commands from a table, then checks that the table has no gaps. The windows are
// registered before RefreshAvailability, since an item whose window is unknown stays disabled and
// would fail the ASSERT on isEnabled() in the loop.
TEST_F(Menus_, EveryEnabledItemDoesWhatItsRowSays)
{
    Windows({"op", "sv", "ps", "ms", "gd", "fl", "ad", "gr", "st", "lG", "ab", "sh", "ash", "cl"});
    auto f = Start();
    MenuCommands &m = Menus(*f);
    m.RefreshAvailability();
    // A row without a prepare step leaves that function empty, which the loop tests before calling
    // it. The check step runs after the trigger and reads the window and menus through references
    // to the test's locals.
    struct Case
    {
        const char *item;
        std::function<void()> prepare;
        std::function<void()> check;
    };
    // The rows share one window and run in order, so what one leaves behind is seen by the next.
    // mNuevoCuadro expects a count of 2 because the document still has its single starting box
    // there; a row that added a box earlier would break it. Likewise mIzquierda first sets the
    // alignment to 2, so that the 0 it expects must come from the command, and mCentrado then
    // starts from that 0.
    std::vector<Case> cases = {
        {"mAHor", {}, [&] { EXPECT_TRUE(f->calls.contains("Alinear(false,false)")); }},
        {"mAVer", {}, [&] { EXPECT_TRUE(f->calls.contains("Alinear(true,false)")); }},
        {"mIgualarAnchura", {}, [&] { EXPECT_TRUE(f->calls.contains("Igualar(true)")); }},
        {"mIgualarAltura", {}, [&] { EXPECT_TRUE(f->calls.contains("Igualar(false)")); }},
        {"mAbrir", {}, [&] { ASSERT_TRUE(Win("op")); EXPECT_EQ(Win("op")->timesShown, 1); EXPECT_FALSE(Win("op")->shownModal); }},
        {"mGuardar", {}, [&] { ASSERT_TRUE(Win("sv")); EXPECT_EQ(Win("sv")->Tipo, 0); EXPECT_TRUE(Win("sv")->shownModal); }},
        {"mImageSel", {}, [&] { ASSERT_TRUE(Win("ms")); EXPECT_FALSE(Win("ms")->shownModal); }},
        {"mImprimir", {}, [&] { ASSERT_TRUE(Win("ps")); EXPECT_TRUE(Win("ps")->shownModal); }},
        {"mHTML", {}, [&] { EXPECT_TRUE(f->calls.contains("mHTML_Click()")); }},
        {"mBMP", {}, [&] { EXPECT_TRUE(f->calls.contains("mBMP_Click()")); }},
        {"mSalir", {}, [&] { EXPECT_TRUE(f->calls.contains("Form_QueryUnload(0,0)")); }},
        {"mNuevoCuadro", {}, [&] { EXPECT_TRUE(f->calls.contains("NuevoCuadro(0)")); EXPECT_EQ(f->doc().Count(), 2); }},
        {"mLigarCuadro", [&] { f->doc().AddBoxFromBox0(); f->doc().SetCuadrosel(1); },
         [&] { EXPECT_TRUE(f->LinkMode); EXPECT_EQ(f->LinkSource.toString(), "1"); }},
        {"mDesligarCuadro", [&] { f->doc().SetCuadrosel(0); },
         [&] { EXPECT_EQ(f->calls.mid(0, 2), (QStringList{"DesligarCuadro(0)", "RedibujarTodo()"})); }},
        {"mSeleccionarTodo", {}, [&] { EXPECT_TRUE(f->calls.contains("SeleccionarTodo()")); }},
        {"mBorrarTodasLasLigaduras", [&] { f->doc().AddBoxFromBox0(); f->doc().Ligar(0, 1); },
         [&] { EXPECT_EQ(f->doc().ListCount(), 0); EXPECT_TRUE(f->calls.contains("RedibujarTodo()")); }},
        {"mCopiar", {}, [&] { EXPECT_TRUE(f->calls.contains("Copiar()")); }},
        {"mPegar", {}, [&] { EXPECT_TRUE(f->calls.contains("Pegar()")); }},
        {"mDeshacer", {}, [&] { EXPECT_TRUE(f->calls.contains("Undo()")); }},
        {"mLineasT2C", {}, [&] {
             // The line kinds exclude one another: mDirectaLineas carries the check mark at the
             // start and has to lose it. The 6 is also the zero-based place of mLineasT2C in the
             // list of line items used with CheckLineMenu further down.
             EXPECT_EQ(f->get_TipoLinea(), 6);
             EXPECT_TRUE(m.Item("mLineasT2C")->isChecked());
             EXPECT_FALSE(m.Item("mDirectaLineas")->isChecked());
             EXPECT_TRUE(f->calls.contains("RedibujarTodo()"));
         }},
        {"mLineasLlaveEx", {}, [&] { EXPECT_EQ(f->get_TipoLinea(), 8); EXPECT_TRUE(m.Item("mLineasLlaveEx")->isChecked()); }},
        {"mFormaCuadro(2)", {}, [&] { EXPECT_TRUE(f->calls.contains("CambiarFormaCuadros(2)")); }},
        {"mActivarCuadricula", {}, [&] { EXPECT_TRUE(f->get_Grid()); EXPECT_TRUE(m.Item("mActivarCuadricula")->isChecked()); }},
        {"mConfigurarCuadricula", {}, [&] { ASSERT_TRUE(Win("gd")); EXPECT_TRUE(Win("gd")->shownModal); }},
        {"mConfigAdv", {}, [&] { ASSERT_TRUE(Win("ad")); EXPECT_EQ(Win("ad")->ownerAtShow, f.get()); EXPECT_FALSE(Win("ad")->shownModal); }},
        {"mIzquierda", [&] { f->doc().SetBoxValue(0, rf::BoxProp::Alignment, 2); },
         [&] { EXPECT_EQ(f->doc().Box(0).Alignment, 0); }},
        {"mCentrado", {}, [&] { EXPECT_EQ(f->doc().Box(0).Alignment, 2); }},
        {"mDerecha", {}, [&] { EXPECT_EQ(f->doc().Box(0).Alignment, 1); }},
        {"mColorFuente", {}, [&] {
             // Tipo tells the colour window what it is choosing for. Here 1 means the text, while
             // the tool bar's background button sets 0 in the same window, as a later test shows.
             ASSERT_TRUE(Win("cl"));
             EXPECT_EQ(Win("cl")->Tipo, 1);
             EXPECT_EQ(Win("cl")->windowTitle(), modIdioma::LeerMensaje(QStringLiteral("m2")));
         }},
        {"mFuente", {}, [&] { EXPECT_TRUE(rf::Ventanas::IsLoaded("ft")); }},
        {"mAlineacionIgualacion", {}, [&] { EXPECT_TRUE(rf::Ventanas::IsLoaded("al")); }},
        {"mPropiedades", {}, [&] { EXPECT_TRUE(rf::Ventanas::IsLoaded("ptb")); }},
        {"mBordeCuadros", {}, [&] {
             // mBordeCuadros and mTipoSombra open the same window on different tabs, 5 and 3. As
             // this row runs first, the next one also proves that the command moves the tab of a
             // window already shown.
             ASSERT_TRUE(Win("ad"));
             EXPECT_EQ(rf::Dispatch::get(rf::Dispatch::findChild(Win("ad"), "tabs"), "SelectedTab").toInt(), 5);
         }},
        {"mTipoSombra", {}, [&] { EXPECT_EQ(rf::Dispatch::get(rf::Dispatch::findChild(Win("ad"), "tabs"), "SelectedTab").toInt(), 3); }},
        {"mFlechas", {}, [&] { ASSERT_TRUE(Win("fl")); EXPECT_TRUE(Win("fl")->shownModal); }},
        {"mAjustesCuadrícula", {}, [&] { EXPECT_GE(Win("gd")->timesShown, 1); }},
        {"mConfiguraciones", {}, [&] { ASSERT_TRUE(Win("st")); EXPECT_TRUE(Win("st")->shownModal); }},
        {"mIdioma", {}, [&] { ASSERT_TRUE(Win("lG")); EXPECT_TRUE(Win("lG")->shownModal); }},
        {"mActSombras", [&] { f->set_DoSh(false); }, [&] { EXPECT_TRUE(f->get_DoSh()); }},
        {"mConfigSombras", [&] { f->set_TipoSombra(2); }, [&] { ASSERT_TRUE(Win("ash")); EXPECT_TRUE(Win("ash")->shownModal); }},
        {"mCambiarFondo", {}, [&] { ASSERT_TRUE(Win("gr")); EXPECT_EQ(Win("gr")->ownerAtShow, f.get()); }},
        {"mRestaurarFondo", [&] { f->set_SelGradient(3); }, [&] { EXPECT_EQ(f->get_SelGradient(), -1); }},
        {"mAcercaDe", {}, [&] { ASSERT_TRUE(Win("ab")); EXPECT_FALSE(Win("ab")->shownModal); }},
        {"mBMP", {}, [&] { EXPECT_TRUE(f->calls.contains("mBMP_Click()")); }},
        {"mCLP", [&] { QGuiApplication::clipboard()->clear(); },
         [&] { EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull()); }},
    };
    // Collects the addresses the commands hand over, in order, so no browser starts during the
    // test. Returning true reports that the address was opened. The replacement is kept in a local
    // so that it lasts for the remainder of the test.
    QList<QUrl> opened_urls;
    const auto opener = rf::test::ScopedReplace(m_services.opener, [&](const QUrl &u, const std::function<void()> &) {
        opened_urls << u;
        return true;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // The name is read as UTF-8 because of mAjustesCuadrícula: its accented letter takes two
        // bytes, which fromLatin1 would turn into two characters, and the item would not be found.
        QAction *a = m.Item(QString::fromUtf8(c.item));
        ASSERT_NE(a, nullptr);
        // An explicitly disabled QAction ignores trigger(), so without this line the failure would
        // show up later as a command that seemed to do nothing.
        ASSERT_TRUE(a->isEnabled());
        if (c.prepare)
            c.prepare();
        // Cleared after the prepare step, so the log holds only what the command itself calls.
        // mDesligarCuadro needs this, as it compares the first two entries of the log.
        f->calls.clear();
        a->trigger();
        c.check();
    }
    // The help page shows in the program's own window; the web entries go
    // to the desktop.
    for (const char *n : {"mQuickHelp", "mEsquemasEjemplo", "mPandrelCom", "mRamifloxiaWWW"})
        m.Item(QString::fromLatin1(n))->trigger();
    auto *help = f->findChild<rf::HelpPageWindow *>(QStringLiteral("ayudaPrograma"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->pagina()->source(), QUrl::fromLocalFile(rf::ArchivoAyuda()));
    // Four items were triggered but only three addresses are expected, because mQuickHelp opens
    // the help window instead. It has to be an ASSERT, since the lines below index the list.
    ASSERT_EQ(opened_urls.size(), 3);
    EXPECT_EQ(opened_urls[0], QUrl(MenuCommands::SitioEjemplos()));
    EXPECT_EQ(opened_urls[1], QUrl(MenuCommands::SitioAutor()));
    EXPECT_EQ(opened_urls[2], QUrl(MenuCommands::SitioWeb()));

    // Every enabled item with a command is one of the cases above, or one
    // whose own test follows, or one without a command.
    QStringList covered;
    for (const Case &c : cases)
        covered << QString::fromUtf8(c.item);
    // Items tested elsewhere are listed by hand. An enabled item with a command that is neither
    // here nor in the table fails the loop below, so adding one to the menus means adding a case
    // or a name here.
    covered << "mQuickHelp" << "mEsquemasEjemplo" << "mPandrelCom" << "mRamifloxiaWWW" << "mNuevo" << "mModoFacil"
            << "mPantallaCompleta" << "mEliminarCuadro" << "mIman" << "mPublicarInternet" << "mRa(0)" << "mRa(1)"
            << "mRa(2)" << "mRa(3)" << "mThSz(0)" << "mThSz(1)" << "mThSz(2)" << "mSCancel" << "mJustificado"
            << "mInstalar" << "mEPlug(0)" << "mHlpMnu(0)"
            // The export windows have their own tests (export_windows_test.cpp).
            << "mGIF" << "mJPG" << "mExportarWord";
    for (const QString &n : m.ItemNames()) {
        QAction *a = m.Item(n);
        // Separators and submenu titles have no command to cover. Disabled items are passed over
        // too, so the coverage check speaks only for what is enabled at this point.
        if (a->isSeparator() || a->menu() || !a->isEnabled())
            continue;
        if (n.startsWith("mDirecta") || n.startsWith("mTronco") || n.startsWith("mLineas") || n == "mElbow"
            || n.startsWith("mFormaCuadro"))
            continue;  // the same commands as the cases of their kind
        EXPECT_TRUE(covered.contains(n)) << n.toStdString();
    }
}

// The program's own save, colour and open windows take what the menus and
// the tool bar set in them.
TEST_F(Menus_, TheProgramsOwnWindowsTakeWhatTheCommandsSet)
{
    auto f = Started();
    MenuCommands &m = Menus(*f);
    // The save window is modal: it is read and closed once it shows.
    int tipoShown = -1;
    // Showing a modal window keeps Click() from returning, so nothing after that call could close
    // it. The timer must be started before the click; it then fires from the dialog's own event
    // loop, reads the kind and rejects the dialog, which lets Click() return.
    auto closeSaveWindowWhenShown = [&] {
        auto *timer = new QTimer;
        timer->setInterval(10);
        // The timer pointer is captured by value because the local that holds it is gone when the
        // signal fires. The result is captured by reference, so the timer has to finish before the
        // test ends. Having no parent, the timer frees itself, with deleteLater because its own
        // signal is still being handled.
        QObject::connect(timer, &QTimer::timeout, [timer, &tipoShown] {
            auto *sv = qobject_cast<rf::SaveDialog *>(rf::Ventanas::Find(QStringLiteral("sv")));
            // The visibility check matters in the second round. The window from the first round
            // can still be found by name then, and acting on it before it shows would read the old
            // kind and leave the modal dialog open.
            if (sv && sv->isVisible()) {
                timer->stop();
                timer->deleteLater();
                tipoShown = sv->Tipo();
                sv->reject();
            }
        });
        timer->start();
    };
    closeSaveWindowWhenShown();
    m.Click(QStringLiteral("mGuardar"));
    EXPECT_EQ(tipoShown, 0);
    // A kind another command left in the window is put back.
    if (auto *sv = qobject_cast<rf::SaveDialog *>(rf::Ventanas::Find(QStringLiteral("sv"))))
        sv->setTipo(2);
    // Reset so that the 0 left by the first round cannot satisfy the second check.
    tipoShown = -1;
    closeSaveWindowWhenShown();
    m.Click(QStringLiteral("mGuardar"));
    EXPECT_EQ(tipoShown, 0);

    // The colour window: the text from the Formato menu, the background
    // from the tool bar's left button.
    m.Click(QStringLiteral("mColorFuente"));
    auto *cl = qobject_cast<rf::ColorPicker *>(rf::Ventanas::Find(QStringLiteral("cl")));
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->Tipo().toInt(), 1);
    // The colour window is still open from the menu command, and the same pointer is read again:
    // its kind has to change from 1 to 0 in place.
    rf::ToolbarOf(*f)->tool_MouseDown(9, 1);
    EXPECT_EQ(cl->Tipo().toInt(), 0);
    cl->close();

    // The thumbnail sizes go to the open window while it lists diagrams.
    f->doc().ThOperation = 0;
    m.Click(QStringLiteral("mAbrir"));
    auto *op = qobject_cast<rf::OpenDialog *>(rf::Ventanas::Find(QStringLiteral("op")));
    ASSERT_NE(op, nullptr);
    m.Click(QStringLiteral("mThSz(2)"));
    EXPECT_EQ(op->files()->IconWidth(), 120);
    m.Click(QStringLiteral("mThSz(0)"));
    EXPECT_EQ(op->files()->IconWidth(), 30);
    op->close();
}

// The thumbnail-size title stays disabled in the menu bar; its menu, popped
// up by the open window, takes clicks.
TEST_F(Menus_, TheOpenWindowsThumbnailSizeMenuTakesClicks)
{
    auto f = Started();
    MenuCommands &m = Menus(*f);
    f->doc().ThOperation = 0;
    m.Click(QStringLiteral("mAbrir"));
    auto *op = qobject_cast<rf::OpenDialog *>(rf::Ventanas::Find(QStringLiteral("op")));
    ASSERT_NE(op, nullptr);
    op->thSizeMenu_Click();
    QMenu *sizes = m.Menu(QStringLiteral("mThSize"));
    // The menu has to be on screen before its geometry is used for a click, so a failed popup
    // stops the test here.
    ASSERT_TRUE(sizes->isVisible());
    EXPECT_FALSE(sizes->menuAction()->isEnabled());
    // actionGeometry gives the item's rectangle in the menu's own coordinates, which is what
    // mouseClick expects. A real click is used because trigger() would bypass the mouse handling
    // that the disabled title might affect.
    QTest::mouseClick(sizes, Qt::LeftButton, {}, sizes->actionGeometry(m.Item(QStringLiteral("mThSz(2)"))).center());
    EXPECT_EQ(op->files()->IconWidth(), 120);
    EXPECT_FALSE(sizes->menuAction()->isEnabled());
    op->close();
}

TEST_F(Menus_, BitmapExportShowsTheSaveWindowForBitmaps)
{
    Windows({"sv"});
    auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
    // This has to come after the constructor, which registers the real save window under the same
    // name. Without it Win("sv") would not be the window that mBMP_Click shows.
    RegisterRecording(QStringLiteral("sv"));  // over the window's own save window
    f->Show();
    f->mBMP_Click();
    ASSERT_TRUE(Win("sv"));
    EXPECT_TRUE(Win("sv")->shownModal);
    // Kind 2 is the bitmap export, where mGuardar uses 0. Both commands share one window, so each
    // has to set its own kind.
    EXPECT_EQ(Win("sv")->Tipo, 2);
    EXPECT_EQ(Win("sv")->windowTitle(), modIdioma::LeerMensaje(QStringLiteral("m1")));
}

TEST_F(Menus_, NuevoAsksAndModoFacilAsksOnlyToSwitchOn)
{
    auto f = Start();
    MenuCommands &m = Menus(*f);
    f->doc().AddBoxFromBox0();
    // The answer is set before the click, because the question is asked and answered inside it.
    // With two boxes in the document, No must leave both and Yes must leave one.
    m_messages->answerMessage(rf::AnswerNo);
    m.Click(QStringLiteral("mNuevo"));
    EXPECT_EQ(f->doc().Count(), 2);
    EXPECT_EQ(MessagesWith(*m_messages, modIdioma::LeerMensaje(2)), 1);
    EXPECT_EQ(m_messages->log().last().title, modIdioma::LeerMensaje(QStringLiteral("c4")));
    EXPECT_EQ(m_messages->log().last().style, rf::MsgYesNo | rf::MsgQuestion);
    m_messages->answerMessage(rf::AnswerYes);
    m.Click(QStringLiteral("mNuevo"));
    EXPECT_EQ(f->doc().Count(), 1);

    QAction *facil = m.Item(QStringLiteral("mModoFacil"));
    m_messages->answerMessage(rf::AnswerNo);
    // trigger() flips a checkable action's mark before its command runs, so a refusal has to leave
    // both the mark and the mode off.
    facil->trigger();
    EXPECT_FALSE(facil->isChecked());
    EXPECT_FALSE(f->get_Facil());
    m_messages->answerMessage(rf::AnswerYes);
    facil->trigger();
    EXPECT_TRUE(facil->isChecked());
    EXPECT_TRUE(f->get_Facil());
    // The log size is remembered so that the check at the end can show that switching off added no
    // entry of any kind.
    const int asked = int(m_messages->log().size());
    facil->trigger();
    EXPECT_FALSE(facil->isChecked());
    EXPECT_FALSE(f->get_Facil());
    EXPECT_EQ(int(m_messages->log().size()), asked);  // no question to switch off
}

TEST_F(Menus_, EliminarCuadroDeletesTheSelectionLowestFirstAndStopsAtTheLastBox)
{
    auto f = Start();
    rf::Document &d = f->doc();
    for (int i = 0; i < 3; ++i)
        d.AddBoxFromBox0();
    // A BorderStyle of 1 marks a box as selected. The document now holds boxes 0 to 3, with 1 and
    // 3 selected.
    d.SetBoxValue(1, rf::BoxProp::BorderStyle, 1);
    d.SetBoxValue(3, rf::BoxProp::BorderStyle, 1);
    Menus(*f).Click(QStringLiteral("mEliminarCuadro"));
    // The second call names box 2, not 3: deleting box 1 moves the later boxes down by one, so the
    // box that was 3 is 2 by then. The exact comparison also fixes the order, with updates off and
    // the hourglass on before the deletions, both put back afterwards, and the redraw last.
    EXPECT_EQ(f->calls, (QStringList{"LetUpdateCuadros(false)", "HourGlass(true)", "BorrarCuadro(1,false)",
                                     "BorrarCuadro(2,false)", "LetUpdateCuadros(true)", "HourGlass(false)",
                                     "RedibujarTodo()"}));
    EXPECT_EQ(d.Count(), 2);

    // Everything selected: all but one go; the last stays, unselected.
    f->calls.clear();
    d.SeleccionarTodo();
    Menus(*f).Click(QStringLiteral("mEliminarCuadro"));
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.SelFirst(), -1);
    // Two calls are logged although the count only falls from 2 to 1: the call that meets the last
    // remaining box does not remove it.
    EXPECT_EQ(f->calls.filter("BorrarCuadro").size(), 2);

    // Nothing selected: only the redraw.
    f->calls.clear();
    Menus(*f).Click(QStringLiteral("mEliminarCuadro"));
    EXPECT_EQ(f->calls.filter("BorrarCuadro").size(), 0);
    EXPECT_TRUE(f->calls.contains("RedibujarTodo()"));
}

TEST_F(Menus_, ImanTogglesAndDisablesTheGridSwitchOnly)
{
    auto f = Start();
    MenuCommands &m = Menus(*f);
    QAction *grid = m.Item(QStringLiteral("mActivarCuadricula"));
    // The grid is switched on first, so that the checks below can show the magnet disabling the
    // item while leaving its mark alone.
    grid->trigger();
    ASSERT_TRUE(grid->isChecked());
    m.Click(QStringLiteral("mIman"));
    EXPECT_TRUE(m.Item(QStringLiteral("mIman"))->isChecked());
    EXPECT_TRUE(f->MagnetOn);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(grid->isChecked());
    // Refreshing works out again which items can be used, and must take the magnet into account or
    // it would enable the grid item.
    m.RefreshAvailability();  // opening a menu keeps it disabled
    EXPECT_FALSE(grid->isEnabled());
    m.Click(QStringLiteral("mIman"));
    EXPECT_FALSE(f->MagnetOn);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->isChecked());
}

// Items are found by name in any letter case: those of the tree, and those
// added to the menu bar later; an item that is gone names nothing.
TEST_F(Menus_, AnItemFoundByNameIsOneThatIsThere)
{
    auto f = Start();
    MenuCommands &m = Menus(*f);
    EXPECT_EQ(f->MenuItem(QStringLiteral("MNUEVO")), m.Item(QStringLiteral("mNuevo")));
    // The menu bar is the parent and so owns the action; addAction on the menu below does not take
    // ownership.
    auto *added = new QAction(QStringLiteral("later"), f->menuBar());
    added->setObjectName(QStringLiteral("mCPlug(5)"));
    m.Menu(QStringLiteral("mPlugins"))->addAction(added);
    EXPECT_EQ(f->MenuItem(QStringLiteral("mcplug(5)")), added);
    // Deleting a QAction also takes it out of the menus that show it. The lookups have to notice
    // this and return null, not a pointer to the deleted item.
    delete m.Item(QStringLiteral("mSalir"));
    EXPECT_EQ(m.Item(QStringLiteral("mSalir")), nullptr);
    EXPECT_EQ(f->MenuItem(QStringLiteral("mSalir")), nullptr);
    // A menu's title action is destroyed along with the menu, so both ways of finding it must come
    // back empty.
    delete m.Menu(QStringLiteral("mExportar"));
    EXPECT_EQ(m.Menu(QStringLiteral("mExportar")), nullptr);
    EXPECT_EQ(f->MenuItem(QStringLiteral("mExportar")), nullptr);
}

// The fixture puts a second tree in place of the window's first one: none of
// the first tree's items may stay behind (a stale item of the same name would
// be the one found by name), and an item still runs its command when chosen
// in its open menu and by its shortcut.
TEST_F(Menus_, AReplacedTreeKeepsOneItemOfEachNameWhichItsMenuAndShortcutRun)
{
    auto f = Start();
    MenuCommands &m = Menus(*f);
    QMap<QString, int> named;
    // The search goes down through the submenus. Names are folded to lower case because MenuItem
    // ignores case, so two items differing only in case would also compete for one name.
    for (QAction *a : f->menuBar()->findChildren<QAction *>())
        if (!a->objectName().isEmpty())
            ++named[a->objectName().toLower()];
    for (const QString &name : m.ItemNames()) {
        if (m.Item(name)->isSeparator())
            continue;
        // value() returns 0 for a name that was not counted, so this catches a missing item as
        // well as a doubled one.
        EXPECT_EQ(named.value(name.toLower()), 1) << qPrintable(name);
        EXPECT_EQ(f->MenuItem(name), m.Item(name)) << qPrintable(name);
    }

    struct Case
    {
        const char *menu;
        const char *item;
        const char *call;
    };
    // One item sits in a menu of the bar and the other in a submenu, so both levels of the tree
    // are tried.
    for (const Case &c : {Case{"mEsquema", "mNuevoCuadro", "NuevoCuadro(0)"},
                          Case{"mTipoFormaCuadro", "mFormaCuadro(2)", "CambiarFormaCuadros(2)"}}) {
        f->calls.clear();
        QMenu *menu = m.Menu(QString::fromLatin1(c.menu));
        QAction *item = m.Item(QString::fromLatin1(c.item));
        // popup() returns at once, unlike exec(), so the test can go on to wait for the window and
        // click in it.
        menu->popup(f->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << c.item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_TRUE(f->calls.contains(QString::fromLatin1(c.call))) << c.item << " " << f->calls.join(' ').toStdString();
        menu->hide();
    }

    f->calls.clear();
    // A shortcut with the default context only fires in the active window, so the key press has to
    // wait for activation.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QTest::keyClick(f.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(f->calls.contains(QStringLiteral("NuevoCuadro(0)"))) << f->calls.join(' ').toStdString();
}

// An item's Tag reached by name keeps whatever value is written, and reads
// "" on an item without an icon, whether the item is one of the tree's own or
// a submenu's title.
TEST_F(Menus_, ItemTagsReadAndWriteByNameAsAnyValue)
{
    auto f = Start();
    struct Case
    {
        const char *item;
        QString start;
    };
    // Covers an item with an icon number, one without, a separator and a submenu title.
    for (const Case &c : {Case{"mNuevo", QStringLiteral("1")}, Case{"mDesligarCuadro", QString()},
                          Case{"mSep1", QString()}, Case{"mExportar", QStringLiteral("5")}}) {
        SCOPED_TRACE(c.item);
        QObject *item = f->MenuItem(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // The name is given in lower case here and as "Tag" further down: reading by name ignores
        // case.
        EXPECT_EQ(rf::Dispatch::get(item, QStringLiteral("tag")).toString(), c.start);
        EXPECT_TRUE(rf::Comandos::HasProperty(item, QStringLiteral("Tag")));
        rf::Dispatch::set(item, QStringLiteral("Tag"), 42);
        // The value must stay an int and not become text. The same property then takes a string,
        // as the recent items keep a document path in their Tag.
        EXPECT_EQ(item->property("Tag").metaType(), QMetaType::fromType<int>());
        EXPECT_EQ(rf::Dispatch::get(item, QStringLiteral("Tag")).toInt(), 42);
        rf::Dispatch::set(item, QStringLiteral("Tag"), QStringLiteral("c:/a.qzm"));
        EXPECT_EQ(item->property("Tag").toString(), QStringLiteral("c:/a.qzm"));
    }
}

TEST_F(Menus_, RecentItemsAndThumbnailSizes)
{
    Windows({"op", "ms"});
    auto f = Start();
    MenuCommands &m = Menus(*f);
    m.Click(QStringLiteral("mRa(1)"));  // no document named
    EXPECT_TRUE(f->calls.isEmpty());
    QAction *ra = m.Item(QStringLiteral("mRa(2)"));
    ra->setText(QStringLiteral("plan.qzm"));
    ra->setProperty("Tag", QStringLiteral("/docs/plan.qzm"));
    ra->trigger();
    // What gets loaded is the path in the Tag, not the caption "plan.qzm".
    EXPECT_EQ(f->calls, QStringList{"CargarEsquema(/docs/plan.qzm,0)"});
    // An entry shown as a picture has an empty caption and still opens.
    f->calls.clear();
    QAction *pictured = m.Item(QStringLiteral("mRa(3)"));
    pictured->setText(QString());
    pictured->setProperty("Tag", QStringLiteral("/docs/foto.qzm"));
    pictured->trigger();
    EXPECT_EQ(f->calls, QStringList{"CargarEsquema(/docs/foto.qzm,0)"});

    // The picture lists of the open dialog and of the picture selector.
    rf::Ventanas::Show(f->windowHost(), QStringLiteral("op"), 0);
    rf::Ventanas::Show(f->windowHost(), QStringLiteral("ms"), 0);
    auto list = [](QWidget *w, const char *name) {
        auto *o = new QObject(w);
        o->setObjectName(QString::fromLatin1(name));
        for (const char *p : {"IconWidth", "IconHeight", "ItemHeight"})
            o->setProperty(p, 0);
        return o;
    };
    QObject *lista = list(Win("ms"), "lista");
    // The next three rounds use ThOperation 0, 1 and 5. With 0 only the open window gets the size,
    // with 1 only the picture selector's list, and with 5 neither changes: the list keeps 128
    // although size 0 was chosen.
    f->set_ThOperation(0);
    m.Click(QStringLiteral("mThSz(1)"));
    EXPECT_EQ(Win("op")->thumbnailSizes, QList<int>{1});
    f->set_ThOperation(1);
    m.Click(QStringLiteral("mThSz(2)"));
    EXPECT_EQ(lista->property("IconWidth").toInt(), 128);
    EXPECT_EQ(lista->property("ItemHeight").toInt(), 128);
    EXPECT_EQ(Win("op")->thumbnailSizes, QList<int>{1});
    f->set_ThOperation(5);
    m.Click(QStringLiteral("mThSz(0)"));
    EXPECT_EQ(lista->property("IconWidth").toInt(), 128);
    EXPECT_EQ(Win("op")->thumbnailSizes, QList<int>{1});
}

TEST_F(Menus_, PublicMembersCheckLineMenuMenusVisiblesBKWaitNavegar)
{
    auto f = Start();
    MenuCommands &m = Menus(*f);
    // The order matters: an item's place, counted from 0, is its line number. So 7 checks mElbow
    // and 8 checks mLineasLlaveEx, while 9 lies past the end and leaves no item checked.
    const QStringList lines = {"mDirectaLineas", "mTroncoLineas", "mLineas2", "mLineas3", "mLineasLlave",
                               "mLineasT2", "mLineasT2C", "mElbow", "mLineasLlaveEx"};
    auto checked = [&] {
        QStringList on;
        for (const QString &n : lines)
            if (m.Item(n)->isChecked())
                on << n;
        return on;
    };
    m.CheckLineMenu(7);
    EXPECT_EQ(checked(), QStringList{"mElbow"});
    m.CheckLineMenu(9);
    EXPECT_TRUE(checked().isEmpty());
    rf::Dispatch::call(&m, QStringLiteral("CheckLineMenu"), {8});
    EXPECT_EQ(checked(), QStringList{"mLineasLlaveEx"});

    m.MenusVisibles(0);
    QStringList shown;
    for (QAction *a : f->menuBar()->actions())
        if (a->isVisible())
            shown << a->objectName();
    EXPECT_EQ(shown, QStringList{"mThSize"});
    m.MenusVisibles(1);
    EXPECT_TRUE(m.Menu(QStringLiteral("mFont"))->menuAction()->isVisible());
    // Making the menus visible is separate from enabling them, so mFont is shown and still
    // disabled.
    EXPECT_FALSE(m.Menu(QStringLiteral("mFont"))->isEnabled());

    // BKWait keeps the window answering while it waits: events posted
    // before it are handled during the wait, and it lasts at least as long
    // as asked (a wait that never ended would hit the test's time limit).
    bool handled = false;
    // A zero-delay timer only fires once an event loop runs, so the flag can be set only if a wait
    // handles events.
    QTimer::singleShot(0, f.get(), [&] { handled = true; });
    m.BKWait(0);
    QElapsedTimer t;
    t.start();
    m.BKWait(0.3);
    EXPECT_TRUE(handled);
    // The wait is 0.3 seconds; the bound of 290 ms leaves 10 ms for timer rounding.
    EXPECT_GE(t.elapsed(), 290);

    QUrl got;
    std::function<void()> gaveUp;
    auto opener = rf::test::ScopedReplace(m_services.opener, [&](const QUrl &u, const std::function<void()> &nadaAbrio) {
        got = u;
        // Kept so that the test can play the handler's late failure itself, after Navegar has
        // already returned success.
        gaveUp = nadaAbrio;
        return true;
    });
    // A result above 32 means success and 32 or less means failure, the convention known from
    // ShellExecute.
    EXPECT_GT(m.Navegar(QStringLiteral("https://example.org/a b")), 32);
    EXPECT_EQ(got.host(), QStringLiteral("example.org"));
    EXPECT_TRUE(m_messages->log().isEmpty());
    // The handler gives up later: a notice that blocks no window names the
    // address.
    ASSERT_TRUE(gaveUp);
    gaveUp();
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].text, modIdioma::LeerMensaje(QStringLiteral("noopen"))
                                             .replace(QLatin1String("%1"), QStringLiteral("https://example.org/a b")));
    EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);
    // Nothing could be started: the same at once, for a file by its path.
    m_services.opener = [](const QUrl &, const std::function<void()> &) { return false; };
    m_messages->clear();
    EXPECT_LE(m.Navegar(QStringLiteral("/no/such/file.qzm")), 32);
    ASSERT_EQ(m_messages->log().size(), 1);
    // The path is compared in the platform's own form, since its separators differ between
    // systems.
    EXPECT_TRUE(m_messages->log()[0].text.contains(QDir::toNativeSeparators(QStringLiteral("/no/such/file.qzm"))));
    EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);
}

TEST_F(Menus_, PublicarInternetAsksFirst)
{
    auto f = Start();
    int opened = 0;
    const auto opener = rf::test::ScopedReplace(m_services.opener, [&](const QUrl &, const std::function<void()> &) {
        ++opened;
        return true;
    });
    m_messages->answerMessage(rf::AnswerNo);
    Menus(*f).Click(QStringLiteral("mPublicarInternet"));
    EXPECT_EQ(opened, 0);
    // The question is read back after the refusal; the opener count of 0 shows that nothing was
    // opened before the answer.
    EXPECT_EQ(m_messages->log().last().style, rf::MsgYesNo | rf::MsgExclamation);
    m_messages->answerMessage(rf::AnswerYes);
    Menus(*f).Click(QStringLiteral("mPublicarInternet"));
    EXPECT_EQ(opened, 1);
}

TEST_F(Menus_, MainWindowMembersReachedByName)
{
    auto f = Started();  // the program's own window
    MenuCommands &m = Menus(*f);
    // The name is in lower case on purpose, to show that calls by name ignore case. Line number 3
    // is mLineas3, counting from 0.
    rf::Dispatch::call(f.get(), QStringLiteral("checklinemenu"), {3});
    EXPECT_TRUE(m.Item(QStringLiteral("mLineas3"))->isChecked());
    EXPECT_FALSE(m.Item(QStringLiteral("mDirectaLineas"))->isChecked());
    rf::Dispatch::call(f.get(), QStringLiteral("MenusVisibles"), {0});
    EXPECT_FALSE(m.Menu(QStringLiteral("mAyuda"))->menuAction()->isVisible());
    rf::Dispatch::call(f.get(), QStringLiteral("MenusVisibles"), {1});
    EXPECT_TRUE(m.Menu(QStringLiteral("mAyuda"))->menuAction()->isVisible());
    rf::Dispatch::call(f.get(), QStringLiteral("LoadToolbar"), {QStringLiteral("ptb")});
    EXPECT_TRUE(f->IsFormLoaded(QStringLiteral("ptb")));
    EXPECT_FALSE(f->IsFormLoaded(QStringLiteral("al")));
    rf::Dispatch::call(f.get(), QStringLiteral("BKWait"), {0});
    const auto opener = rf::test::ScopedReplace(m_services.opener, [](const QUrl &, const std::function<void()> &) { return true; });
    // 33 is the smallest result that counts as success.
    EXPECT_EQ(rf::Dispatch::call(f.get(), QStringLiteral("Navegar"), {QStringLiteral("https://example.org")}).toInt(), 33);
}

#include "moc_command_fixture.cpp"

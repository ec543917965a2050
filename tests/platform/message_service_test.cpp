// The injectable message service: scripted answers, the log, and the
// button results plug-ins read.
#include "tests/support/scripted_messages.h"

#include "tests/support/wait.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace rf;

namespace {

// Exercises the message service at three levels: the functions that turn a style into buttons, a
// default result and an escape result; a scripted handler that answers from a queue and logs what
// it was asked; and the default handler, which opens real Qt dialogs. MsgBox, InputBox and
// MessageService::handler() reach whichever handler a ScopedMessageHandler has installed, so a
// test installs its script first, queues answers in the order of the calls, and reads the log
// afterwards. The default handler is called directly. Its modal calls block, so whenModal must
// queue the act on the dialog before the call that opens it.
TEST(MessageService, ButtonSetsAndDefaults)
{
    // `def` is the result of the button the style preselects and `escape` the result of closing
    // without a choice. The default flag counts positions in the button list: with abort, retry
    // and ignore, MsgDefaultButton3 selects the third, AnswerIgnore. A set without Cancel still
    // has an escape result, as AnswerNo for MsgYesNo shows.
    struct Case { int style; QList<int> buttons; int def; int escape; } cases[] = {
        {MsgOkOnly, {AnswerOk}, AnswerOk, AnswerOk},
        {MsgOkCancel | MsgQuestion, {AnswerOk, AnswerCancel}, AnswerOk, AnswerCancel},
        {MsgAbortRetryIgnore | MsgCritical | MsgDefaultButton3, {AnswerAbort, AnswerRetry, AnswerIgnore}, AnswerIgnore, AnswerIgnore},
        {MsgYesNoCancel | MsgExclamation, {AnswerYes, AnswerNo, AnswerCancel}, AnswerYes, AnswerCancel},
        {MsgYesNo | MsgDefaultButton2, {AnswerYes, AnswerNo}, AnswerNo, AnswerNo},
        {MsgYesNo, {AnswerYes, AnswerNo}, AnswerYes, AnswerNo},
        {MsgRetryCancel | MsgInformation, {AnswerRetry, AnswerCancel}, AnswerRetry, AnswerCancel},
        {MsgOkOnly | MsgDefaultButton3, {AnswerOk}, AnswerOk, AnswerOk},  // no third button: the first
    };
    for (const Case &c : cases) {
        // List equality also checks the order, which matters because the default button is chosen
        // by its position.
        EXPECT_EQ(msgBoxButtons(c.style), c.buttons) << c.style;
        EXPECT_EQ(msgBoxDefaultResult(c.style), c.def) << c.style;
        EXPECT_EQ(msgBoxEscapeResult(c.style), c.escape) << c.style;
    }
    // Plug-ins read these results, so the numbers themselves are part of the contract and the
    // enumerators may not be renumbered.
    EXPECT_EQ(int(AnswerOk), 1);
    EXPECT_EQ(int(AnswerNo), 7);
}

// Queues eight answers of mixed kinds, makes eight calls in the same order, then checks that the
// queue is drained and that the log kept what each call passed in.
TEST(MessageService, ScriptedAnswersAreGivenInOrderAndLogged)
{
    auto script = std::make_shared<ScriptedMessages>();
    // Must be in place before the first call: MsgBox and InputBox take no handler argument and go
    // to the installed one. The test keeps its own shared pointer so that it can read the queue
    // and log.
    ScopedMessageHandler guard(script);
    script->answerMessage(AnswerNo)
        .answerInput(QStringLiteral("typed"))
        .answerCancel(ScriptedMessages::Kind::Input)
        .answerOpenFile(QStringLiteral("/docs/a.qzm"))
        .answerSaveFile(QStringLiteral("/docs/b.qzm"))
        .answerFolder(QStringLiteral("/tmp"))
        .answerOpenFiles({QStringLiteral("/x"), QStringLiteral("/y")})
        .answerFont(QFont(QStringLiteral("DejaVu Sans"), 14));

    EXPECT_EQ(MsgBox(QStringLiteral("¿Guardar?"), MsgYesNoCancel | MsgQuestion, QStringLiteral("Ramifloxia")), AnswerNo);
    EXPECT_EQ(InputBox(QStringLiteral("Nombre"), QStringLiteral("T"), QStringLiteral("def")), QStringLiteral("typed"));
    const QString cancelled = InputBox(QStringLiteral("Nombre"));
    EXPECT_TRUE(cancelled.isEmpty());
    // A cancelled InputBox gives an empty string that is not null, so isNull() on its result does
    // not reveal the cancel. The default handler's own inputBox differs: it gives a null string
    // when rejected.
    EXPECT_FALSE(cancelled.isNull());
    MessageHandler &h = MessageService::handler();
    FileRequest fr;
    fr.title = QStringLiteral("Abrir");
    fr.filter = QStringLiteral("Esquemas (*.qzm)");
    EXPECT_EQ(h.openFile(nullptr, fr), QStringLiteral("/docs/a.qzm"));
    EXPECT_EQ(h.saveFile(nullptr, fr), QStringLiteral("/docs/b.qzm"));
    EXPECT_EQ(h.chooseFolder(nullptr, fr), QStringLiteral("/tmp"));
    EXPECT_EQ(h.openFiles(nullptr, fr), (QStringList{"/x", "/y"}));
    const FontAnswer font = h.chooseFont(nullptr, FontRequest{});
    EXPECT_TRUE(font.accepted);
    EXPECT_EQ(font.font.family(), QStringLiteral("DejaVu Sans"));
    // Zero pending means that each queued answer was used; together with the empty mismatch list
    // it shows that each went to a call of its own kind.
    EXPECT_EQ(script->pending(), 0);
    EXPECT_TRUE(script->mismatches().isEmpty());

    const QList<ScriptedMessages::Request> &log = script->log();
    // An assertion, since the indexes below need the entries to exist. Cancelled calls are logged
    // too: message 0, inputs 1 and 2, open file 3, save file 4, folder 5, open files 6, font 7.
    ASSERT_EQ(log.size(), 8);
    EXPECT_EQ(log[0].kind, ScriptedMessages::Kind::Message);
    EXPECT_EQ(log[0].text, QStringLiteral("¿Guardar?"));
    EXPECT_EQ(log[0].title, QStringLiteral("Ramifloxia"));
    EXPECT_EQ(log[0].style, MsgYesNoCancel | MsgQuestion);
    EXPECT_EQ(log[1].def, QStringLiteral("def"));
    EXPECT_EQ(log[3].file.filter, QStringLiteral("Esquemas (*.qzm)"));
    EXPECT_EQ(log[4].kind, ScriptedMessages::Kind::SaveFile);
}

// Three situations in turn on one script. Mismatches add up over its life, so the check for none
// comes before the answer of the wrong kind is queued.
TEST(MessageService, EmptyQueueAndMismatchedAnswers)
{
    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    // Nothing queued: the default button, every chooser cancelled.
    EXPECT_EQ(MsgBox(QStringLiteral("x"), MsgYesNo | MsgDefaultButton2), AnswerNo);
    EXPECT_EQ(MsgBox(QStringLiteral("x")), AnswerOk);
    EXPECT_TRUE(MessageService::handler().openFile(nullptr, {}).isEmpty());
    EXPECT_FALSE(MessageService::handler().chooseColor(nullptr, {}).accepted);
    // A call that finds the queue empty is not a mismatch; only a queued answer of another kind
    // counts as one.
    EXPECT_TRUE(script->mismatches().isEmpty());

    // A cancelled message box answers its escape button.
    script->answerCancel(ScriptedMessages::Kind::Message);
    // The result tells a queued cancel from an empty queue: for MsgYesNoCancel the escape result
    // is AnswerCancel, while the default would be AnswerYes.
    EXPECT_EQ(MsgBox(QStringLiteral("x"), MsgYesNoCancel), AnswerCancel);

    // An answer of the wrong kind is reported, not silently used.
    script->answerOpenFile(QStringLiteral("/docs/x"));
    // The open-file answer meets a message request, so the box falls back to its default button,
    // OK, and one mismatch is recorded.
    EXPECT_EQ(MsgBox(QStringLiteral("x"), MsgOkCancel), AnswerOk);
    EXPECT_EQ(script->mismatches().size(), 1);
}

TEST(MessageService, ColourAnswersCarryTheCustomColours)
{
    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    ColorRequest req;
    req.initial = QColor(1, 2, 3);
    for (int i = 0; i < 16; ++i)
        req.customColors.append(QColor(i, i, i));

    // The list is shared until written to; the write to entry 5 detaches the copy, so the request
    // keeps its own sixteen colours for the comparisons below.
    QList<QColor> changed = req.customColors;
    changed[5] = QColor(Qt::blue);
    // The first answer names no custom colours and gives back those of the request, the second
    // brings its own list, and the third is a cancel.
    script->answerColor(QColor(Qt::red)).answerColor(QColor(Qt::green), changed);
    script->answerCancel(ScriptedMessages::Kind::Color);

    ColorAnswer a = MessageService::handler().chooseColor(nullptr, req);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.color, QColor(Qt::red));
    EXPECT_EQ(a.customColors, req.customColors);
    a = MessageService::handler().chooseColor(nullptr, req);
    EXPECT_EQ(a.customColors, changed);
    a = MessageService::handler().chooseColor(nullptr, req);
    EXPECT_FALSE(a.accepted);
    EXPECT_FALSE(a.color.isValid());
    // A cancel still carries the request's list, so a caller that stores the custom colours after
    // each answer does not lose them.
    EXPECT_EQ(a.customColors, req.customColors);
    EXPECT_EQ(script->log()[0].color.initial, QColor(1, 2, 3));
}

TEST(MessageService, ScopedHandlerPutsThePreviousBack)
{
    auto outer = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler g1(outer);
    {
        auto inner = std::make_shared<ScriptedMessages>();
        // Leaving the inner block destroys this guard, which puts `outer` back, not the handler
        // that was there before both.
        ScopedMessageHandler g2(inner);
        MsgBox(QStringLiteral("inner"));
        EXPECT_EQ(inner->log().size(), 1);
    }
    MsgBox(QStringLiteral("outer"));
    // Exactly one entry shows both that the inner message never reached this handler and that the
    // later one did.
    ASSERT_EQ(outer->log().size(), 1);
    EXPECT_EQ(outer->log()[0].text, QStringLiteral("outer"));
}

// Acts on the modal dialog the default handler opens, once it is up.
void whenModal(std::function<void(QWidget *)> act)
{
    // A zero timer fires in the next event loop to run, which is the nested loop of the blocking
    // dialog. `act` is captured by copy because whenModal has returned by then.
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        // The assertion leaves only this lambda, which keeps `act` from being run on a null
        // widget.
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

TEST(DefaultMessageHandler, QtButtonsMapToThePluginResults)
{
    DefaultMessageHandler h;
    // Qt's button values are not the plug-in results: QMessageBox::No is 0x10000 while AnswerNo is
    // 7, so the handler has to translate the button pressed.
    struct Case { int style; QMessageBox::StandardButton click; int result; } cases[] = {
        {MsgYesNoCancel | MsgQuestion, QMessageBox::No, AnswerNo},
        {MsgYesNoCancel, QMessageBox::Cancel, AnswerCancel},
        {MsgAbortRetryIgnore | MsgCritical, QMessageBox::Ignore, AnswerIgnore},
        {MsgOkCancel | MsgInformation, QMessageBox::Ok, AnswerOk},
        {MsgRetryCancel | MsgExclamation, QMessageBox::Retry, AnswerRetry},
    };
    for (const Case &c : cases) {
        // Capturing by reference works because the lambda runs inside the messageBox call below,
        // while `c` is still alive.
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Título"));
            EXPECT_EQ(box->buttons().size(), msgBoxButtons(c.style).size());
            box->button(c.click)->click();
        });
        EXPECT_EQ(h.messageBox(nullptr, QStringLiteral("texto"), c.style, QStringLiteral("Título")), c.result);
    }
    // Closing without a choice gives the escape result.
    whenModal([](QWidget *w) { w->close(); });
    // This set has no Cancel button, so closing answers AnswerNo, the escape result the table in
    // ButtonSetsAndDefaults gives for MsgYesNo.
    EXPECT_EQ(h.messageBox(nullptr, QStringLiteral("x"), MsgYesNo | MsgDefaultButton2, QString()), AnswerNo);
    // The default button follows the style.
    whenModal([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // MsgDefaultButton2 picks the second of Yes and No.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->defaultButton()->click();
    });
    EXPECT_EQ(h.messageBox(nullptr, QStringLiteral("x"), MsgYesNo | MsgDefaultButton2, QString()), AnswerNo);
    // The right-aligned style changes the text only, not the buttons or icon.
    whenModal([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // Qt gives the text label inside a message box this object name; QMessageBox has no
        // accessor for the label, so its alignment is read by looking it up.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(h.messageBox(nullptr, QStringLiteral("a\r\nbb"), MsgInformation | MsgRightAligned, QString()), AnswerOk);
}

TEST(DefaultMessageHandler, InputBoxAndColourDialog)
{
    DefaultMessageHandler h;
    whenModal([](QWidget *w) {
        auto *d = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textValue(), QStringLiteral("def"));
        d->setTextValue(QStringLiteral("typed"));
        d->accept();
    });
    EXPECT_EQ(h.inputBox(nullptr, QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("def")),
              QStringLiteral("typed"));
    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    // Neither the default text nor the text in the field is returned on a reject; the null string
    // lets a caller tell a cancel from an accepted empty text.
    EXPECT_TRUE(h.inputBox(nullptr, QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("def")).isNull());

    ColorRequest req;
    req.initial = QColor(10, 20, 30);
    // The red part differs in each slot, 0 to 150 in steps of 10, so a colour returned in the
    // wrong slot shows.
    for (int i = 0; i < 16; ++i)
        req.customColors.append(QColor(i * 10, 0, 0));
    whenModal([](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->currentColor(), QColor(10, 20, 30));
        // Qt keeps custom colours in slots common to the process, not in one dialog, so the
        // handler has to read them back after the dialog closes to report this change.
        QColorDialog::setCustomColor(3, QColor(Qt::green));
        d->setCurrentColor(QColor(Qt::blue));
        d->accept();
    });
    ColorAnswer a = h.chooseColor(nullptr, req);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.color, QColor(Qt::blue));
    ASSERT_EQ(a.customColors.size(), 16);
    // Slot 2 was left alone and keeps 2 * 10 = 20 as its red part; slot 3 has the green set while
    // the dialog was open.
    EXPECT_EQ(a.customColors[2], QColor(20, 0, 0));
    EXPECT_EQ(a.customColors[3], QColor(Qt::green));
    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    a = h.chooseColor(nullptr, req);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.customColors.size(), 16);
}

// A message that arrives while the user works elsewhere: it returns at
// once, blocks no window, leaves the keys where they were, and goes when
// closed.
TEST(DefaultMessageHandler, AModelessMessageBlocksNothingAndTakesNoKeys)
{
    DefaultMessageHandler h;
    QWidget window;
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    window.activateWindow();
    // Activation is asynchronous; without this wait the later keys could be sent before the window
    // has the focus.
    ASSERT_TRUE(rf::test::WaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    edit->setFocus();

    h.modelessMessageBox(&window, QStringLiteral("texto"), MsgInformation, QStringLiteral("Título"));
    // The message is found as a child of its owner window. The QPointer turns null when the box is
    // deleted, which the last check relies on.
    QPointer<QMessageBox> box = window.findChild<QMessageBox *>(QStringLiteral("ModelessMessage"));
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Título"));
    EXPECT_EQ(box->text(), QStringLiteral("texto"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    // Shown without the keys (the test platform activates every window it
    // shows; a window manager honours this).
    EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // What the user types still goes where it went.
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    // The keys were sent to the window, not to the line edit, so the text arrives only if the edit
    // still holds the focus.
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    box->button(QMessageBox::Ok)->click();
    // The deletion need not happen within the click, so the event loop is given time to carry it
    // out.
    EXPECT_TRUE(rf::test::WaitFor([&] { return box.isNull(); }));
}

} // namespace

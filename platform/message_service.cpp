/*
 * Puts the program's questions to the user through one shared handler, with Qt's dialogs as the
 * built-in one. MsgBox and its companions at the end take a shared hold on the current handler
 * under a lock, then call it with the lock released, so an open dialog does not hold up an
 * install. A style is read as bit fields by the first helpers, which serve both to set up the
 * buttons and to turn the click into an answer, so the two agree. The file and folder choosers
 * share one function and differ in mode and starting path.
 */
#include "platform/message_service.h"

#include "platform/file_windows.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include "platform/window_place.h"
#include <QPushButton>

#include <mutex>

namespace rf {

QList<int> msgBoxButtons(int style)
{
    // The low four bits pick the set; icon and default bits are ignored: MsgYesNo | MsgQuestion |
    // MsgDefaultButton2 is 292, and 292 & 15 is 4. An unknown set gives OK alone, so the list is
    // never empty.
    switch (style & 15) {
    case MsgOkCancel: return {AnswerOk, AnswerCancel};
    case MsgAbortRetryIgnore: return {AnswerAbort, AnswerRetry, AnswerIgnore};
    case MsgYesNoCancel: return {AnswerYes, AnswerNo, AnswerCancel};
    case MsgYesNo: return {AnswerYes, AnswerNo};
    case MsgRetryCancel: return {AnswerRetry, AnswerCancel};
    default: return {AnswerOk};
    }
}

int msgBoxDefaultResult(int style)
{
    const QList<int> buttons = msgBoxButtons(style);
    // Bits 8 to 11 are the default's index: 256 gives 1, the second button. An index past the end,
    // such as MsgDefaultButton3 with MsgYesNo, falls back to the first button.
    const int which = (style & 0xF00) / 256;
    return buttons.value(which < buttons.size() ? which : 0);
}

int msgBoxEscapeResult(int style)
{
    const QList<int> buttons = msgBoxButtons(style);
    if (buttons.contains(AnswerCancel))
        return AnswerCancel;
    if (buttons.size() == 1)
        return buttons.front();
    if (buttons.contains(AnswerNo))
        return AnswerNo;
    // Of the named button sets only MsgAbortRetryIgnore gets here: Abort, unless the style picks
    // another default.
    return msgBoxDefaultResult(style);
}

// ---- the Qt dialogs ----

namespace {

QMessageBox::StandardButton qtButton(int result)
{
    switch (result) {
    case AnswerOk: return QMessageBox::Ok;
    case AnswerCancel: return QMessageBox::Cancel;
    case AnswerAbort: return QMessageBox::Abort;
    case AnswerRetry: return QMessageBox::Retry;
    case AnswerIgnore: return QMessageBox::Ignore;
    case AnswerYes: return QMessageBox::Yes;
    case AnswerNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon qtIcon(int style)
{
    // The icon is a number in these bits, not separate flags: MsgExclamation (48) is 16 + 32, so
    // testing single bits would take it for MsgCritical.
    switch (style & 0x70) {
    case MsgCritical: return QMessageBox::Critical;
    case MsgQuestion: return QMessageBox::Question;
    case MsgExclamation: return QMessageBox::Warning;
    case MsgInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString applicationTitle(const QString &title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

} // namespace

namespace {

// A message box with the buttons, the default and Escape of `style`, placed
// over the main window's place when it has no shown window to open over
// (the first start, while the main window is not shown yet).
void PrepareBox(QMessageBox &box, QWidget *parent, int style)
{
    // The buttons go in first, because the default and Escape buttons are looked up among those
    // the box already has.
    for (int r : msgBoxButtons(style))
        box.addButton(qtButton(r));
    box.setDefaultButton(qtButton(msgBoxDefaultResult(style)));
    box.setEscapeButton(box.button(qtButton(msgBoxEscapeResult(style))));
    // The label is found by the name Qt gives it internally; if it is not found, the text keeps
    // its usual alignment.
    if (style & MsgRightAligned)
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setAlignment(Qt::AlignRight);
    if (!parent || !parent->window()->isVisible()) {
        // The box takes its final size as it is first shown: shown once off
        // the screen, it is placed by the size it will have.
        box.setAttribute(Qt::WA_DontShowOnScreen, true);
        box.show();
        box.hide();
        // Cleared again, or the real showing would stay off the screen too.
        box.setAttribute(Qt::WA_DontShowOnScreen, false);
        PlaceOnMainWindow(&box);
    }
}

} // namespace

int DefaultMessageHandler::messageBox(QWidget *parent, const QString &text, int style,
                                      const QString &title)
{
    QMessageBox box(qtIcon(style), applicationTitle(title), text, QMessageBox::NoButton, parent);
    PrepareBox(box, parent, style);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // The click is matched by button rather than by exec()'s return value; with no match the
    // answer is that of Esc.
    for (int r : msgBoxButtons(style))
        if (clicked && clicked == box.button(qtButton(r)))
            return r;
    return msgBoxEscapeResult(style);
}

void DefaultMessageHandler::modelessMessageBox(QWidget *parent, const QString &text, int style,
                                               const QString &title)
{
    auto *box = new QMessageBox(qtIcon(style), applicationTitle(title), text, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("ModelessMessage"));
    // Nobody keeps a pointer to the box, so it deletes itself on closing. The hide() in PrepareBox
    // is not a close and leaves it alive.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box is modal by default: this one leaves every window
    // usable, and shows without the keys, so that what the user is typing
    // or clicking goes on to where it was meant to go.
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    // Called after the modality and attributes are set, since it may already show the box once.
    PrepareBox(*box, parent, style);
    box->show();
}

QString DefaultMessageHandler::inputBox(QWidget *parent, const QString &prompt,
                                        const QString &title, const QString &def)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, applicationTitle(title), prompt,
                                               QLineEdit::Normal, def, &ok);
    // Null is kept for cancel, so an empty text accepted with OK is returned as empty but not
    // null.
    return ok ? (text.isNull() ? QLatin1String("") : text) : QString();
}

namespace {

// A file window as the toolkit's own functions make it, with the program's
// type names and columns; the chosen paths, none when cancelled.
QStringList AskFiles(QWidget *parent, const FileRequest &r, const QString &start, QFileDialog::FileMode mode,
                     QFileDialog::AcceptMode accept)
{
    QFileDialog dialog(parent, r.title, start, r.filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!r.selectedFilter.isEmpty())
        dialog.selectNameFilter(r.selectedFilter);
    PrepararVentanaArchivos(&dialog);
    // On cancel the list is empty, and value(0) in the callers then gives an empty path.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString StartOf(const FileRequest &r)
{
    // The dialog takes a single starting path, so the folder and the file name are joined into
    // one.
    return r.fileName.isEmpty() ? r.folder : r.folder + QLatin1Char('/') + r.fileName;
}

} // namespace

QString DefaultMessageHandler::openFile(QWidget *parent, const FileRequest &r)
{
    return AskFiles(parent, r, StartOf(r), QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList DefaultMessageHandler::openFiles(QWidget *parent, const FileRequest &r)
{
    return AskFiles(parent, r, r.folder, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString DefaultMessageHandler::saveFile(QWidget *parent, const FileRequest &r)
{
    return AskFiles(parent, r, StartOf(r), QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}

QString DefaultMessageHandler::chooseFolder(QWidget *parent, const FileRequest &r)
{
    return AskFiles(parent, r, r.folder, QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}

ColorAnswer DefaultMessageHandler::chooseColor(QWidget *parent, const ColorRequest &r)
{
    // Qt keeps the custom colours for the whole program, not per dialog, so they are set before
    // the dialog is made. Colours beyond Qt's count are dropped.
    const int n = qMin<int>(r.customColors.size(), QColorDialog::customCount());
    for (int i = 0; i < n; ++i)
        QColorDialog::setCustomColor(i, r.customColors[i]);
    QColorDialog dlg(r.initial.isValid() ? r.initial : QColor(Qt::black), parent);
    if (!r.title.isEmpty())
        dlg.setWindowTitle(r.title);
    ColorAnswer a;
    a.accepted = dlg.exec() == QDialog::Accepted;
    if (a.accepted)
        a.color = dlg.selectedColor();
    // Read back after a cancel too, and only as many as were put in: a request with 4 colours gets
    // 4 back.
    for (int i = 0; i < n; ++i)
        a.customColors.append(QColorDialog::customColor(i));
    return a;
}

FontAnswer DefaultMessageHandler::chooseFont(QWidget *parent, const FontRequest &r)
{
    bool ok = false;
    FontAnswer a;
    QFont f = QFontDialog::getFont(&ok, r.initial, parent, r.title);
    if (ok) {
        // A font sized in pixels has a point size of -1 and passes both limits unchanged. The
        // upper limit comes last, so it wins if the two conflict: with a minimum of 12 and a
        // maximum of 10, a choice of 11 becomes 12, then 10.
        if (r.minPointSize > 0 && f.pointSize() > 0 && f.pointSize() < r.minPointSize)
            f.setPointSize(r.minPointSize);
        if (r.maxPointSize > 0 && f.pointSize() > r.maxPointSize)
            f.setPointSize(r.maxPointSize);
        a.accepted = true;
        a.font = f;
    }
    return a;
}

// ---- the service ----

namespace {

// Guards the pointer only; the handler's own methods run without it.
std::mutex g_lock;
std::shared_ptr<MessageHandler> g_handler;

std::shared_ptr<MessageHandler> current()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The default is made at first use, so the result is never null.
    if (!g_handler)
        g_handler = std::make_shared<DefaultMessageHandler>();
    return g_handler;
}

} // namespace

MessageHandler &MessageService::handler()
{
    return *current();
}

std::shared_ptr<MessageHandler> MessageService::install(std::shared_ptr<MessageHandler> handler)
{
    // Fetched before the lock is taken: current() locks the same mutex, which is not recursive. As
    // it is never null, the caller can pass it back later to restore it.
    std::shared_ptr<MessageHandler> previous = current();
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = handler ? std::move(handler) : std::make_shared<DefaultMessageHandler>();
    return previous;
}

int MsgBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    // Keep the handler alive for the whole call even if it is replaced meanwhile.
    const std::shared_ptr<MessageHandler> h = current();
    return h->messageBox(parent, text, style, title);
}

void MsgBoxModeless(const QString &text, int style, const QString &title, QWidget *parent)
{
    const std::shared_ptr<MessageHandler> h = current();
    h->modelessMessageBox(parent, text, style, title);
}

QString InputBox(const QString &prompt, const QString &title, const QString &def, QWidget *parent)
{
    const std::shared_ptr<MessageHandler> h = current();
    const QString text = h->inputBox(parent, prompt, title, def);
    // Cancel and an empty answer look the same from here on; a caller that must tell them apart
    // asks the handler itself.
    return text.isNull() ? QLatin1String("") : text;
}

} // namespace rf

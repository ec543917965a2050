#pragma once
// Every modal question the program asks (message boxes, input boxes, file,
// folder, colour and font choosers) goes through one replaceable handler
// (MessageService::install), so a run without a user answers from a script
// and never blocks.
//
//   rf::MsgBox(text, rf::MsgYesNo | rf::MsgQuestion, title)  -> rf::AnswerYes / rf::AnswerNo
//   rf::InputBox(prompt, title, def)                     -> text, "" on cancel
//   rf::MsgBoxModeless(text, rf::MsgInformation, title)   -> shown, not waited for
//
// The default handler shows QMessageBox, QInputDialog, QFileDialog,
// QColorDialog and QFontDialog. The tests' scripted handler, which answers
// from a queue and logs every request, is tests/support/scripted_messages.h.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace rf {

// Buttons, icons and default button, combined with | as message box styles are.
enum MsgBoxStyle : int {
    MsgOkOnly = 0,
    MsgOkCancel = 1,
    MsgAbortRetryIgnore = 2,
    MsgYesNoCancel = 3,
    MsgYesNo = 4,
    MsgRetryCancel = 5,
    MsgCritical = 16,
    MsgQuestion = 32,
    MsgExclamation = 48,
    MsgInformation = 64,
    MsgDefaultButton1 = 0,
    MsgDefaultButton2 = 256,
    MsgDefaultButton3 = 512,
    MsgRightAligned = 524288,   // the text aligned to the right
};

// The button pressed.
enum MsgBoxResult : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

// Buttons of a style, in the order shown (e.g. MsgYesNoCancel -> Yes, No, Cancel).
QList<int> msgBoxButtons(int style);
// The result of the default button of a style (MsgDefaultButton2 of MsgYesNo -> AnswerNo).
int msgBoxDefaultResult(int style);
// The result of closing the box without choosing (Esc): Cancel when the box
// has one, else No for MsgYesNo, else OK for MsgOkOnly, else the default.
int msgBoxEscapeResult(int style);

struct FileRequest
{
    QString title;
    QString folder;        // initial folder
    QString fileName;      // initial file name (save) or selection
    QString filter;        // Qt syntax: "Pictures (*.png *.jpg);;All Files (*)"
    QString selectedFilter;
};

struct ColorRequest
{
    QString title;
    QColor initial;
    QList<QColor> customColors; // the 16 custom colours offered
};

struct ColorAnswer
{
    bool accepted = false;
    QColor color;                // invalid when cancelled
    QList<QColor> customColors;  // what the dialog left (also after cancel)
};

struct FontRequest
{
    QString title;
    QFont initial;
    int minPointSize = 0;  // 0: no limit
    int maxPointSize = 0;
};

struct FontAnswer
{
    bool accepted = false;
    QFont font;
};

class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual int messageBox(QWidget *parent, const QString &text, int style, const QString &title) = 0;
    // A message that asks nothing and that the program does not wait for,
    // such as one that arrives a while after the command that caused it:
    // it neither blocks the other windows nor takes the keys from the one
    // the user works in, and stays until it is closed. A handler without
    // its own shows it as a message box.
    virtual void modelessMessageBox(QWidget *parent, const QString &text, int style, const QString &title)
    {
        messageBox(parent, text, style, title);
    }
    // Null (isNull()) when cancelled.
    virtual QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                             const QString &def) = 0;
    // Paths are "" when cancelled.
    virtual QString openFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QStringList openFiles(QWidget *parent, const FileRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString chooseFolder(QWidget *parent, const FileRequest &request) = 0;
    virtual ColorAnswer chooseColor(QWidget *parent, const ColorRequest &request) = 0;
    virtual FontAnswer chooseFont(QWidget *parent, const FontRequest &request) = 0;
};

// The Qt dialogs.
class DefaultMessageHandler : public MessageHandler
{
public:
    int messageBox(QWidget *parent, const QString &text, int style, const QString &title) override;
    // A QMessageBox that is not modal and is shown without being activated.
    void modelessMessageBox(QWidget *parent, const QString &text, int style, const QString &title) override;
    QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &def) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QStringList openFiles(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString chooseFolder(QWidget *parent, const FileRequest &request) override;
    ColorAnswer chooseColor(QWidget *parent, const ColorRequest &request) override;
    FontAnswer chooseFont(QWidget *parent, const FontRequest &request) override;
};

class MessageService
{
public:
    // The handler in use (the default one unless another is installed).
    // Use it at once; do not keep the reference across an install().
    static MessageHandler &handler();
    // Installs a handler; nullptr restores the default. Returns the previous one.
    static std::shared_ptr<MessageHandler> install(std::shared_ptr<MessageHandler> handler);
};

// Shorthands over MessageService::handler().
int MsgBox(const QString &text, int style = MsgOkOnly, const QString &title = QString(),
           QWidget *parent = nullptr);
// Shows a message through modelessMessageBox and returns at once.
void MsgBoxModeless(const QString &text, int style = MsgOkOnly, const QString &title = QString(),
                    QWidget *parent = nullptr);
QString InputBox(const QString &prompt, const QString &title = QString(),
                 const QString &def = QString(), QWidget *parent = nullptr);

} // namespace rf

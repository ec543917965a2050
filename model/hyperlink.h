#pragma once
// Easy mode (links follow from where the boxes lie) and box hyperlinks:
// the variables a hyperlink may hold, and following it when the box is
// double-clicked.
//
// A hyperlink comes from a document or the clipboard, so it is outside
// input: it is opened through the desktop's handler or, for link type 2,
// started as a program with an argument list after the user has seen the
// exact program and agreed. Nothing goes through a shell.
#include "model/document.h"
#include "model/editing.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

namespace rf {

// ---- easy mode ----

// `LigarFacil()`: every link removed, then `LFacil` for every box.
void LigarFacil(Document &doc);

// `LFacil(id)`: the link i -> id for every other box i whose top left corner
// lies closer than `radiofacil` to box id's on both axes (strictly). False
// when `id` names no box.
bool LFacil(Document &doc, const QVariant &id);

// ---- hyperlink variables ----

// Where the values of the variables come from. Each member is asked only
// when its variable occurs, at the moment of its replacement.
class HyperlinkEnvironment
{
public:
    virtual ~HyperlinkEnvironment() = default;
    virtual QString appp() const = 0;     // program folder, no trailing separator
    virtual QString windir() const = 0;
    virtual QString sysdir() const = 0;
    virtual QString tempdir() const = 0;  // with its trailing separator
    virtual bool winnt() const = 0;
    virtual QString username() const = 0;
    virtual QString pcname() const = 0;
    virtual int cursorx() const = 0;      // -1 when it cannot be read
    virtual int cursory() const = 0;
};

// The values of this machine: the program folder, the system folders, the
// user and computer names and the pointer position.
class SystemHyperlinkEnvironment final : public HyperlinkEnvironment
{
public:
    QString appp() const override;
    QString windir() const override;
    QString sysdir() const override;
    QString tempdir() const override;
    bool winnt() const override;
    QString username() const override;
    QString pcname() const override;
    int cursorx() const override;
    int cursory() const override;
};

// `Special(param)`: the text with every "{appp}", "{$windir}", "{$sysdir}",
// "{$tempdir}", "{$winnt?}", "{$username}", "{$pcname}", "{$cursorx}" and
// "{$cursory}" (in this order, exact case) replaced by its value.
QString Special(const QVariant &param, const HyperlinkEnvironment &env);

// ---- following a hyperlink ----

// What a double click on a box did.
enum class HyperlinkAction {
    None,         // no hyperlink, or a link type without meaning
    NewBox,       // easy mode: a new box beside the current one
    Opened,       // type 0: handed to the desktop
    OpenFailed,   // type 0: the desktop could not open it (no message)
    Document,     // type 1: opened as a document
    Started,      // type 2: the program was started
    Declined,     // type 2, or type 0 that could run code: the user did not agree
    StartFailed,  // type 2: could not start (message 14 given to the host)
};

// The first step of following a hyperlink, for the window to finish. When
// the link needs the user's agreement, `question` holds what to ask and
// the window goes on with the answer (SeguirHyperlink); otherwise `action`
// says what was done. What the second step acts on is kept here, so the
// diagram may change while the question is shown.
struct HyperlinkStep {
    HyperlinkAction action = HyperlinkAction::None;
    std::optional<Notice> question;
    QUrl url;              // link type 0: opened on a yes
    QStringList command;   // link type 2: started on a yes
};

// The address for link type 0: text with a scheme ("http:", "mailto:",
// "file:"...) as it is, "www.example.org" as a web address, anything else
// as a local path.
QUrl HyperlinkUrl(const QString &t);

// Program and arguments of link type 2: the text split as a command line
// (double quotes group, nothing else is interpreted).
QStringList HyperlinkCommand(const QString &t);

// Whether opening the address could run code, so that the user is asked
// first: any scheme other than http, https, mailto and file; a local file
// that is executable, whose extension names a program, script or launcher
// (".desktop", ".jar", ".sh", ".exe"...), or whose type has no viewer
// (anything but pictures, sound, video, text, web pages, office documents,
// archives and the program's own diagrams). Folders open without asking.
// A symbolic link is judged by the file it leads to (its name, kind and
// contents), and asks as well when its own name names a program; one that
// leads nowhere asks, and so does a local path holding a NUL.
bool RunsWhenOpened(const QUrl &url);

// The box double click (`cuadro_dblClick`): in easy mode `NuevoCuadro(0)`;
// otherwise box `index`'s hyperlink, expanded by `Special`, by its
// `LinkType`: 0 opened through the desktop (after a question naming the
// target when RunsWhenOpened says so; default No), 1 opened as a document
// (`CargarEsquema(t, 0)`), 2 started as a program after a question that
// shows the program and its arguments (message 14 when it fails). Nothing
// is asked here: a link that needs a question returns it in the step,
// without having opened or started anything.
HyperlinkStep CuadroDblClick(Document &doc, EditingHost &host, int index,
                             const HyperlinkEnvironment &env);

// The second step, with the answer to the step's question: AnswerYes opens
// (type 0) or starts (type 2) what the question named; any other answer
// declines. A step without a question returns its action.
HyperlinkAction SeguirHyperlink(EditingHost &host, const HyperlinkStep &step, int answer);

}  // namespace rf

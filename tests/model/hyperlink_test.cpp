/*
 * Checks how a double click on a diagram box turns the link stored there into an action, how
 * variables in the link text are expanded, and how boxes near each other become linked. Most link
 * cases run through one helper that takes the first step, puts a returned question to a scripted
 * message handler, passes the answer on and then shows the queued notices. A recording host takes
 * the place of the desktop, so a test can check both what was opened or started and that nothing
 * was. Host and script keep their logs between steps, so tests that run several cases clear them
 * first.
 */
#include "model/hyperlink.h"

#include "tests/support/scripted_messages.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPointF>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using namespace rf;

namespace {

// Records every way out to the desktop instead of taking it.
class TestHost : public EditingHost {
public:
    // Holds the argument of each redraw, so an empty list (no redraw) differs from a redraw with
    // 0.
    QList<int> redraws;
    // One line per attempt, in order. It is written before the result is returned, so a refused
    // open or start is counted too.
    QStringList calls;
    // What OpenUrl and StartProgram report back. Setting one to false drives the failure path
    // while the attempt is still logged.
    bool openResult = true;
    bool startResult = true;
    void RedibujarTodo(int NumOpt) override { redraws << NumOpt; }
    // Echoes the key instead of a real text, so an expectation shows which message was looked up:
    // key "14" comes back as "msg:14".
    QString LeerMensaje(const QString &key) override { return QStringLiteral("msg:") + key; }
    void CargarEsquema(const QString &Ruta, int OptNum) override
    {
        calls << QStringLiteral("load %1 %2").arg(Ruta).arg(OptNum);
    }
    bool OpenUrl(const QUrl &url) override
    {
        calls << QStringLiteral("open ") + url.toString();
        return openResult;
    }
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        // The "][" between arguments makes their boundaries visible: "a b" as one argument gives
        // [a b], as two it gives [a][b]. Both values go into a single arg() call, so a "%2" inside
        // the program name is not taken for a placeholder.
        calls << QStringLiteral("start [%1] [%2]").arg(program, arguments.join(QStringLiteral("][")));
        return startResult;
    }
};

// What the window does on a box double click: asks what the link needs,
// goes on with the answer, then shows the messages.
HyperlinkAction Follow(Document &doc, EditingHost &host, int index,
                       const HyperlinkEnvironment &env = SystemHyperlinkEnvironment())
{
    // The environment is needed in this first step only; the returned step carries whatever the
    // answer will act on.
    const HyperlinkStep step = CuadroDblClick(doc, host, index, env);
    // Without a question the action is already final, and Ask must not run, or the script would
    // log a message that the model never requested.
    const HyperlinkAction action = step.question ? SeguirHyperlink(host, step, Ask(*step.question)) : step.action;
    // Comes after the answer was followed, because a failed start queues its notice during that
    // second step.
    TellNotices(host.TakeNotices());
    return action;
}

// A new document already has box 0, so a box is added only from the second corner on. Three
// corners give boxes 0 to 2 in the order of the list, and an empty list still leaves one box.
Document DocWithBoxes(const QList<QPointF> &corners)
{
    Document doc;
    for (int i = 0; i < corners.size(); ++i) {
        if (i > 0) doc.AddBoxFromBox0();
        doc.MutableBox(i).Left = float(corners[i].x());
        doc.MutableBox(i).Top = float(corners[i].y());
    }
    return doc;
}

// A file of the test's folder holding `bytes`; its path.
QString MakeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile closes as it goes out of scope here, which flushes the bytes to disk before the
    // caller looks at the file.
    return path;
}

// The link sits on box 0, so callers follow index 0.
Document DocWithLink(const QString &hyperlink, qint16 linkType)
{
    Document doc;
    doc.MutableBox(0).Hyperlink = hyperlink;
    doc.MutableBox(0).LinkType = linkType;
    return doc;
}

// Fixed values; `calls` counts the text values fetched.
class FixedEnv final : public HyperlinkEnvironment
{
public:
    // The counter is borrowed and must outlive this object; null means that nothing is counted.
    explicit FixedEnv(int *calls = nullptr) : m_calls(calls) {}
    QString appp() const override { return text(QStringLiteral("C:\\Programa")); }
    QString windir() const override { return text(QStringLiteral("/usr")); }
    QString sysdir() const override { return text(QStringLiteral("/usr/lib")); }
    QString tempdir() const override { return text(QStringLiteral("/var/tmp/")); }
    bool winnt() const override { return true; }
    QString username() const override { return text(QStringLiteral("ana")); }
    QString pcname() const override { return text(QStringLiteral("aula3")); }
    int cursorx() const override { return 640; }
    // Negative, so that the expansion test also covers a minus sign in the resulting text.
    int cursory() const override { return -1; }

private:
    QString text(const QString &v) const
    {
        // The count lives outside the object, which lets the const getters raise it. winnt,
        // cursorx and cursory do not pass through here and are not counted.
        if (m_calls) ++*m_calls;
        return v;
    }
    int *m_calls;
};

}  // namespace

TEST(EasyMode, LinksBoxesWhoseCornersAreClose)
{
    Document doc = DocWithBoxes({{0, 0}, {1500, 500}, {5000, 0}});
    doc.radiofacil = 2000;
    // Boxes 2 and 0 are 5000 apart, beyond the radius of 2000, so LigarFacil cannot make this link
    // again. If it were still in the list afterwards, the old links would not have been dropped.
    ASSERT_TRUE(doc.Ligar(2, 0));  // links made by hand are lost
    LigarFacil(doc);
    // Boxes 0 and 1 differ by 1500 and 500 and are linked in both directions. Box 2 is 3500 from
    // box 1 horizontally, so it stays alone.
    EXPECT_EQ(doc.lista(), (QStringList{"1,0", "0,1"}));

    // Each axis is compared on its own, by absolute difference, and must be strictly below the
    // radius. So (1999, 1999) links although the straight distance is about 2827, (2000, 0) does
    // not, and (1000, 2500) fails on the vertical difference alone.
    const struct {
        QPointF second;
        bool linked;
    } cases[] = {
        {{2000, 0}, false}, {{1999, 0}, true}, {{1999, 1999}, true},
        {{0, 2000}, false}, {{-1999, -1999}, true}, {{1000, 2500}, false},
    };
    for (const auto &c : cases) {
        Document d = DocWithBoxes({{0, 0}, c.second});
        d.radiofacil = 2000;
        LigarFacil(d);
        // A linked pair counts as two entries, one for each direction.
        EXPECT_EQ(d.lista().size(), c.linked ? 2 : 0) << c.second.x() << "," << c.second.y();
    }
}

TEST(EasyMode, LFacilLinksOneBoxToItsNeighbours)
{
    Document doc = DocWithBoxes({{0, 0}, {100, 100}, {9000, 0}, {50, 50}});
    doc.radiofacil = 2000;
    EXPECT_TRUE(LFacil(doc, 3));
    // Only links that end at box 3 appear. Boxes 0 and 1 are just 100 apart on each axis, yet they
    // get no link to each other, because LFacil works for the one box it is given.
    EXPECT_EQ(doc.lista(), (QStringList{"0,3", "1,3"}));
    // Four boxes have the indices 0 to 3, so 4 is the first one out of range. It and the text that
    // is no number are refused with false, and the list keeps its two entries.
    EXPECT_FALSE(LFacil(doc, 4));
    EXPECT_FALSE(LFacil(doc, QStringLiteral("x")));
    EXPECT_EQ(doc.lista().size(), 2);
}

TEST(Special, ReplacesEachVariableExactCase)
{
    const FixedEnv env;
    // A name in another case is left in the text as it stands, braces included. Values go in
    // unchanged with no separator added: "{$tempdir}a" gives "/var/tmp/a" only because the value
    // ends in a slash itself.
    const struct {
        QString in, out;
    } cases[] = {
        {"{appp}\\ayuda\\indice.htm", "C:\\Programa\\ayuda\\indice.htm"},
        {"{APPP}\\x", "{APPP}\\x"},
        {"sin variables", "sin variables"},
        {"{$tempdir}a;{$tempdir}b", "/var/tmp/a;/var/tmp/b"},
        {"{$windir}|{$sysdir}|{$winnt?}|{$username}|{$pcname}|{$cursorx}|{$cursory}",
         "/usr|/usr/lib|True|ana|aula3|640|-1"},
        {"{$Username}", "{$Username}"},
    };
    for (const auto &c : cases) EXPECT_EQ(Special(c.in, env), c.out);

    // Values are fetched only for the variables that occur, once each.
    int fetched = 0;
    const FixedEnv counted(&fetched);
    EXPECT_EQ(Special(QStringLiteral("{$pcname}/{$pcname}/{$pcname}"), counted), QStringLiteral("aula3/aula3/aula3"));
    // One fetch serves all three places. A count above 1 would mean a fetch per occurrence, or
    // fetches for variables that the text does not hold.
    EXPECT_EQ(fetched, 1);
}

TEST(Special, ProgramFolderByDefault)
{
    const QString folder = Paths::programFolder();
    // The link text brings its own slash after {appp}, so a folder ending in one would give a
    // double slash in the expanded path.
    EXPECT_FALSE(folder.endsWith(QLatin1Char('/')));
    EXPECT_EQ(Special(QStringLiteral("{appp}/ayuda/indice.htm"), SystemHyperlinkEnvironment()), folder + QStringLiteral("/ayuda/indice.htm"));
}

TEST(Hyperlink, AddressesForTheDesktop)
{
    EXPECT_EQ(HyperlinkUrl(QStringLiteral("http://example.org/a?b=c")), QUrl(QStringLiteral("http://example.org/a?b=c")));
    EXPECT_EQ(HyperlinkUrl(QStringLiteral("mailto:ana@example.org")).scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(HyperlinkUrl(QStringLiteral("www.example.org")), QUrl(QStringLiteral("http://www.example.org")));
    EXPECT_EQ(HyperlinkUrl(QStringLiteral("/var/tmp/notas.txt")), QUrl::fromLocalFile(QStringLiteral("/var/tmp/notas.txt")));
    // Backslashes become slashes, also when both kinds are mixed in one path.
    EXPECT_EQ(HyperlinkUrl(QStringLiteral("/var/tmp\\a\\b.htm")), QUrl::fromLocalFile(QStringLiteral("/var/tmp/a/b.htm")));
    // A relative path is resolved against the current directory of the process, so the same link
    // can lead elsewhere when that directory changes.
    EXPECT_EQ(HyperlinkUrl(QStringLiteral("rel/doc.pdf")),
              QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("rel/doc.pdf"))));
    // Blanks alone give an empty address rather than one for the current directory.
    EXPECT_TRUE(HyperlinkUrl(QStringLiteral("   ")).isEmpty());
}

TEST(Hyperlink, TypeZeroOpensThroughTheDesktopOnly)
{
    Document doc = DocWithLink(QStringLiteral("{appp}/ayuda/$(reboot);x.htm"), 0);
    TestHost host;
    EXPECT_EQ(Follow(doc, host, 0, FixedEnv()), HyperlinkAction::Opened);
    // Exactly one call, and it is an open: the "$(" and the semicolon in the name stayed part of
    // the address and started no program.
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_TRUE(host.calls[0].startsWith(QStringLiteral("open file:")));
    EXPECT_TRUE(host.calls[0].contains(QStringLiteral("Programa")));

    host.calls.clear();
    host.openResult = false;
    Document web = DocWithLink(QStringLiteral("http://example.org/`id`"), 0);
    EXPECT_EQ(Follow(web, host, 0), HyperlinkAction::OpenFailed);  // silently
    EXPECT_EQ(host.calls.size(), 1);
    EXPECT_TRUE(host.redraws.isEmpty());
}

// Guards: a type-0 link naming a local program or desktop entry was handed
// to the desktop, which runs it, without the question a type-2 link asks;
// so was any other local file (a ".jar", an ".exe" with Wine) and any URL
// scheme. Asking here mends the link rule, which opened such targets at
// once; opening a link stays the feature.
TEST(Hyperlink, TypeZeroAsksBeforeOpeningWhatCouldRunCode)
{
    QTemporaryDir dir;
    auto make = [&dir](const QString &name, const QByteArray &bytes) { return MakeFile(dir, name, bytes); };
    const QString program = make(QStringLiteral("run.sh"), "#!/bin/sh\n");
    // Adds the execute bit to the permissions already there; setting it alone would take away the
    // read permission.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // Has neither a suffix nor the execute bit, so its first bytes are what marks it as a script.
    const QString noSuffix = make(QStringLiteral("herramienta"), "#!/bin/sh\necho\n");
    const QString entry = make(QStringLiteral("app.desktop"), "[Desktop Entry]\n");
    const QString page = make(QStringLiteral("page.html"), "#!/bin/sh\n");  // a page whatever it holds
    const QString jar = make(QStringLiteral("juego.jar"), QByteArray("PK\3\4", 4));
    const QString exe = make(QStringLiteral("setup.exe"), "MZ");
    const QString python = make(QStringLiteral("tool.py"), "print(1)\n");
    // The length is given because the data begins with a NUL; without it the QByteArray would end
    // up empty.
    const QString unknown = make(QStringLiteral("datos.zzqx"), QByteArray("\0\1\2\3", 4));
    const QString text = make(QStringLiteral("notas.txt"), "hola\n");
    const QString pdf = make(QStringLiteral("informe.pdf"), "%PDF-1.4\n");
    const QString picture = make(QStringLiteral("foto.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString diagram = make(QStringLiteral("otro.qzm"), "x");
    const QString folder = dir.filePath(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath(QStringLiteral("tuberia"));
    // Opening a pipe for reading blocks until something writes to it, so a look at its contents
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);  // its type is never read

    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    TestHost host;
    struct Case { QString target; bool asks; QString named; } cases[] = {
        {program, true, program},
        {noSuffix, true, noSuffix},
        {entry, true, entry},
        {jar, true, jar},
        {exe, true, exe},
        {python, true, python},
        {unknown, true, unknown},
        {fifo, true, fifo},
        {QUrl::fromLocalFile(entry).toString(), true, entry},
        {QStringLiteral("ftp://example.org/x"), true, QStringLiteral("ftp://example.org/x")},
        {QStringLiteral("steam://run/10"), true, QStringLiteral("steam://run/10")},
        {QStringLiteral("javascript:alert(1)"), true, QStringLiteral("javascript:alert(1)")},
        {page, false, {}},
        {text, false, {}},
        {pdf, false, {}},
        {picture, false, {}},
        {diagram, false, {}},
        {folder, false, {}},
        {QUrl::fromLocalFile(text).toString(), false, {}},
        {QStringLiteral("https://example.org/x.sh"), false, {}},
        {QStringLiteral("HTTP://example.org/"), false, {}},
        {QStringLiteral("mailto:ana@example.org"), false, {}},
        {QStringLiteral("www.example.org"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        script->clear();
        host.calls.clear();
        Document doc = DocWithLink(c.target, 0);
        // The No is queued even for targets that should open at once: if one of them did ask, the
        // result would be Declined instead of Opened.
        script->answerMessage(AnswerNo);
        const HyperlinkAction first = Follow(doc, host, 0);
        EXPECT_EQ(first, c.asks ? HyperlinkAction::Declined : HyperlinkAction::Opened);
        // A declined link must leave no trace at the host, while an opened one must have logged
        // its call.
        EXPECT_EQ(host.calls.isEmpty(), c.asks);
        if (!c.asks) continue;
        ASSERT_EQ(script->log().size(), 1);
        // The whole style is compared, so losing the second button as default, which makes No the
        // preset answer, is noticed.
        EXPECT_EQ(script->log().at(0).style, MsgYesNo | MsgQuestion | MsgDefaultButton2);
        EXPECT_EQ(script->log().at(0).text, QStringLiteral("msg:openlink\n\n") + c.named);
        // Without an answer the default button is No.
        script->clear();
        EXPECT_EQ(Follow(doc, host, 0), HyperlinkAction::Declined);
        EXPECT_TRUE(host.calls.isEmpty());
        script->answerMessage(AnswerYes);
        EXPECT_EQ(Follow(doc, host, 0), HyperlinkAction::Opened);
        // The Yes leads to a single open; neither of the two declined rounds before it added a
        // call.
        EXPECT_EQ(host.calls.size(), 1);
    }
}

// Guards: links named "readme.pdf" -> "payload.jar", "notes.txt" ->
// "evil.desktop" and "photo.png" -> "evil.sh" opened without the question
// (the desktop types a link by the file it leads to), and so did a file
// link holding a NUL, raw or as "%00" (the system sees a shorter name than
// the one looked at). Now the file a link leads to decides, a link whose own
// name names a program asks too, one that leads nowhere asks, and so does a
// NUL; the question names where the link leads.
TEST(Hyperlink, TypeZeroJudgesALinkByTheFileItLeadsTo)
{
    QTemporaryDir dir;
    auto make = [&dir](const QString &name, const QByteArray &bytes) { return MakeFile(dir, name, bytes); };
    const QString jar = make(QStringLiteral("payload.jar"), QByteArray("PK\3\4", 4));
    const QString entry = make(QStringLiteral("evil.desktop"), "[Desktop Entry]\nExec=sh\n");
    const QString script = make(QStringLiteral("evil.sh"), "#!/bin/sh\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    const QString text = make(QStringLiteral("notas-reales.txt"), "hola\n");
    const QString picture = make(QStringLiteral("foto-real.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString folder = dir.filePath(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Creates a symbolic link called `name` that points to `target` and returns the path of the
    // link itself, not of its target.
    auto link = [&dir](const QString &target, const QString &name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    };
    const QString arrow = QStringLiteral(" \u2192 ");
    // This file is never created, so the link to it leads nowhere.
    const QString nowhere = dir.filePath(QStringLiteral("falta.txt"));
    // The links are created while this table is built, so each needs its own name, since a link
    // cannot be made over an existing file. "lanzar.sh" leads to a plain text but asks because of
    // its own suffix, while "notas.txt" leads to the same text and opens. An empty `named` on an
    // asking case means that the wording is not compared.
    struct Case { QString hyperlink; bool asks; QString named; } cases[] = {
        {link(jar, QStringLiteral("readme.pdf")), true, dir.filePath(QStringLiteral("readme.pdf")) + arrow + jar},
        {link(entry, QStringLiteral("notes.txt")), true, dir.filePath(QStringLiteral("notes.txt")) + arrow + entry},
        {link(script, QStringLiteral("photo.png")), true, dir.filePath(QStringLiteral("photo.png")) + arrow + script},
        {link(text, QStringLiteral("lanzar.sh")), true, dir.filePath(QStringLiteral("lanzar.sh")) + arrow + text},
        {link(nowhere, QStringLiteral("roto.txt")), true, dir.filePath(QStringLiteral("roto.txt")) + arrow + nowhere},
        {link(text, QStringLiteral("notas.txt")), false, {}},
        {link(picture, QStringLiteral("foto.png")), false, {}},
        {link(folder, QStringLiteral("enlace-carpeta")), false, {}},
        {text + QChar(0) + QStringLiteral(".sh"), true, {}},
        {QStringLiteral("file://") + text + QStringLiteral("%00.sh"), true, {}},
        {QStringLiteral("file://") + text + QStringLiteral("%00"), true, {}},
    };
    auto script_ = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script_);
    TestHost host;
    for (const Case &c : cases) {
        // Makes the NUL visible in a failure trace, where the raw character would be hard to spot.
        SCOPED_TRACE(QString(c.hyperlink).replace(QChar(0), QLatin1String("<NUL>")).toStdString());
        script_->clear();
        host.calls.clear();
        Document doc = DocWithLink(c.hyperlink, 0);
        script_->answerMessage(AnswerNo);
        EXPECT_EQ(Follow(doc, host, 0), c.asks ? HyperlinkAction::Declined : HyperlinkAction::Opened);
        EXPECT_EQ(host.calls.isEmpty(), c.asks);
        if (!c.asks)
            continue;
        ASSERT_EQ(script_->log().size(), 1);
        if (!c.named.isEmpty()) {
            EXPECT_EQ(script_->log().at(0).text, QStringLiteral("msg:openlink\n\n") + c.named);
        }
        EXPECT_FALSE(script_->log().at(0).text.contains(QChar(0)));  // a NUL is shown as an address
    }
}

TEST(Hyperlink, TypeOneOpensADocument)
{
    Document doc = DocWithLink(QStringLiteral("{$tempdir}otro.qzm"), 1);
    TestHost host;
    EXPECT_EQ(Follow(doc, host, 0, FixedEnv()), HyperlinkAction::Document);
    // The value of {$tempdir} ends in a slash, so the name follows it directly. The path goes to
    // CargarEsquema as plain text with option 0, and neither an open nor a start is logged.
    EXPECT_EQ(host.calls, QStringList{"load /var/tmp/otro.qzm 0"});
}

TEST(Hyperlink, TypeTwoAsksAndStartsWithAnArgumentList)
{
    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    // The blank inside the quotes does not split the argument, and the semicolon right after the
    // closing quote sticks to it: the list becomes --file, "/var/tmp/a b.txt;", rm, -rf and ~.
    Document doc = DocWithLink(QStringLiteral("\"/opt/mi programa/run\" --file \"{$tempdir}a b.txt\"; rm -rf ~"), 2);
    TestHost host;

    script->answerMessage(AnswerNo);
    EXPECT_EQ(Follow(doc, host, 0, FixedEnv()), HyperlinkAction::Declined);
    EXPECT_TRUE(host.calls.isEmpty());
    ASSERT_EQ(script->log().size(), 1);
    const auto &q = script->log()[0];
    EXPECT_TRUE(q.text.startsWith(QStringLiteral("msg:runlink\n\n/opt/mi programa/run\n")));
    // In the question the argument with a blank is shown in quotes again, so the user can see
    // where it begins and ends.
    EXPECT_TRUE(q.text.contains(QStringLiteral("\"/var/tmp/a b.txt;\"")));
    EXPECT_EQ(q.title, QStringLiteral("msg:runlinktitle"));
    EXPECT_EQ(q.style, MsgYesNo | MsgQuestion | MsgDefaultButton2);

    // No answer given: the default button is No.
    EXPECT_EQ(Follow(doc, host, 0, FixedEnv()), HyperlinkAction::Declined);
    EXPECT_TRUE(host.calls.isEmpty());

    script->answerMessage(AnswerYes);
    EXPECT_EQ(Follow(doc, host, 0, FixedEnv()), HyperlinkAction::Started);
    // The shell's characters reach the program as plain arguments.
    EXPECT_EQ(host.calls, QStringList{"start [/opt/mi programa/run] [--file][/var/tmp/a b.txt;][rm][-rf][~]"});

    host.calls.clear();
    host.startResult = false;
    script->clear();
    script->answerMessage(AnswerYes);
    EXPECT_EQ(Follow(doc, host, 0, FixedEnv()), HyperlinkAction::StartFailed);
    // The first entry is the question, the second the failure notice, which Follow shows after the
    // start was refused.
    ASSERT_EQ(script->log().size(), 2);
    EXPECT_EQ(script->log()[1].text, QStringLiteral("msg:14"));
    EXPECT_EQ(script->log()[1].title, QStringLiteral("msg:c6"));
    EXPECT_EQ(script->log()[1].style, MsgCritical);
}

TEST(Hyperlink, EasyModeEmptyLinksAndOtherTypes)
{
    TestHost host;
    Document easy = DocWithLink(QStringLiteral("http://example.org"), 0);
    easy.Facil = true;
    // Easy mode goes before the link: the double click adds a box and asks for a redraw with 0,
    // and the web address on the box is not opened.
    EXPECT_EQ(Follow(easy, host, 0), HyperlinkAction::NewBox);
    EXPECT_EQ(easy.Count(), 2);
    EXPECT_EQ(host.redraws, QList<int>{0});
    EXPECT_TRUE(host.calls.isEmpty());

    Document none = DocWithLink(QString(), 2);
    // An empty link ends before its type matters, so even type 2 raises no question.
    EXPECT_EQ(Follow(none, host, 0), HyperlinkAction::None);
    Document other = DocWithLink(QStringLiteral("x"), 7);
    EXPECT_EQ(Follow(other, host, 0), HyperlinkAction::None);
    // The document has only box 0, so index 5 is out of range and gives None, as the unknown type
    // 7 does.
    EXPECT_EQ(Follow(other, host, 5), HyperlinkAction::None);
    EXPECT_TRUE(host.calls.isEmpty());
}

// The model asks nothing itself: a link that needs the user's yes comes back
// with its question, having opened or started nothing; what the answer acts
// on is what the question named, even when the diagram changed while the
// question was shown.
TEST(Hyperlink, TheQuestionComesBackAndTheAnswerGoesOn)
{
    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    TestHost host;
    Document doc = DocWithLink(QStringLiteral("/opt/programa --uno"), 2);

    const HyperlinkStep step = CuadroDblClick(doc, host, 0, FixedEnv());
    ASSERT_TRUE(step.question.has_value());
    EXPECT_TRUE(step.question->text.startsWith(QStringLiteral("msg:runlink\n\n/opt/programa")));
    EXPECT_EQ(step.question->title, QStringLiteral("msg:runlinktitle"));
    EXPECT_EQ(step.question->style, MsgYesNo | MsgQuestion | MsgDefaultButton2);
    // The handler is installed so that a message shown by the model itself would land in this log.
    // Empty logs here mean that the first step only prepared the question.
    EXPECT_TRUE(script->log().isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.TakeNotices().isEmpty());

    // Meanwhile the box's link changes: the yes starts what was asked about.
    doc.MutableBox(0).Hyperlink = QStringLiteral("/bin/otro");
    // The step is const and can be answered more than once. The No uses nothing up, and each later
    // Yes makes a new start attempt from the values kept in the step.
    EXPECT_EQ(SeguirHyperlink(host, step, AnswerNo), HyperlinkAction::Declined);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(SeguirHyperlink(host, step, AnswerYes), HyperlinkAction::Started);
    EXPECT_EQ(host.calls, QStringList{"start [/opt/programa] [--uno]"});

    // A failed start gives message 14 to the host, for the window to show.
    host.startResult = false;
    EXPECT_EQ(SeguirHyperlink(host, step, AnswerYes), HyperlinkAction::StartFailed);
    EXPECT_TRUE(script->log().isEmpty());
    const Notices notices = host.TakeNotices();
    // Exactly one notice, so the successful start before it queued none.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], (Notice{QStringLiteral("msg:14"), MsgCritical, QStringLiteral("msg:c6")}));

    // A link that needs no question is done in the first step.
    Document web = DocWithLink(QStringLiteral("https://example.org/"), 0);
    const HyperlinkStep done = CuadroDblClick(web, host, 0, SystemHyperlinkEnvironment());
    EXPECT_FALSE(done.question.has_value());
    EXPECT_EQ(done.action, HyperlinkAction::Opened);
    // The page was already opened in the first step, so the answer has no say any more: even with
    // No the finished action comes back as it was.
    EXPECT_EQ(SeguirHyperlink(host, done, AnswerNo), HyperlinkAction::Opened);
}

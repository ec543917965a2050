// Descriptor plug-ins: their menu entries, the plug-in window `pg` with the
// control created by ProgID, and the control's commands with their replies
// through the per-user values "PlugComm".
#include "plugin_fixture.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "model/idioma.h"
#include "plugins/plugin_window.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QToolButton>

#include <sys/stat.h>

using rf::Dispatch;
using rf::plugins::PluginWindow;

namespace {

// Builds the text of a descriptor file with CRLF line ends. The id goes in twice, as the id and
// after "Muestra" in the name, so a menu entry shows which file it came from: "segundo" gives the
// entry "Muestra segundo". The two flags are text rather than bool so that a test can also write a
// value such as "yes".
QByteArray Descriptor(const char *id, const char *runatstart, const char *ontop, int left, int top, int width,
                      int height)
{
    // The call with three strings fills %1 to %3 in one pass, both places of %1 included. Each
    // later arg() then fills the lowest marker still left, so left, top, width and height must
    // stay in this order to land in %4 to %7.
    return QStringLiteral("[main]\r\nname=Muestra %1\r\nid=%1\r\n[params]\r\nrunatstart=%2\r\nontop=%3\r\n"
                          "left=%4\r\ntop=%5\r\nwidth=%6\r\nheight=%7\r\n")
        .arg(QString::fromLatin1(id), QString::fromLatin1(runatstart), QString::fromLatin1(ontop))
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .toLatin1();
}

// The plug-in windows now visible in the whole application, whichever test or menu entry opened
// them. A closed or hidden window is left out even while its object still exists. Qt promises no
// order for the list, so callers compare its contents or its size and do not rely on positions.
QList<PluginWindow *> Windows()
{
    QList<PluginWindow *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *pg = qobject_cast<PluginWindow *>(w); pg && pg->isVisible())
            out << pg;
    return out;
}

} // namespace

// Ties the helpers together: WithControl starts the program with the sample control, Open picks a
// menu entry and finds the window it made, and Send passes a command through that window's control
// and gives back the reply.
class DescriptorTest : public PluginFixture
{
protected:
    void TearDown() override
    {
        // Windows() returns a list of its own, so deleting while walking it is fine. The windows
        // go before the base class tears down, and none may be left visible: the list covers the
        // whole application, and the next test would count a leftover as its own, for example
        // where it expects no window at start.
        for (PluginWindow *pg : Windows())
            delete pg;
        PluginFixture::TearDown();
    }

    // The program with the sample control and one descriptor of it.
    std::unique_ptr<Form1> WithControl()
    {
        // The library and the descriptor are both put in place before the program starts. The
        // descriptor becomes menu entry 1, which is the entry Open picks by default.
        Put("libqzmcontrol.so");
        Put("muestra.qzp");
        return StartedWithPlugins();
    }

    // Triggers a menu entry and returns the window that was not visible before, or null when none
    // appeared. The entry must exist, because the result of MenuItem is used directly.
    PluginWindow *Open(Form1 &f, int item = 1)
    {
        // The list from before the pick is what tells the new window from those already open, so
        // the same entry can be picked several times in one test.
        const QList<PluginWindow *> before = Windows();
        f.MenuItem(QStringLiteral("mCPlug(%1)").arg(item))->trigger();
        for (PluginWindow *pg : Windows())
            if (!before.contains(pg))
                return pg;
        return nullptr;
    }

    // Sends one command from the window's control; the reply read back.
    static QString Send(PluginWindow *pg, const QString &cmd, const QString &param = QString())
    {
        // The call runs the control's method to its end, so the reply is there when it returns.
        // "~" stands for a command carried out, an empty text for one that failed, and a query
        // gives its value. A command that is not known writes no reply, and then the text of the
        // one before comes back.
        return Dispatch::call(pg->Plugin(), QStringLiteral("Enviar"), {cmd, param}).toString();
    }
};

TEST_F(DescriptorTest, EachDescriptorGetsAnEntryBeforeThePluginLibraries)
{
    // The library is put in first, and its name also sorts before "muestra.qzp", yet it must come
    // out as entry 2. Neither the order of arrival nor a common sort by name would give that.
    Put("libqzmmuestra.so");
    auto f = WithControl();
    QAction *a = f->MenuItem(QStringLiteral("mCPlug(1)"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(), QStringLiteral("Control de muestra"));
    // The tag of a descriptor's entry holds the id and the place read from the file, while a
    // library's entry has a tag of another form.
    EXPECT_EQ(Tag(a), QStringLiteral("id=qzmcontrol.muestra;ontop=0;left=120;top=120;width=360;height=240;"));
    EXPECT_EQ(Tag(f->MenuItem(QStringLiteral("mCPlug(2)"))), QStringLiteral("!0001EntryPoint"));
    EXPECT_TRUE(Windows().isEmpty());  // runatstart is "0"
}

TEST_F(DescriptorTest, DescriptorsInAnyLetterCaseComeInTheOrderOfTheirNames)
{
    // Named so that an order by letter case ("B" before "a") or by the
    // listing would differ; a file of another kind is no descriptor.
    Write(QStringLiteral("b.qzp"), Descriptor("segundo", "0", "0", 0, 0, 10, 10));
    // By character code "C" (67) comes before "a" (97), which would give tercero, primero,
    // segundo. The extension is in mixed case too, so a match on ".qzp" alone would lose two of
    // the three files.
    Write(QStringLiteral("C.QZP"), Descriptor("tercero", "0", "0", 0, 0, 10, 10));
    Write(QStringLiteral("a.Qzp"), Descriptor("primero", "0", "0", 0, 0, 10, 10));
    Write(QStringLiteral("d.qzp.txt"), Descriptor("ninguno", "0", "0", 0, 0, 10, 10));
    auto f = StartedWithPlugins();
    QStringList names;
    // The loop ends at the first number without an entry. The comparison of the whole list below
    // therefore also shows that "d.qzp.txt" added no fourth entry behind the others.
    for (int i = 1; QAction *a = f->MenuItem(QStringLiteral("mCPlug(%1)").arg(i)); ++i)
        names << a->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Muestra primero"), QStringLiteral("Muestra segundo"),
                                  QStringLiteral("Muestra tercero")}));
}

TEST_F(DescriptorTest, RunAtStartOpensTheWindowAtTheDescriptorsPlaceTopmost)
{
    Put("libqzmcontrol.so");
    Write(QStringLiteral("a.qzp"), Descriptor("qzmcontrol.muestra", "1", "1", 40, 100, 500, 400));
    // "yes" is not "1", so this descriptor must not open a window at start. The count of one below
    // fails if any non-empty value or any value other than "0" were taken as true.
    Write(QStringLiteral("b.qzp"), Descriptor("qzmcontrol.muestra", "yes", "0", 0, 0, 10, 10));
    auto f = StartedWithPlugins();
    const QList<PluginWindow *> open = Windows();
    ASSERT_EQ(open.size(), 1);
    PluginWindow *pg = open.first();
    EXPECT_EQ(pg->objectName(), QStringLiteral("pg"));
    EXPECT_EQ(pg->windowTitle(), QStringLiteral("Plugin"));
    EXPECT_TRUE(pg->windowFlags() & Qt::WindowStaysOnTopHint);
    // The top is 100 pixels (1500 twips), not the ontop value.
    EXPECT_EQ(pg->pos(), QPoint(40, 100));
    // The window takes the control's size, not the descriptor's.
    ASSERT_TRUE(pg->Plugin());
    EXPECT_EQ(pg->Plugin()->objectName(), QStringLiteral("Plugin"));
    // The descriptor asks for 500 by 400, so 300 by 220 can only come from the control, which then
    // fills the window exactly.
    EXPECT_EQ(pg->size(), QSize(300, 220));
    EXPECT_EQ(pg->Plugin()->geometry(), pg->rect());
}

TEST_F(DescriptorTest, EveryPickOpensAnIndependentWindow)
{
    auto f = WithControl();
    PluginWindow *a = Open(*f);
    PluginWindow *b = Open(*f);
    ASSERT_TRUE(a && b);
    // The entry must make a new window at each pick and not raise the one already open. Each
    // window also needs a control of its own, since the handle replies below depend on which
    // window the control sits in.
    ASSERT_NE(a, b);
    EXPECT_NE(a->Plugin(), b->Plugin());
    EXPECT_EQ(a->pos(), QPoint(120, 120));
    // Each window answers with its own handle; both give the main window's.
    const QString ha = Send(a, QStringLiteral("getmyhandle"));
    const QString hb = Send(b, QStringLiteral("getmyhandle"));
    EXPECT_EQ(ha, QString::number(a->winId()));
    EXPECT_EQ(hb, QString::number(b->winId()));
    EXPECT_NE(ha, hb);
    EXPECT_EQ(Send(a, QStringLiteral("gethandle")), QString::number(f->winId()));
    EXPECT_EQ(Send(b, QStringLiteral("gethandle")), QString::number(f->winId()));
}

TEST_F(DescriptorTest, AControlNoLibraryOffersLeavesAnEmptyWindowAndMessage19)
{
    Write(QStringLiteral("x.qzp"), Descriptor("nadie.ofrece", "0", "0", 0, 0, 200, 100));
    auto f = StartedWithPlugins();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    EXPECT_FALSE(pg->Plugin());
    // One message and no more: the failed control is reported once, and the window that was opened
    // for it stays visible without a control.
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_TRUE(m_messages->log().first().text.startsWith(QStringLiteral("No se pudo crear el control")));
    EXPECT_EQ(m_messages->log().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(pg->isVisible());
}

// ---- the command protocol --------------------------------------------------

TEST_F(DescriptorTest, RepliesCarryAFreshIdAndOnlyKnownCommandsAnswer)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    EXPECT_EQ(Send(pg, QStringLiteral("qzmversion")), QStringLiteral("5.0.238"));
    QString id = Reg("PlugComm", "DataID");
    // The id is a number from 0 up to but not including 65555, written along with the reply.
    EXPECT_GE(id.toDouble(), 0.0);
    EXPECT_LT(id.toDouble(), 65555.0);
    EXPECT_EQ(Send(pg, QStringLiteral("caption"), QStringLiteral("Título nuevo")), QStringLiteral("~"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Título nuevo"));
    // Two commands in a row often both answer "~", so the text cannot show that a new reply was
    // written. The changed id can.
    EXPECT_NE(Reg("PlugComm", "DataID"), id);
    id = Reg("PlugComm", "DataID");
    // Unknown commands (also in another case) and other events write nothing.
    EXPECT_EQ(Send(pg, QStringLiteral("NCUADROS")), QStringLiteral("~"));
    Dispatch::call(pg->Plugin(), QStringLiteral("EnviarOtro"), {QStringLiteral("ncuadros"), QString()});
    EXPECT_EQ(Reg("PlugComm", "DataID"), id);
    // An event without `cmd` repeats the last command with the new parameter.
    Send(pg, QStringLiteral("pgcaption"), QStringLiteral("uno"));
    // "dos" is sent alone and reaches "pgcaption", the command kept from the line before, so the
    // window's title goes from "uno" to "dos".
    Dispatch::call(pg->Plugin(), QStringLiteral("EnviarSoloParam"), {QStringLiteral("dos")});
    EXPECT_EQ(pg->windowTitle(), QStringLiteral("dos"));
    EXPECT_EQ(pg->LastCommand(), QStringLiteral("pgcaption"));
}

TEST_F(DescriptorTest, BoxCommandsActOnTheChosenBoxAndFailuresAnswerEmpty)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    f->NuevoCuadro(0);
    f->NuevoCuadro(0);
    // The program starts with one box, so two more make three, numbered 0 to 2. The "cuadro"
    // command below then chooses the last of them.
    EXPECT_EQ(Send(pg, QStringLiteral("ncuadros")), QStringLiteral("3"));
    EXPECT_EQ(Send(pg, QStringLiteral("cuadro"), QStringLiteral("2")), QStringLiteral("~"));
    qzmBox *b = f->cuadro(2);
    // The order of the rows matters. "-n" needs the bold set by "n" earlier, "x" needs the
    // underline set by "s" to show that it changes nothing, and the values of the last rows are
    // read back through "dcuadro" further down.
    const struct { const char *cmd; const char *param; const char *prop; QVariant want; } cases[] = {
        {"ctexto", "dos", "Caption", QStringLiteral("dos")},
        {"ctag", "etiqueta", "Tag", QStringLiteral("etiqueta")},
        {"ctamano", "14", "FontSize", 14},
        {"cformato", "n", "FontBold", true},
        {"cformato", "s", "FontUnderline", true},
        {"cformato", "c", "FontItalic", true},
        {"cformato", "t", "FontStrikethru", true},
        {"cformato", "-n", "FontBold", false},
        {"cformato", "x", "FontUnderline", true},  // another word changes nothing
        {"ccolor", "255", "BackColor", 255},
        {"cfcolor", "65280", "ForeColor", 65280},
        {"cleft", "1500", "Left", 1500.0f},
        {"ctop", "900", "Top", 900.0f},
        {"cwidth", "2400", "Width", 2400.0f},
        {"cheight", "600", "Height", 600.0f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Send(pg, QString::fromLatin1(c.cmd), QString::fromLatin1(c.param)), QStringLiteral("~"))
            << c.cmd << " " << c.param;
        // The property is read from the box itself, so a command that answered "~" without doing
        // its work fails here.
        EXPECT_EQ(Dispatch::get(b, QString::fromLatin1(c.prop)), c.want) << c.cmd << " " << c.param;
    }
    EXPECT_EQ(Send(pg, QStringLiteral("cfuente"), QStringLiteral("DejaVu Serif")), QStringLiteral("~"));
    EXPECT_EQ(b->property("Font").value<QFont>().family(), QStringLiteral("DejaVu Serif"));
    const struct { const char *word; const char *want; } reads[] = {
        {"left", "1500"}, {"top", "900"}, {"width", "2400"}, {"height", "600"},
        {"color", "255"}, {"forecolor", "65280"}, {"caption", "dos"},
    };
    for (const auto &r : reads)
        EXPECT_EQ(Send(pg, QStringLiteral("dcuadro"), QString::fromLatin1(r.word)), QString::fromLatin1(r.want))
            << r.word;
    EXPECT_EQ(Send(pg, QStringLiteral("dcuadro"), QStringLiteral("sel")), f->cuadroselText());

    // Failures write a fresh id and an empty reply (not the previous "~").
    const struct { const char *cmd; const char *param; } failures[] = {
        {"ctamano", "grande"}, {"cleft", "izquierda"}, {"ccolor", "1e20"}, {"dcuadro", "font"},
    };
    for (const auto &c : failures) {
        // A command that succeeds goes first, so that "~" is the stored reply. If the failing
        // command wrote nothing, the old "~" and the old id would still be there, and both checks
        // below would fail.
        Send(pg, QStringLiteral("ctexto"), QStringLiteral("dos"));
        const QString id = Reg("PlugComm", "DataID");
        EXPECT_EQ(Send(pg, QString::fromLatin1(c.cmd), QString::fromLatin1(c.param)), QString()) << c.cmd;
        EXPECT_NE(Reg("PlugComm", "DataID"), id) << c.cmd;
    }
    // The refused size "grande" left the 14 set earlier in place: a failed command does not change
    // the box halfway.
    EXPECT_EQ(b->property("FontSize").toInt(), 14);
    // A box index that names no box.
    Send(pg, QStringLiteral("cuadro"), QStringLiteral("9"));
    // The boxes are 0 to 2, so 9 names none, and the error shows when a command tries to use the
    // chosen box.
    EXPECT_EQ(Send(pg, QStringLiteral("ctexto"), QStringLiteral("nueve")), QString());
    // A new window starts with box 0.
    PluginWindow *other = Open(*f);
    ASSERT_TRUE(other);
    // The chosen box belongs to each window. The first window still stands at 9, while the new one
    // writes to box 0 and leaves the caption of box 2 alone.
    EXPECT_EQ(Send(other, QStringLiteral("ctexto"), QStringLiteral("cero")), QStringLiteral("~"));
    EXPECT_EQ(f->cuadro(0)->property("Caption").toString(), QStringLiteral("cero"));
    EXPECT_EQ(f->cuadro(2)->property("Caption").toString(), QStringLiteral("dos"));
}

TEST_F(DescriptorTest, LinksSettingsAndCallsByName)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    EXPECT_EQ(Send(pg, QStringLiteral("nuevo")), QStringLiteral("~"));
    EXPECT_EQ(Send(pg, QStringLiteral("dnligar")), QStringLiteral("0"));
    // A new document has box 0 alone, so box 1 is added before the link "0,1" to give it both its
    // ends.
    f->NuevoCuadro(0);
    EXPECT_EQ(Send(pg, QStringLiteral("ligar"), QStringLiteral("0,1")), QStringLiteral("~"));
    EXPECT_EQ(Send(pg, QStringLiteral("dnligar")), QStringLiteral("1"));
    EXPECT_EQ(Send(pg, QStringLiteral("dligar"), QStringLiteral("0")), QStringLiteral("0,1"));
    // With one link in the document, number 5 is past the end and the answer is empty, whereas
    // number 0 above gave the pair.
    EXPECT_EQ(Send(pg, QStringLiteral("dligar"), QStringLiteral("5")), QString());
    EXPECT_EQ(Send(pg, QStringLiteral("-ligar"), QStringLiteral("1")), QStringLiteral("~"));
    EXPECT_EQ(Send(pg, QStringLiteral("dnligar")), QStringLiteral("0"));

    EXPECT_EQ(Send(pg, QStringLiteral("tipolinea"), QStringLiteral("3")), QStringLiteral("~"));
    EXPECT_EQ(f->get_TipoLinea(), 3.0);
    EXPECT_EQ(Send(pg, QStringLiteral("tipolinea"), QStringLiteral("12")), QString());
    // A refused value leaves the earlier one: 12 is not taken and the line type stays 3. The
    // folder given as a picture further down is handled the same way.
    EXPECT_EQ(f->get_TipoLinea(), 3.0);
    EXPECT_EQ(Send(pg, QStringLiteral("setbacktype"), QStringLiteral("2")), QStringLiteral("~"));
    EXPECT_EQ(f->get_FondoTipo(), 2.0);
    QTemporaryDir dir;
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("fondo.png"));
    ASSERT_TRUE(pic.save(png));
    EXPECT_EQ(Send(pg, QStringLiteral("setbackimage"), png), QStringLiteral("~"));
    EXPECT_EQ(f->get_ImgFondoRuta(), png);
    EXPECT_EQ(Send(pg, QStringLiteral("setbackimage"), dir.path()), QString());  // a folder
    EXPECT_EQ(f->get_ImgFondoRuta(), png);
    EXPECT_EQ(Send(pg, QStringLiteral("redraw")), QStringLiteral("~"));

    // seticon: the picture file into tool button 3.
    EXPECT_EQ(Send(pg, QStringLiteral("seticon"), QStringLiteral("src=%1;id=3;").arg(png)), QStringLiteral("~"));
    auto *tool3 = qobject_cast<QToolButton *>(Dispatch::call(f.get(), QStringLiteral("tool"), {3}).value<QObject *>());
    ASSERT_TRUE(tool3);
    // The file is a plain blue picture, so a blue pixel in the middle of the icon proves that this
    // file reached the button.
    EXPECT_EQ(tool3->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_EQ(Send(pg, QStringLiteral("seticon"), QStringLiteral("src=%1/no.png;id=3;").arg(dir.path())), QString());

    // callbyname
    Send(pg, QStringLiteral("cuadro"), QStringLiteral("1"));
    EXPECT_EQ(Send(pg, QStringLiteral("callbyname"), QStringLiteral("call=get;obj=cuadrosel;proc=Text;")),
              f->cuadroselText());
    EXPECT_EQ(Send(pg, QStringLiteral("callbyname"), QStringLiteral("call=get;obj=noexiste;proc=Text;")), QString());
    // With "let", the object may carry an index and args is the value to assign, spaces included.
    EXPECT_EQ(Send(pg, QStringLiteral("callbyname"), QStringLiteral("call=let;obj=cuadro(1);proc=Caption;args=por nombre;")),
              QStringLiteral("~"));
    EXPECT_EQ(f->cuadro(1)->property("Caption").toString(), QStringLiteral("por nombre"));
    // The text "1,0" goes to AddItem as one argument and is not split at the comma, since the
    // whole pair comes back below. The links were removed earlier, so the new line is number 0,
    // and "dligar" reads it as a link like any other.
    EXPECT_EQ(Send(pg, QStringLiteral("callbyname"), QStringLiteral("call=sub;obj=lista;proc=AddItem;args=1,0;")),
              QStringLiteral("~"));
    EXPECT_EQ(Send(pg, QStringLiteral("dligar"), QStringLiteral("0")), QStringLiteral("1,0"));
    // The object and the method are real here, so it is the unknown kind of call that makes this
    // fail.
    EXPECT_EQ(Send(pg, QStringLiteral("callbyname"), QStringLiteral("call=xyz;obj=lista;proc=Clear;")), QString());
}

// As root, "guardar" and "bmp" with the path "/dev/zero" replaced the
// machine's device with a regular file. Here the FIFO and the device (a
// link to /dev/null) are made in the test's folder; the commands answer
// empty, the user is told why, and both stay as they were.
TEST_F(DescriptorTest, SavingOntoAFifoOrADeviceIsRefused)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("tuberia"));
    // Nobody reads from this FIFO, and a plain open for writing would block until someone did. The
    // refusal has to come before the target is opened, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("cero"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString reason = modIdioma::LeerMensaje(QStringLiteral("noregular"));
    // Every text contains the empty text, so without this check the search for the reason below
    // would pass whatever the message said.
    ASSERT_FALSE(reason.isEmpty());
    for (const QString &target : {fifo, device}) {
        for (const char *command : {"guardar", "bmp"}) {
            SCOPED_TRACE(std::string(command) + " " + target.toStdString());
            // The log is emptied before each command, so a size of one below counts the messages
            // of this command alone.
            m_messages->clear();
            EXPECT_EQ(Send(pg, QString::fromLatin1(command), target), QString());
            ASSERT_EQ(m_messages->log().size(), 1);
            EXPECT_TRUE(m_messages->log()[0].text.contains(target));
            EXPECT_TRUE(m_messages->log()[0].text.contains(reason));
        }
    }
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link, so a file or link put in the
    // FIFO's place would show up. The device's link is checked by its target for the same reason.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(device).symLinkTarget(), QStringLiteral("/dev/null"));
    // The listing takes in hidden and system entries, and on Unix the latter include FIFOs and
    // devices. Two is the count of what the test made, so a temporary file left behind by a
    // refused save would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(DescriptorTest, DocumentCommandsWriteAndReadFiles)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    QTemporaryDir dir;
    f->NuevoCuadro(0);
    Send(pg, QStringLiteral("cuadro"), QStringLiteral("1"));
    Send(pg, QStringLiteral("ctexto"), QStringLiteral("guardado"));
    const QString doc = dir.filePath(QStringLiteral("sin_extension"));
    // The name has no extension, and the document is read back under exactly this name, so none
    // may be added on saving.
    EXPECT_EQ(Send(pg, QStringLiteral("guardar"), doc), QStringLiteral("~"));
    QFile saved(doc);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("ramifloxia-binary"));
    EXPECT_EQ(Send(pg, QStringLiteral("guardar"), dir.filePath(QStringLiteral("no/existe/x.qzm"))), QString());

    const QString bmp = dir.filePath(QStringLiteral("dibujo.bmp"));
    EXPECT_EQ(Send(pg, QStringLiteral("bmp"), bmp), QStringLiteral("~"));
    // Naming the format makes Qt read the file as a BMP and not go by the content, so a picture
    // saved in another format under this name would load as null.
    QImage flat(bmp, "BMP");
    EXPECT_FALSE(flat.isNull());

    // The clipboard is emptied first, so the image found afterwards comes from this command and
    // not from an earlier copy.
    QApplication::clipboard()->clear();
    EXPECT_EQ(Send(pg, QStringLiteral("clipboard")), QStringLiteral("~"));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    EXPECT_EQ(Send(pg, QStringLiteral("nuevo")), QStringLiteral("~"));
    EXPECT_EQ(f->CuadroCount(), 1);
    m_messages->clear();
    EXPECT_EQ(Send(pg, QStringLiteral("abrir"), dir.filePath(QStringLiteral("falta.qzm"))), QString());
    // A file that cannot be opened leaves the document as it was, still with its one box. The
    // saved one then brings back box 1 with its caption.
    EXPECT_EQ(f->CuadroCount(), 1);
    EXPECT_EQ(Send(pg, QStringLiteral("abrir"), doc), QStringLiteral("~"));
    ASSERT_EQ(f->CuadroCount(), 2);
    EXPECT_EQ(f->cuadro(1)->property("Caption").toString(), QStringLiteral("guardado"));

    // copy and paste of the selected box, then undo
    Dispatch::set(f->cuadro(1), QStringLiteral("BorderStyle"), 1);
    EXPECT_EQ(Send(pg, QStringLiteral("copy")), QStringLiteral("~"));
    EXPECT_EQ(Send(pg, QStringLiteral("paste")), QStringLiteral("~"));
    EXPECT_EQ(f->CuadroCount(), 3);
    EXPECT_EQ(Send(pg, QStringLiteral("undo")), QStringLiteral("~"));
}

TEST_F(DescriptorTest, DrawingGoesStraightOntoThePagePicture)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    // A reference to the page's own picture, not a copy, so that at() sees what each later command
    // draws. The mask drops the alpha byte and leaves red, green and blue to compare.
    QImage &page = f->cont()->Image();
    auto at = [&page](int x, int y) { return page.pixelColor(x, y).rgb() & 0xFFFFFF; };
    // Keys in any order; red is 255 (red in the low byte).
    EXPECT_EQ(Send(pg, QStringLiteral("draw"), QStringLiteral("color=255;x2=3000;y1=1500;type=line;x1=1500;y2=1500;")),
              QStringLiteral("~"));
    // Coordinates are in twips, 15 to the pixel: 1500 to 3000 across at 1500 down is the row from
    // (100, 100) to (200, 100). The command has red in the low byte and the picture has it in the
    // high one, so 255 becomes 0xFF0000.
    EXPECT_EQ(at(150, 100), 0xFF0000u);
    // Pen width 3: the line is three pixels thick.
    EXPECT_EQ(Send(pg, QStringLiteral("draw"), QStringLiteral("type=dw;dw=3;")), QStringLiteral("~"));
    Send(pg, QStringLiteral("draw"), QStringLiteral("type=line;x1=1500;y1=3000;x2=3000;y2=3000;color=16711680;"));
    // 3000 twips is row 200, and a width of 3 covers rows 199 to 201. Both outer rows are checked
    // because a thinner line would miss them.
    EXPECT_EQ(at(150, 199), 0x0000FFu);
    EXPECT_EQ(at(150, 201), 0x0000FFu);
    // Pen width and draw mode stay set from one command to the next, so the test puts each back
    // before it goes on to other shapes.
    Send(pg, QStringLiteral("draw"), QStringLiteral("type=dw;dw=1;"));
    // A filled rectangle; in XOR mode white and green give magenta, and the
    // same rectangle drawn again in XOR mode brings the picture back.
    const QString rectf = QStringLiteral("type=rectf;x1=4500;y1=4500;x2=6000;y2=6000;color=65280;");
    const QString elsewhere = QStringLiteral("type=rectf;x1=1500;y1=4500;x2=3000;y2=6000;color=65280;");
    Send(pg, QStringLiteral("draw"), rectf);
    EXPECT_EQ(at(350, 350), 0x00FF00u);
    // Taking the pixel as it is, rather than assuming white, lets the XOR checks hold on any page
    // colour. The second rectangle lies on an untouched area, 100 to 200 across and 300 to 400
    // down, with (150, 350) in its middle.
    const quint32 before = at(150, 350);
    Send(pg, QStringLiteral("draw"), QStringLiteral("type=dm;dm=7;"));
    Send(pg, QStringLiteral("draw"), elsewhere);
    EXPECT_EQ(at(150, 350), before ^ 0x00FF00u);
    Send(pg, QStringLiteral("draw"), elsewhere);
    EXPECT_EQ(at(150, 350), before);
    Send(pg, QStringLiteral("draw"), QStringLiteral("type=dm;dm=13;"));
    // A circle, whatever the order of the pairs.
    Send(pg, QStringLiteral("draw"), QStringLiteral("radius=750;color=255;y=6000;type=circ;x=2250;"));
    // The centre is at pixel (150, 400) and the radius is 50, so (200, 400) is the rightmost point
    // of the circle's outline.
    EXPECT_EQ(at(200, 400), 0xFF0000u);
    // Bad values are refused; another type draws nothing and answers "~".
    EXPECT_EQ(Send(pg, QStringLiteral("draw"), QStringLiteral("type=dw;dw=0;")), QString());
    EXPECT_EQ(Send(pg, QStringLiteral("draw"), QStringLiteral("type=line;x1=a;y1=0;x2=0;y2=0;")), QString());
    EXPECT_EQ(Send(pg, QStringLiteral("draw"), QStringLiteral("type=spline;")), QStringLiteral("~"));
    // The back colour erases the picture.
    EXPECT_EQ(Send(pg, QStringLiteral("draw"), QStringLiteral("type=backcolor;backcolor=16777215;")),
              QStringLiteral("~"));
    // This is the pixel the first line turned red, so white here means that the drawing was erased
    // and not merely that the page had a white spot.
    EXPECT_EQ(at(150, 100), 0xFFFFFFu);
}

TEST_F(DescriptorTest, WindowCommandsActOnTheMainWindowAndOnThePluginWindow)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    EXPECT_EQ(Send(pg, QStringLiteral("left"), QStringLiteral("1500")), QStringLiteral("~"));
    // 1500 twips are 100 pixels, and the later values work out the same way: 750 gives 50, 9000
    // gives 600 and 7500 gives 500. The frame is measured, title bar and borders included, not
    // just the inner area.
    EXPECT_EQ(f->frameGeometry().left(), 100);
    EXPECT_EQ(Send(pg, QStringLiteral("top"), QStringLiteral("750")), QStringLiteral("~"));
    EXPECT_EQ(f->frameGeometry().top(), 50);
    EXPECT_EQ(Send(pg, QStringLiteral("width"), QStringLiteral("9000")), QStringLiteral("~"));
    EXPECT_EQ(f->frameGeometry().width(), 600);
    EXPECT_EQ(Send(pg, QStringLiteral("height"), QStringLiteral("7500")), QStringLiteral("~"));
    EXPECT_EQ(f->frameGeometry().height(), 500);
    EXPECT_EQ(Send(pg, QStringLiteral("windowstate"), QStringLiteral("2")), QStringLiteral("~"));
    EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Send(pg, QStringLiteral("windowstate"), QStringLiteral("0")), QStringLiteral("~"));
    EXPECT_EQ(Send(pg, QStringLiteral("windowstate"), QStringLiteral("5")), QString());
    EXPECT_EQ(Send(pg, QStringLiteral("setontop")), QStringLiteral("~"));
    // In Qt a change of window flags hides the window, so it has to be shown again afterwards. The
    // visibility check below depends on that.
    EXPECT_TRUE(pg->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Send(pg, QStringLiteral("setfocus")), QStringLiteral("~"));
    EXPECT_TRUE(pg->isVisible());
    // "salir" closes the window and still answers.
    QPointer<PluginWindow> guard(pg);
    // The command comes from a control inside the window being closed, so the window must live
    // until the call returns. It is hidden at once and deleted later, which keeps pg usable for
    // the next check.
    EXPECT_EQ(Send(pg, QStringLiteral("salir")), QStringLiteral("~"));
    EXPECT_FALSE(pg->isVisible());
    // No event loop runs in the test, so the pending deletions are carried out by hand. After that
    // the guarded pointer must be null, which shows that the window is freed and not only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(DescriptorTest, ThePointerIsTheDefaultOverTheWindowAndTheCustomOneElsewhere)
{
    auto f = WithControl();
    PluginWindow *pg = Open(*f);
    ASSERT_TRUE(pg);
    f->setMousePointer(Form1::PunteroDefault);
    QCursor::setPos(pg->frameGeometry().topLeft() + QPoint(2, 2));
    pg->Plugin()->hide();
    // The timer's handler is called directly, so the test need not wait for a tick and knows
    // exactly where the pointer was at that moment.
    pg->tmr_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::PunteroDefault);
    QCursor::setPos(pg->frameGeometry().bottomRight() + QPoint(50, 50));
    pg->tmr_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::PunteroCustom);
    // A pointer the main window set for its own task stays.
    f->setMousePointer(Form1::PunteroHourglass);
    // The pointer is still outside the window, where the tick before switched from the default to
    // the custom one. The hourglass is neither of the two, so the same tick must leave it.
    pg->tmr_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::PunteroHourglass);
}

// The editing commands of the main window reached by name, as plug-ins and
// the menus reach them, and the copy and paste of boxes through the real
// clipboard with the document files' box records.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/box_record_io.h"
#include "model/box_clipboard.h"
#include "model/idioma.h"
#include "model/editing.h"
#include "app/page_widget.h"
#include "pictures/picture_loader.h"
#include "platform/dispatch.h"
#include "platform/paths.h"
#include "render/shapes.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>

namespace {

class Editing : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
        Place(0, 120, 120, 1500, 600);
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    rf::Document &doc() { return form->doc(); }
    QVariant Call(const char *name, const QVariantList &args = {})
    {
        return rf::Dispatch::call(form.get(), QString::fromLatin1(name), args);
    }
    void Place(int i, float left, float top, float width, float height)
    {
        doc().SetBoxValue(i, rf::BoxProp::Left, left);
        doc().SetBoxValue(i, rf::BoxProp::Top, top);
        doc().SetBoxValue(i, rf::BoxProp::Width, width);
        doc().SetBoxValue(i, rf::BoxProp::Height, height);
    }
    int AddBox(float left, float top, const QString &caption)
    {
        Call("NuevoCuadro", {99});
        const int n = doc().UBound();
        Place(n, left, top, 1500, 600);
        doc().SetBoxValue(n, rf::BoxProp::Caption, caption);
        // An installed font: a record naming a missing one warns on paste.
        doc().SetBoxValue(n, rf::BoxProp::FontName, QStringLiteral("DejaVu Sans"));
        doc().SetBoxValue(n, rf::BoxProp::BorderStyle, 0);
        return n;
    }
    QList<int> Selected() const
    {
        QList<int> out;
        for (int i = 0; i < form->doc().Count(); ++i)
            if (form->doc().Box(i).BorderStyle == 1)
                out << i;
        return out;
    }

    std::unique_ptr<Form1> form;
};

} // namespace

TEST_F(Editing, CommandsAnswerByNameWithoutRegardToCase)
{
    // A new box beside the current one, made and shown.
    doc().SetCuadrosel(0);
    Call("nuevocuadro");
    ASSERT_EQ(doc().Count(), 2);
    EXPECT_EQ(doc().Box(1).Left, 240);
    EXPECT_EQ(doc().Box(1).Top, 240);
    ASSERT_NE(form->cuadro(1), nullptr);
    EXPECT_TRUE(form->cuadro(1)->isVisible());
    Call("NUEVOCUADRO", {99});
    ASSERT_EQ(doc().Count(), 3);

    // Links: a text argument as it stands in `cuadrosel`, a number as is.
    Call("ligar", {QStringLiteral("0"), 1});
    Call("Ligar", {1, 2});
    Call("LIGAR", {2, 7});  // names no box: nothing
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("0,1"), QStringLiteral("1,2")}));
    Call("desligarcuadro", {QStringLiteral("2")});
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("0,1")}));

    // The selection queries.
    Call("quitarsele");
    EXPECT_FALSE(Call("haysele").toBool());
    EXPECT_EQ(Call("selfirst").toInt(), -1);
    Call("SeleccionarTodo");
    EXPECT_TRUE(Call("HAYMULTISELE").toBool());
    EXPECT_EQ(Call("boxselcount", {1}).toInt(), 3);
    EXPECT_EQ(Call("boxselcount").toInt(), 3);
    // Strictly inside the rectangle.
    Place(1, 3000, 3000, 1500, 600);
    Place(2, 6000, 3000, 1500, 600);
    Call("seleccionarsele", {2999, 2999, 4501, 3601});
    EXPECT_EQ(Selected(), QList<int>({1}));
    Call("seleccionarsele", {3000, 2999, 4501, 3601});
    EXPECT_TRUE(Selected().isEmpty());

    // Properties of the selection.
    Call("SeleccionarTodo");
    Call("aplicarpropiedad", {7, QStringLiteral("Hola")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc().Box(i).Caption, QStringLiteral("Hola"));
    m_messages->answerMessage(rf::AnswerOk);  // the factor is no number above zero
    Call("AplicarPropiedad", {17, QStringLiteral("abc")});
    EXPECT_EQ(m_messages->pending(), 0);
    // A value that does not convert reaches the caller by name as the
    // conversion error, and changes no box.
    rf::DispatchError err;
    EXPECT_FALSE(rf::Dispatch::tryCall(form.get(), QStringLiteral("AplicarPropiedad"), {1, QStringLiteral("rojo")}, &err));
    EXPECT_EQ(err.number, 13);
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("Hola"));
    Call("cambiarformacuadros", {2});
    EXPECT_EQ(doc().Box(2).Shape, 2);
    EXPECT_EQ(Call("getnumdec", {QStringLiteral("1,5")}).toDouble(), 1.5);
    EXPECT_TRUE(Call("nan", {QStringLiteral("x")}).toBool());
    EXPECT_EQ(Call("minimo", {18}).toFloat(), 120);

    // Arrangement.
    Call("alinear", {true, false});
    const float left = doc().Box(0).Left;
    EXPECT_EQ(doc().Box(1).Left, left);
    EXPECT_EQ(doc().Box(2).Left, left);

    // Hyperlink variables: the program folder.
    EXPECT_EQ(Call("special", {QStringLiteral("{appp}/x")}).toString(), rf::Paths::programFolder() + "/x");

    // isZone: strictly inside a box whose Tag is not empty.
    QObject *box1 = form->cuadro(1);
    const float l1 = doc().Box(1).Left, t1 = doc().Box(1).Top;
    EXPECT_FALSE(Call("iszone", {l1 + 10, t1 + 10, QVariant::fromValue(box1)}).toBool());
    doc().SetBoxValue(1, rf::BoxProp::Tag, QStringLiteral("t"));
    EXPECT_TRUE(Call("iszone", {l1 + 10, t1 + 10, QVariant::fromValue(box1)}).toBool());
    EXPECT_FALSE(Call("iszone", {l1, t1 + 10, QVariant::fromValue(box1)}).toBool());

    // Deleting renumbers the links.
    Call("ligar", {2, 2});
    Call("borrarcuadro", {1, true});
    EXPECT_EQ(doc().Count(), 2);
    EXPECT_EQ(form->CuadroCount(), 2);
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("1,1")}));
}

TEST_F(Editing, SendTopMovesTheFirstSelectedBoxToTheEndAndTheFront)
{
    const int a = AddBox(3000, 3000, QStringLiteral("a"));
    const int b = AddBox(6000, 3000, QStringLiteral("b"));
    Call("ligar", {a, b});
    doc().QuitarSele();
    doc().SetBoxValue(a, rf::BoxProp::BorderStyle, 1);
    rf::Dispatch::call(form->cuadro(2), QStringLiteral("ZOrder"), {1});
    Call("sendtop");
    EXPECT_EQ(doc().Box(2).Caption, QStringLiteral("a"));
    EXPECT_EQ(doc().Box(1).Caption, QStringLiteral("b"));
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("2,1")}));
    // The moved box's face lies over the others.
    const std::vector<qzmBox *> &order = form->cont()->BoxOrder();
    EXPECT_EQ(order.back(), form->cuadro(2));
    EXPECT_GT(std::find(order.begin(), order.end(), form->cuadro(2)) - order.begin(),
              std::find(order.begin(), order.end(), form->cuadro(1)) - order.begin());
    // Nothing selected: nothing at all.
    doc().QuitarSele();
    Call("sendtop");
    EXPECT_EQ(doc().Box(2).Caption, QStringLiteral("a"));
}

TEST_F(Editing, LinkModeIsArmedByNameAsTheLinkCommandDoes)
{
    // "Ligar cuadro" sets these two by name.
    rf::Dispatch::set(form.get(), QStringLiteral("LINKMODE"), true);
    rf::Dispatch::set(form.get(), QStringLiteral("linksource"), QStringLiteral("0"));
    EXPECT_TRUE(form->LinkMode());
    EXPECT_EQ(form->LinkSource().toString(), QStringLiteral("0"));
    rf::Dispatch::set(form.get(), QStringLiteral("magnetOn"), true);
    EXPECT_TRUE(form->MagnetOn());
    EXPECT_TRUE(rf::Dispatch::get(form.get(), QStringLiteral("MAGNETON")).toBool());
}

TEST_F(Editing, CopyAndPasteRoundTripThroughTheClipboard)
{
    const int a = AddBox(3000, 3000, QStringLiteral("dos"));
    AddBox(4500, 4500, QStringLiteral("no"));
    const int b = AddBox(6000, 1500, QStringLiteral("cinco"));
    doc().SetBoxValue(a, rf::BoxProp::BackColor, 0x00FF00);
    doc().SetBoxValue(a, rf::BoxProp::Shape, 3);
    doc().SetBoxValue(b, rf::BoxProp::Hyperlink, QStringLiteral("https://example.org"));
    doc().SetBoxValue(b, rf::BoxProp::LinkType, 0);
    Call("ligar", {a, b});
    // Text another program copied stays beside the boxes.
    QApplication::clipboard()->setText(QStringLiteral("texto"));

    doc().QuitarSele();
    doc().SetBoxValue(a, rf::BoxProp::BorderStyle, 1);
    doc().SetBoxValue(b, rf::BoxProp::BorderStyle, 1);
    EXPECT_TRUE(Call("COPIAR").toBool());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("texto"));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("!qzm_object")));

    const int before = doc().Count();
    EXPECT_TRUE(Call("pegar").toBool());
    ASSERT_EQ(doc().Count(), before + 2);
    ASSERT_EQ(form->CuadroCount(), before + 2);
    const int na = before, nb = before + 1;
    EXPECT_EQ(doc().Box(na).Caption, QStringLiteral("dos"));
    EXPECT_EQ(doc().Box(na).Left, 3240);
    EXPECT_EQ(doc().Box(na).Top, 3240);
    EXPECT_EQ(doc().Box(na).BackColor, 0x00FF00);
    EXPECT_EQ(doc().Box(na).Shape, 3);
    EXPECT_EQ(doc().Box(nb).Caption, QStringLiteral("cinco"));
    EXPECT_EQ(doc().Box(nb).Left, 6240);
    EXPECT_EQ(doc().Box(nb).Top, 1740);
    EXPECT_EQ(doc().Box(nb).Hyperlink, QStringLiteral("https://example.org"));
    EXPECT_EQ(Selected(), QList<int>({na, nb}));
    EXPECT_EQ(doc().ListCount(), 1) << "links do not travel";
    // The faces show the pasted boxes.
    EXPECT_EQ(form->cuadro(na)->pos(), QPoint(216, 216));
    EXPECT_EQ(form->cuadro(na)->Caption(), QStringLiteral("dos"));

    // A second paste lies exactly on the first.
    EXPECT_TRUE(Call("Pegar").toBool());
    ASSERT_EQ(doc().Count(), before + 4);
    EXPECT_EQ(doc().Box(before + 2).Left, doc().Box(na).Left);
    EXPECT_EQ(doc().Box(before + 3).Top, doc().Box(nb).Top);
    EXPECT_EQ(Selected(), QList<int>({before + 2, before + 3}));
    EXPECT_TRUE(m_messages->log().isEmpty()) << m_messages->log().value(0).text.toStdString() << " / "
                                             << m_messages->log().value(0).title.toStdString();
}

TEST_F(Editing, PasteWithoutBoxesOnTheClipboardChangesNothing)
{
    doc().SetBoxValue(0, rf::BoxProp::BorderStyle, 1);
    QApplication::clipboard()->setText(QStringLiteral("solo texto"));
    EXPECT_FALSE(Call("Pegar").toBool());
    EXPECT_EQ(doc().Count(), 1);
    EXPECT_EQ(Selected(), QList<int>({0}));

    // Bytes under the private format that are no copy of boxes.
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("!qzm_object"), QByteArray::fromHex("112003000000616263"));
    QApplication::clipboard()->setMimeData(mime);
    EXPECT_FALSE(Call("Pegar").toBool());
    EXPECT_EQ(doc().Count(), 1);

    // A copy of nothing pastes nothing but clears the selection.
    doc().QuitarSele();
    EXPECT_TRUE(Call("Copiar").toBool());
    doc().SetBoxValue(0, rf::BoxProp::BorderStyle, 1);
    EXPECT_TRUE(Call("Pegar").toBool());
    EXPECT_EQ(doc().Count(), 1);
    EXPECT_TRUE(Selected().isEmpty());
}

TEST_F(Editing, TheDocfileRecordsCarryAWholeBoxAndReadBackTheirContainer)
{
    const int a = AddBox(3000, 1500, QStringLiteral("uno"));
    doc().MutableBox(a).SetProperty(QStringLiteral("extra"), 5);
    doc().SetBoxValue(a, rf::BoxProp::BorderStyle, 1);
    rf::DocfileRecords io;
    const QByteArray record = io.CopyProp(doc(), a);
    ASSERT_FALSE(record.isEmpty());
    ASSERT_TRUE(io.ApplyBoxProp(doc(), 0, record));
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("uno"));
    EXPECT_EQ(doc().Box(0).Left, 3000);
    EXPECT_EQ(doc().Box(0).GetProperty(QStringLiteral("extra")).toInt(), 5);
    EXPECT_EQ(doc().Box(0).BorderStyle, 0) << "selection does not travel";

    const QByteArray bytes = io.WriteContainer({{QStringLiteral("count"), QVariant::fromValue<qint16>(1)},
                                                {QStringLiteral("box0"), record}});
    const auto values = io.ReadContainer(bytes);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 2);
    EXPECT_EQ((*values)[0].name, QStringLiteral("count"));
    EXPECT_EQ((*values)[1].value.toByteArray(), record);
    EXPECT_FALSE(io.ReadContainer(QByteArray("no container")).has_value());
}

// A command's messages and the failures of its redraw are shown once the
// command is over, in the order they were given: deleting the last box,
// whose picture cannot be drawn, gives message 33 and then the picture's
// message, both after the redraw has recorded its undo snapshot.
TEST_F(Editing, MessagesOfACommandComeAfterItInOrder)
{
    rf::render::ResetPictureReports();
    const QByteArray broken(90, '\x5C');
    doc().SetBoxValue(0, rf::BoxProp::PicArray, broken);
    doc().SetBoxValue(0, rf::BoxProp::PictureName, QStringLiteral("rota.pcx"));
    doc().SetBoxValue(0, rf::BoxProp::UsePicture, true);
    // The picture is read before the command, as an earlier redraw would
    // have read it: the command's own redraw then has its failure at hand,
    // however long the window's decoding takes, instead of hearing of it
    // later.
    ASSERT_NE(globalImage::PictureFromPicArray(broken, QStringLiteral("rota.pcx")).errorNumber,
              rf::pictures::kNoError);

    class Witness : public rf::ScriptedMessages
    {
    public:
        explicit Witness(const rf::Document &d) : m_doc(d) {}
        QList<int> levels;  // the undo level when each message came
        int messageBox(QWidget *parent, const QString &text, int style, const QString &title) override
        {
            levels << m_doc.NivelUndo;
            return ScriptedMessages::messageBox(parent, text, style, title);
        }

    private:
        const rf::Document &m_doc;
    };
    auto witness = std::make_shared<Witness>(doc());
    rf::ScopedMessageHandler guard(witness);
    const int level = doc().NivelUndo;
    Call("BorrarCuadro", {0, true});

    ASSERT_EQ(witness->log().size(), 2);
    EXPECT_EQ(witness->log()[0].text, modIdioma::LeerMensaje(QStringLiteral("33")));
    EXPECT_TRUE(witness->log()[1].text.contains(QLatin1String("rota.pcx")));
    EXPECT_EQ(witness->levels, (QList<int>{level + 1, level + 1}));
    EXPECT_EQ(doc().Count(), 1);
    rf::render::ResetPictureReports();
    globalImage::ClearPictureCache();
}

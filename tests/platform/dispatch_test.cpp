// Call by name: case-insensitive methods, properties and children, argument
// conversion and the error numbers.
#include "platform/dispatch.h"

#include <QColor>
#include <gtest/gtest.h>

#include <optional>

using rf::CallKind;
using rf::Dispatch;
using rf::DispatchError;

namespace {

// Each property stands for one way of access: Caption and UsePicture go straight to their members,
// BackColor goes through a getter and a setter, and Index has no WRITE, which makes an attempt to
// set it end in error 383.
class Box : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool UsePicture MEMBER usePicture)
    Q_PROPERTY(int Index READ index)
public:
    using QObject::QObject;
    QString caption;
    int back = 0;
    bool usePicture = false;
    int backColor() const { return back; }
    void setBackColor(int c) { back = c; }
    int index() const { return 7; }
};

class Window : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double ZoomFactor MEMBER zoom)
    Q_PROPERTY(QVariant AnyValue MEMBER anyValue)
public:
    using QObject::QObject;
    double zoom = 1.0;
    QVariant anyValue;
    QStringList calls;

    // The meta-object lists a method with a default argument twice, with and without it. A call
    // without arguments thus matches the shorter form and records "Redibujar 0", while one with 99
    // records "Redibujar 99".
    Q_INVOKABLE void RedibujarTodo(uchar NumOpt = 0) { calls << QStringLiteral("Redibujar %1").arg(NumOpt); }
    // The two Add overloads differ in argument count as well as in types: two arguments reach the
    // integer sum, three the string concatenation, and one or four match neither, which is error
    // 450.
    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE QString Add(const QString &a, const QString &b, const QString &c) { return a + b + c; }
    // The short parameter sets the range for the conversion tests: 40000 is above 32767 and gives
    // error 6. The division truncates toward zero, so -1 gives 0.
    Q_INVOKABLE short Half(short v) { return v / 2; }
    Q_INVOKABLE bool Negate(bool v) { return !v; }
    Q_INVOKABLE QString Echo(const QString &s) { return s; }
    Q_INVOKABLE double Scale(float f) { return f * 2.0; }
    Q_INVOKABLE QVariant Pass(const QVariant &v) { return v; }
    // A null pointer is a legal argument here, and the answer "Nothing" lets a test tell an empty
    // argument that became null from one that was refused.
    Q_INVOKABLE QString NameOf(Box *b) { return b ? b->objectName() : QStringLiteral("Nothing"); }
    Q_INVOKABLE QColor Colour(const QColor &c) { return c; }
    // Finds a Box at any depth: the boxes hang under the panel, not directly under the window.
    // Among siblings the search goes in order of creation, so the fixture's box0 comes back.
    Q_INVOKABLE Box *First() { return findChild<Box *>(); }

public slots:
    void Ligar(int a, int b) { calls << QStringLiteral("Ligar %1,%2").arg(a).arg(b); }

signals:
    void Changed();

private:
    // Q_INVOKABLE puts the method into the meta-object even though it is private, so a lookup by
    // name alone would find it. Dispatch has to look at the access as well and answer 438.
    Q_INVOKABLE void Hidden() {}
};

class DispatchTest : public ::testing::Test
{
protected:
    // Owns the whole tree through QObject parentage: the panel and "cuadrosel" are its children,
    // the two boxes are the panel's. The pointers below only refer to them and must not be deleted
    // by a test.
    Window form;
    Box *box0 = nullptr;
    Box *box1 = nullptr;
    QObject *panel = nullptr;

    void SetUp() override
    {
        form.setObjectName(QStringLiteral("Form1"));
        panel = new QObject(&form);
        panel->setObjectName(QStringLiteral("cont"));
        box0 = new Box(panel);
        // One element is named by arrayElementName and the other by a literal, so the tests also
        // hold the helper to the "name(index)" form that lookups by array and index rely on.
        box0->setObjectName(Dispatch::arrayElementName(QStringLiteral("cuadro"), 0));
        box1 = new Box(panel);
        box1->setObjectName(QStringLiteral("cuadro(1)"));
        auto *sel = new QObject(&form);
        // Begins with the array's name but is no element of it: a lookup that matched by prefix
        // would mix it up with "cuadro".
        sel->setObjectName(QStringLiteral("cuadrosel"));
    }

    // Returns 0 when the call succeeds, otherwise the error number. On failure it also checks that
    // the error names the member as the caller spelled it, not as the class declares it.
    int errorOf(QObject *o, const QString &name, const QVariantList &args = {},
                CallKind kind = CallKind::Any)
    {
        DispatchError e;
        if (Dispatch::tryCall(o, name, args, &e, kind))
            return 0;
        EXPECT_EQ(e.member, name);
        return e.number;
    }
};

TEST_F(DispatchTest, MethodsAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(Dispatch::call(&form, QStringLiteral("add"), {2, 3}), QVariant(5));
    EXPECT_EQ(Dispatch::call(&form, QStringLiteral("ADD"), {"a", "b", "c"}), QVariant("abc"));
    // Default arguments: both forms.
    EXPECT_FALSE(Dispatch::call(&form, QStringLiteral("redibujartodo")).isValid());
    Dispatch::call(&form, QStringLiteral("RedibujarTodo"), {99});
    // A string and a double both become the int parameters, which is why the record reads "Ligar
    // 3,4".
    Dispatch::call(&form, QStringLiteral("ligar"), {"3", 4.0});
    EXPECT_EQ(form.calls, (QStringList{"Redibujar 0", "Redibujar 99", "Ligar 3,4"}));
    EXPECT_TRUE(Dispatch::hasMember(&form, QStringLiteral("LIGAR")));
    EXPECT_FALSE(Dispatch::hasMember(&form, QStringLiteral("hidden")));
}

TEST_F(DispatchTest, ArgumentsConvertAsPluginsCallThem)
{
    // Each row sends one argument through a method whose parameter type forces the conversion, and
    // the result shows what arrived. "&H10" is read as hexadecimal 16 and halved to 8; "  10 "
    // loses its blanks and gives 5. True becomes -1 as a number but "True" as a string. Pass takes
    // a QVariant, so its list must come through unconverted.
    struct Case { const char *method; QVariant arg; QVariant expected; } cases[] = {
        {"Half", QVariant("  10 "), QVariant::fromValue<short>(5)},
        {"Half", QVariant(9.5), QVariant::fromValue<short>(5)},   // 9.5 -> 10 (halves to even)
        {"Half", QVariant(10.5), QVariant::fromValue<short>(5)},  // 10.5 -> 10
        {"Half", QVariant("&H10"), QVariant::fromValue<short>(8)},
        {"Half", QVariant(true), QVariant::fromValue<short>(0)},  // True is -1; -1 / 2 = 0
        {"Half", QVariant(), QVariant::fromValue<short>(0)},      // Empty is 0
        {"Negate", QVariant(0), QVariant(true)},
        {"Negate", QVariant(-1), QVariant(false)},
        {"Negate", QVariant("true"), QVariant(false)},
        {"Negate", QVariant("0"), QVariant(true)},
        {"Echo", QVariant(12), QVariant("12")},
        {"Echo", QVariant(1.5), QVariant("1.5")},
        {"Echo", QVariant(true), QVariant("True")},
        {"Scale", QVariant("1.25"), QVariant(2.5)},
        {"Pass", QVariant(QStringList{"x"}), QVariant(QStringList{"x"})},
        {"Colour", QVariant("#ff0000"), QVariant(QColor(Qt::red))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Dispatch::call(&form, QString::fromLatin1(c.method), {c.arg}), c.expected)
            << c.method << " " << c.arg.toString().toStdString();
}

TEST_F(DispatchTest, ObjectArgumentsMustFitTheParameterClass)
{
    // The box travels as a plain QObject pointer while NameOf wants a Box, so the real class of
    // the object decides. The panel is a QObject but no Box and gives error 13 instead of reaching
    // the method.
    EXPECT_EQ(Dispatch::call(&form, QStringLiteral("NameOf"), {QVariant::fromValue<QObject *>(box1)}),
              QVariant("cuadro(1)"));
    EXPECT_EQ(Dispatch::call(&form, QStringLiteral("NameOf"), {QVariant()}), QVariant("Nothing"));
    EXPECT_EQ(errorOf(&form, QStringLiteral("NameOf"), {QVariant::fromValue<QObject *>(panel)}), 13);
    // An object result can be passed straight back.
    const QVariant first = Dispatch::call(&form, QStringLiteral("first"));
    EXPECT_EQ(first.value<QObject *>(), box0);
    EXPECT_EQ(Dispatch::call(&form, QStringLiteral("NameOf"), {first}), QVariant("cuadro(0)"));
}

TEST_F(DispatchTest, PropertiesReadAndWrite)
{
    // For a property, call writes when given one argument and reads when given none; the next call
    // reads back what this one stored.
    Dispatch::call(box0, QStringLiteral("caption"), {"Hola"});
    EXPECT_EQ(box0->caption, QStringLiteral("Hola"));
    EXPECT_EQ(Dispatch::call(box0, QStringLiteral("CAPTION")), QVariant("Hola"));
    Dispatch::set(box0, QStringLiteral("backcolor"), "255");
    EXPECT_EQ(box0->back, 255);
    EXPECT_EQ(Dispatch::get(box0, QStringLiteral("BackColor")), QVariant(255));
    Dispatch::set(box0, QStringLiteral("usepicture"), -1);
    EXPECT_TRUE(box0->usePicture);
    Dispatch::set(&form, QStringLiteral("zoomfactor"), "0.5");
    EXPECT_DOUBLE_EQ(form.zoom, 0.5);
    Dispatch::set(&form, QStringLiteral("anyvalue"), QVariant(QStringList{"a"}));
    EXPECT_EQ(form.anyValue, QVariant(QStringList{"a"}));
    // Dynamic properties are reached too, and keep what they are given.
    form.setProperty("UltimaRuta", QStringLiteral("/tmp"));
    EXPECT_EQ(Dispatch::call(&form, QStringLiteral("ultimaruta")), QVariant("/tmp"));
    // The existing property is found despite the other case and overwritten, not joined by a
    // second one under the new spelling. It has no declared type, so the former string gives way
    // to an int.
    Dispatch::call(&form, QStringLiteral("ULTIMARUTA"), {42});
    EXPECT_EQ(form.property("UltimaRuta"), QVariant(42));
}

TEST_F(DispatchTest, ChildrenAndControlArrays)
{
    // Calling a child's name yields the child itself as an object. A name that is not found makes
    // call throw, so the test fails there and no null pointer is handed on.
    auto child = [&](const QString &name, const QVariantList &args = {}) {
        return Dispatch::call(&form, name, args).value<QObject *>();
    };
    EXPECT_EQ(child(QStringLiteral("Cont")), panel);
    EXPECT_EQ(child(QStringLiteral("CUADROSEL")), form.findChild<QObject *>(QStringLiteral("cuadrosel")));
    EXPECT_EQ(child(QStringLiteral("cuadro"), {1}), box1);    // array and index
    EXPECT_EQ(child(QStringLiteral("Cuadro"), {"0"}), box0);
    EXPECT_EQ(child(QStringLiteral("cuadro(1)")), box1);      // element name
    // Index 2 is past the two elements: findChild answers with null, while the same request made
    // as a call is error 438.
    EXPECT_EQ(Dispatch::findChild(&form, QStringLiteral("cuadro"), 2), nullptr);
    EXPECT_EQ(errorOf(&form, QStringLiteral("cuadro"), {2}), 438);
    // A property of a child reached by name.
    Dispatch::set(child(QStringLiteral("cuadro"), {1}), QStringLiteral("Caption"), "uno");
    EXPECT_EQ(box1->caption, QStringLiteral("uno"));
}

TEST_F(DispatchTest, ErrorsCarryTheirNumbers)
{
    // The kind narrows what a name may match: Caption asked for as a method and Add asked for as a
    // value to get are both 438 although the names exist. An empty string is no number and gives
    // 13, unlike the empty QVariant, which counts as 0. 1e300 is a valid double but exceeds the
    // range of Scale's float, hence 6. A null object is reported as 91 before any name matters.
    struct Case { QObject *object; const char *name; QVariantList args; CallKind kind; int number; } cases[] = {
        {&form, "NoSuchThing", {}, CallKind::Any, 438},
        {&form, "Hidden", {}, CallKind::Any, 438},          // not public
        {&form, "Changed", {}, CallKind::Any, 438},         // signals are not callable
        {&form, "Add", {1}, CallKind::Any, 450},            // no overload with one argument
        {&form, "Add", {1, 2, 3, 4}, CallKind::Method, 450},
        {&form, "Half", {"abc"}, CallKind::Any, 13},
        {&form, "Half", {""}, CallKind::Any, 13},
        {&form, "Half", {40000}, CallKind::Any, 6},
        {&form, "Half", {QVariant::fromValue<QObject *>(box0)}, CallKind::Any, 13},
        {&form, "Scale", {1e300}, CallKind::Any, 6},
        {box0, "Index", {3}, CallKind::Any, 383},           // read-only
        {box0, "Caption", {1, 2}, CallKind::Any, 450},
        {box0, "BackColor", {"red"}, CallKind::Any, 13},
        {box0, "Caption", {}, CallKind::Method, 438},
        {&form, "Add", {}, CallKind::Get, 438},
        {nullptr, "Caption", {}, CallKind::Any, 91},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.object, QString::fromLatin1(c.name), c.args, c.kind), c.number) << c.name;

    // tryCall fills in an error, whereas call throws it. The text of what() joins the number, the
    // description and the requested name in parentheses.
    try {
        Dispatch::call(&form, QStringLiteral("Nada"));
        FAIL() << "no exception";
    } catch (const DispatchError &e) {
        EXPECT_EQ(e.number, 438);
        EXPECT_EQ(e.description, QStringLiteral("Object doesn't support this property or method"));
        EXPECT_STREQ(e.what(), "438: Object doesn't support this property or method (Nada)");
    }
}

// Two names that differ only in case, as a box's own "tag" and its window
// "Tag"; and a widget-like object whose toolkit member "objectName" a face
// member of another case must not hide.
class Tagged : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tag MEMBER own)
    Q_PROPERTY(QString Tag MEMBER window)
public:
    using QObject::QObject;
    QString own, window;
};

// A face that answers "Width" in twips and "objectName" for every object.
class TwipsFace : public rf::DispatchFace
{
public:
    // Answers reads only: with an argument, or for another name, it returns false and leaves the
    // result untouched, so that dispatch can go on to the toolkit's members.
    bool Call(QObject *, const QString &name, const QVariantList &args, CallKind, QVariant *result) override
    {
        if (name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0 && args.isEmpty()) {
            *result = 1500;
            return true;
        }
        if (name.compare(QLatin1String("objectName"), Qt::CaseInsensitive) == 0 && args.isEmpty()) {
            *result = QStringLiteral("face");
            return true;
        }
        return false;
    }
    bool Has(QObject *, const QString &name) const override
    {
        return name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0;
    }
};

// Guards: "Tag" reached the box's own "tag" (the first match in any case),
// and the face could not stand before the toolkit's own members.
TEST(DispatchOrder, SameCaseFirstThenOwnMembersThenFaceThenToolkit)
{
    Tagged t;
    // Both names match both properties when case is ignored, so the exact spelling has to win: "a"
    // must land in own and "b" in window.
    Dispatch::set(&t, QStringLiteral("tag"), QStringLiteral("a"));
    Dispatch::set(&t, QStringLiteral("Tag"), QStringLiteral("b"));
    EXPECT_EQ(t.own, QStringLiteral("a"));
    EXPECT_EQ(t.window, QStringLiteral("b"));

    TwipsFace face;
    // Held in an optional so the installation can be ended halfway through the test while the face
    // and the box live on.
    std::optional<rf::DispatchFaceInstallation> installed;
    installed.emplace(face);
    Box b;
    b.setObjectName(QStringLiteral("b"));
    // The face answers what the object lacks, before the toolkit.
    EXPECT_EQ(Dispatch::call(&b, QStringLiteral("width")).toInt(), 1500);
    EXPECT_TRUE(Dispatch::hasMember(&b, QStringLiteral("WIDTH")));
    // Box inherits objectName from QObject, where it is "b"; the face still answers first. Once
    // the installation is gone, the same call gives "b" again.
    EXPECT_EQ(Dispatch::call(&b, QStringLiteral("objectName")).toString(), QStringLiteral("face"));
    // The object's own members come before the face.
    b.caption = QStringLiteral("own");
    EXPECT_EQ(Dispatch::call(&b, QStringLiteral("Caption")).toString(), QStringLiteral("own"));
    installed.reset();
    EXPECT_EQ(Dispatch::call(&b, QStringLiteral("objectName")).toString(), QStringLiteral("b"));
    EXPECT_FALSE(Dispatch::hasMember(&b, QStringLiteral("Width")));
}

// Two windows alive at once each own an installation of their face, and
// either may go first: the face of the one still alive keeps answering.
TEST(DispatchOrder, FaceInstallationsOverlapAndEndInAnyOrder)
{
    TwipsFace first;
    TwipsFace second;
    EXPECT_EQ(Dispatch::face(), nullptr);
    std::optional<rf::DispatchFaceInstallation> a(std::in_place, first);
    EXPECT_EQ(Dispatch::face(), &first);
    {
        std::optional<rf::DispatchFaceInstallation> b(std::in_place, second);
        EXPECT_EQ(Dispatch::face(), &second);
        // Ends the older installation while the newer one is current: the current face must stay
        // second, not fall back or become null.
        a.reset();
        EXPECT_EQ(Dispatch::face(), &second);
        // Installing first again makes it the newest, so it takes over from second. When b then
        // ends at the closing brace, it is the older one, and first must remain current.
        a.emplace(first);
        EXPECT_EQ(Dispatch::face(), &first);
    }
    EXPECT_EQ(Dispatch::face(), &first);
    a.reset();
    EXPECT_EQ(Dispatch::face(), nullptr);
}

} // namespace

#include "dispatch_test.moc"

// The commands a descriptor plug-in's control sends with its "dameinfo"
// event, and their replies. Each command is one row of a table; a command
// that fails (a box that is not there, a parameter that is no number, a file
// that cannot be read or written, a member the control lacks) still writes a
// fresh reply id, with an empty reply, so that the control never takes the
// previous answer for this one. An unknown command writes nothing.
#include "plugins/plugin_window.h"

#include "app/box_control.h"
#include "app/main_window.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/document.h"
#include "model/propstring.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"

#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace rf::plugins {

namespace {

using Reply = std::optional<QString>;  // nullopt: no reply
// The answer to a command that was carried out but has no value to give. It must not be empty,
// since an empty reply means failure.
const QString kDone = QStringLiteral("~");

// Ends the running command by throwing; the catch in EjecutarComando makes an empty reply of it,
// so the number and text do not reach the control. Being noreturn, it lets a function that returns
// a value end in this call.
[[noreturn]] void Falla(int number, const char *text)
{
    throw DispatchError(number, QString::fromLatin1(text));
}

// Every access to the main form goes through here, so a plug-in window without a form fails the
// command instead of dereferencing null.
Form1 &F(PluginWindow &pg)
{
    if (!pg.Form())
        Falla(91, "Object variable or With block variable not set");
    return *pg.Form();
}

// Reads a parameter as a single. Infinity and NaN are refused here, so that the pixel arithmetic
// and the box properties get finite values only.
float Num(const QString &v)
{
    const float f = Dispatch::convert(v, QMetaType::fromType<float>()).toFloat();
    if (!std::isfinite(f))
        Falla(6, "Overflow");
    return f;
}

qint16 Int(const QString &v)
{
    return qint16(Dispatch::convert(v, QMetaType::fromType<qint16>()).toInt());
}

qint32 Long(const QString &v)
{
    return Dispatch::convert(v, QMetaType::fromType<qint32>()).toInt();
}

// Singles and doubles have formatters of their own, chosen by the exact type of the variant; any
// other type takes the general conversion to text.
QString Texto(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<float>())
        return prop::SingleToText(v.toFloat());
    if (v.metaType() == QMetaType::fromType<double>())
        return prop::DoubleToText(v.toDouble());
    return Dispatch::convert(v, QMetaType::fromType<QString>()).toString();
}

// The box of the box commands.
QObject *Caja(PluginWindow &pg)
{
    // Until a "cuadro" command has chosen a box, the commands work on box 0. That command only
    // stores the index as text, so a wrong one shows up here, at the first command that uses the
    // box.
    const QVariant index = pg.BoxIndex().isValid() ? pg.BoxIndex() : QVariant(0);
    QObject *box = Dispatch::call(&F(pg), QStringLiteral("cuadro"), {index}).value<QObject *>();
    if (!box)
        Falla(340, "Control array element doesn't exist");
    return box;
}

QObject *Lista(Form1 &f)
{
    QObject *l = Dispatch::findChild(&f, QStringLiteral("lista"));
    if (!l)
        Falla(91, "Object variable or With block variable not set");
    return l;
}

// Twips to whole pixels at a fixed 15 twips to the pixel (1440 to the inch at 96 dpi): 300 twips
// give 20 pixels. The screen's real resolution plays no part.
int Px(float twips)
{
    return CInt(twips / 15.0);
}

// ---- drawing straight onto the page picture -------------------------------

// The page picture's own pen settings, kept with the page.
class PenState : public QObject
{
public:
    // The page is the QObject parent, so it owns these settings and deletes them with itself.
    explicit PenState(QObject *page) : QObject(page) {}
    int DrawWidth = 1;
    qint32 ForeColor = 0;
    int DrawStyle = 0;
    // ModeOf has no case for 13, so this start value takes its default, plain painting over the
    // picture.
    int DrawMode = 13;
};

// Finds the settings among the page's children, or makes them at the first drawing command. The
// class has no Q_OBJECT macro, so dynamic_cast is used rather than qobject_cast. The reference is
// good as long as the page lives.
PenState &Pen(PageWidget &page)
{
    for (QObject *c : page.children())
        if (auto *s = dynamic_cast<PenState *>(c))
            return *s;
    return *new PenState(&page);
}

// The lowest byte is red, then green, then blue: 255 is pure red, 65280 pure green and 16711680
// pure blue. The top byte is ignored.
QColor Color(qint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Maps the draw mode, 1 to 16, to the way the pen is combined with the pixels already there. Mode
// 7 is an exclusive or, so the same shape drawn twice restores the picture; mode 11 leaves the
// picture unchanged.
QPainter::CompositionMode ModeOf(int drawMode)
{
    switch (drawMode) {
    case 1: return QPainter::RasterOp_ClearDestination;
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 11: return QPainter::CompositionMode_Destination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    case 16: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// 0 and 6 both fall to the default, a solid line. With 5 no outline is drawn, but a "rectf" is
// still filled, since the brush does not depend on this.
Qt::PenStyle StyleOf(int drawStyle)
{
    switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The page and the boxes over it show the picture again.
void Mostrar(Form1 &f)
{
    f.cont()->update();
    for (int i = 0; i < f.CuadroCount(); ++i)
        if (qzmBox *b = f.cuadro(i))
            b->update();
}

// Carries out one "draw" command, whose `type` says what the other keys mean. The types "dw",
// "forecolor", "ds" and "dm" only change the pen kept with the page and so act on later shapes;
// "backcolor" clears the picture; the rest draw a shape at once. Shape coordinates are in twips.
void Dibujar(PluginWindow &pg, const QString &param)
{
    Form1 &f = F(pg);
    PageWidget &page = *f.cont();
    PenState &pen = Pen(page);
    auto key = [&param](const char *k) { return prop::LeerPropiedad(param, QString::fromLatin1(k)); };
    const QString type = key("type");
    // The check comes before the assignment, so a value out of range fails the command and leaves
    // the old setting in force.
    auto ranged = [](int v, int lo, int hi) {
        if (v < lo || v > hi)
            Falla(380, "Invalid property value");
        return v;
    };
    if (type == QLatin1String("dw")) {
        pen.DrawWidth = ranged(Int(key("dw")), 1, 32767);
        return;
    }
    if (type == QLatin1String("forecolor")) {
        pen.ForeColor = Long(key("forecolor"));
        return;
    }
    if (type == QLatin1String("ds")) {
        pen.DrawStyle = ranged(Int(key("ds")), 0, 6);
        return;
    }
    if (type == QLatin1String("dm")) {
        pen.DrawMode = ranged(Int(key("dm")), 1, 16);
        return;
    }
    if (type == QLatin1String("backcolor")) {
        page.setBackColor(Long(key("backcolor")));
        // The new colour is set before the picture is cleared, and the boxes are repainted along
        // with the page because they lie over it.
        page.Cls();
        Mostrar(f);
        return;
    }
    const bool line = type == QLatin1String("line"), rect = type == QLatin1String("rect"),
               rectf = type == QLatin1String("rectf"), circ = type == QLatin1String("circ");
    // Leaving here is not a failure: the control gets the same "~" as for a shape that was drawn.
    if (!line && !rect && !rectf && !circ)
        return;  // any other type draws nothing
    // A missing colour draws in the picture's pen colour.
    const qint32 color = key("color").isEmpty() ? pen.ForeColor : Long(key("color"));
    // The painter is a local, so a number that fails to convert further down still ends the
    // painting when the exception unwinds. Each shape reads all its numbers before its draw call,
    // so a bad one leaves no half-drawn shape.
    QPainter p(&page.Image());
    p.setCompositionMode(ModeOf(pen.DrawMode));
    QPen qpen(Color(color));
    // The width is taken as pixels, unlike the coordinates, which are divided by 15.
    qpen.setWidth(pen.DrawWidth);
    qpen.setStyle(StyleOf(pen.DrawStyle));
    p.setPen(qpen);
    p.setBrush(Qt::NoBrush);
    if (circ) {
        const float x = Num(key("x")), y = Num(key("y")), r = Num(key("radius"));
        // The radius is scaled like the centre: 150 twips make a circle of radius 10 pixels, about
        // 20 across.
        p.drawEllipse(QPointF(x / 15.0, y / 15.0), r / 15.0, r / 15.0);
    } else {
        const QPointF a(Num(key("x1")) / 15.0, Num(key("y1")) / 15.0);
        const QPointF b(Num(key("x2")) / 15.0, Num(key("y2")) / 15.0);
        if (line) {
            p.drawLine(a, b);
        } else {
            if (rectf)
                p.setBrush(Color(color));
            // The two corners may come in any order: x1=300 and x2=0 give a width of -20 pixels,
            // which normalized() turns into a left edge at 0 and a width of 20.
            p.drawRect(QRectF(a, b).normalized());
        }
    }
    // Painting is finished before the widgets that show the picture are asked to repaint.
    p.end();
    Mostrar(f);
}

// ---- calls by name -------------------------------------------------------

QObject *Control(Form1 &f, const QString &name)
{
    // The whole name is tried first; only when no child bears it is it split as an array element.
    if (QObject *o = Dispatch::findChild(&f, name))
        return o;
    // An element of a control array, "cuadro(2)".
    const qsizetype open = name.indexOf(QLatin1Char('('));
    if (open > 0 && name.endsWith(QLatin1Char(')'))) {
        const QString base = name.left(open);
        // For "cuadro(2)" the bracket is at 6 and the size is 9, so one character is taken from
        // position 7: "2". The index is passed on as text, and the array is called by its base
        // name.
        const QString index = name.mid(open + 1, name.size() - open - 2);
        if (QObject *o = Dispatch::call(&f, base, {index}).value<QObject *>())
            return o;
    }
    Falla(438, "Object doesn't support this property or method");
}

// Reads or changes a member of the form's controls by name: `obj` names the control, `proc` the
// member and `call` the kind of access. Only "get" answers with a value; the others answer "~".
Reply LlamarPorNombre(PluginWindow &pg, const QString &param)
{
    Form1 &f = F(pg);
    const QString call = prop::LeerPropiedad(param, QStringLiteral("call"));
    const QString proc = prop::LeerPropiedad(param, QStringLiteral("proc"));
    const QString args = prop::LeerPropiedad(param, QStringLiteral("args"));
    if (call == QLatin1String("get")) {
        // The lookup of the control is inside the try as well, so an unknown object and an unknown
        // member both give the empty reply. A "get" passes no arguments, whatever `args` holds.
        try {
            return Texto(Dispatch::call(Control(f, prop::LeerPropiedad(param, QStringLiteral("obj"))), proc, {},
                                        CallKind::Any));
        } catch (const std::exception &) {
            return QString();
        }
    }
    // The kind is checked before the control is looked up, so an unknown one touches nothing.
    if (call != QLatin1String("set") && call != QLatin1String("let") && call != QLatin1String("sub"))
        Falla(5, "Invalid procedure call or argument");
    QObject *obj = Control(f, prop::LeerPropiedad(param, QStringLiteral("obj")));
    // `args` is handed over whole as a single argument; it is not split at commas, and an empty
    // text still counts as one argument. "set" and "let" are treated alike.
    Dispatch::call(obj, proc, {args}, call == QLatin1String("sub") ? CallKind::Method : CallKind::Let);
    return kDone;
}

// ---- the table ---------------------------------------------------------------

struct Comando
{
    const char *name;
    // A plain function pointer, so the lambdas in the table must capture nothing and get all they
    // need from the two parameters.
    Reply (*run)(PluginWindow &pg, const QString &param);
};

// Wraps a command that has no value to return. When `fn` throws, the "~" is never reached and the
// exception goes on to EjecutarComando.
template <typename Fn>
Reply Hecho(Fn &&fn)
{
    fn();
    return kDone;
}

// Turns a false result into a failed command, so that calls reporting by bool and calls that throw
// end in the same empty reply.
void Cierto(bool ok)
{
    if (!ok)
        Falla(5, "Invalid procedure call or argument");
}

// The box is looked up anew for each property set, so no pointer to it is kept between commands.
void PonerCaja(PluginWindow &pg, const char *prop, const QVariant &value)
{
    Dispatch::set(Caja(pg), QString::fromLatin1(prop), value);
}

// One row for each command, found by its exact name, case included. A row either returns its own
// text or goes through Hecho; failures leave by exception.
const Comando kComandos[] = {
    {"qzmversion", [](PluginWindow &, const QString &) -> Reply { return ProgramVersionParts().join(QLatin1Char('.')); }},
    {"caption", [](PluginWindow &pg, const QString &p) { return Hecho([&] { F(pg).setWindowTitle(p); }); }},
    {"left", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] { Form1 &f = F(pg); f.move(Px(Num(p)), f.y()); });
     }},
    {"top", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] { Form1 &f = F(pg); f.move(f.x(), Px(Num(p))); });
     }},
    {"width", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             Form1 &f = F(pg);
             // The width asked for is that of the whole window, while resize() takes the inside:
             // 6000 twips are 400 pixels, and with 8 pixels of frame the inside becomes 392. It is
             // never set below 1.
             const int frame = f.frameGeometry().width() - f.width();
             f.resize(qMax(1, Px(Num(p)) - frame), f.height());
         });
     }},
    {"height", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             Form1 &f = F(pg);
             const int frame = f.frameGeometry().height() - f.height();
             f.resize(f.width(), qMax(1, Px(Num(p)) - frame));
         });
     }},
    {"windowstate", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             Form1 &f = F(pg);
             switch (Int(p)) {
             case 0: f.setWindowState(Qt::WindowNoState); break;
             case 1: f.setWindowState(Qt::WindowMinimized); break;
             case 2: f.setWindowState(Qt::WindowMaximized); break;
             default: Falla(380, "Invalid property value");
             }
         });
     }},
    {"abrir", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             Form1 &f = F(pg);
             // Any result but Loaded counts as a failure for the control.
             Cierto(CargarEsquema(f.doc(), p, 0, f.LoadHost()) == LoadResult::Loaded);
         });
     }},
    {"nuevo", [](PluginWindow &pg, const QString &) { return Hecho([&] { F(pg).NuevoEsquema(); }); }},
    {"guardar", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             Form1 &f = F(pg);
             QString error;
             // A failed save is reported twice: to the user with the reason, then to the control
             // as an empty reply. The notice comes first because Cierto throws.
             const bool ok = GuardarEsquema(f.doc(), p, true, f.ThumbnailSource(), &error);
             if (!ok)
                 AvisarGuardado(p, error, &f);
             Cierto(ok);
         });
     }},
    {"bmp", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] { Cierto(F(pg).GuardarBitmap(p, nullptr, 0, false)); });
     }},
    {"clipboard", [](PluginWindow &pg, const QString &) {
         // The same call as "bmp", with a fixed word where the file path would go.
         return Hecho([&] { Cierto(F(pg).GuardarBitmap(QStringLiteral("clipboard_bmp"), nullptr, 0, false)); });
     }},
    {"ncuadros", [](PluginWindow &pg, const QString &) -> Reply { return QString::number(F(pg).CuadroCount()); }},
    {"cuadro", [](PluginWindow &pg, const QString &p) { return Hecho([&] { pg.setBoxIndex(p); }); }},
    {"ctexto", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "Caption", p); }); }},
    {"ctag", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "Tag", p); }); }},
    {"cfuente", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             QObject *box = Caja(pg);
             // The box's present font is read and written back with only the family changed, so
             // its size and styles are kept.
             QFont font = Dispatch::get(box, QStringLiteral("Font")).value<QFont>();
             font.setFamily(p);
             Dispatch::set(box, QStringLiteral("Font"), font);
         });
     }},
    {"ctamano", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "FontSize", Int(p)); }); }},
    {"cformato", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             struct W { const char *word; const char *prop; bool on; };
             static const W words[] = {{"n", "FontBold", true},       {"-n", "FontBold", false},
                                       {"s", "FontUnderline", true},  {"-s", "FontUnderline", false},
                                       {"c", "FontItalic", true},     {"-c", "FontItalic", false},
                                       {"t", "FontStrikethru", true}, {"-t", "FontStrikethru", false}};
             // Takes one word at a time, and the whole parameter must equal it: "-n" turns bold
             // off, while "n s" matches no row. A word that matches nothing changes nothing, yet
             // is answered with "~".
             for (const W &w : words)
                 if (p == QLatin1String(w.word))
                     PonerCaja(pg, w.prop, w.on);
         });
     }},
    {"ccolor", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "BackColor", Long(p)); }); }},
    {"cfcolor", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "ForeColor", Long(p)); }); }},
    {"cleft", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "Left", Num(p)); }); }},
    {"ctop", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "Top", Num(p)); }); }},
    {"cwidth", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "Width", Num(p)); }); }},
    {"cheight", [](PluginWindow &pg, const QString &p) { return Hecho([&] { PonerCaja(pg, "Height", Num(p)); }); }},
    {"ligar", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] { Cierto(Dispatch::call(Lista(F(pg)), QStringLiteral("AddItem"), {p}).toBool()); });
     }},
    {"-ligar", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] { Dispatch::call(&F(pg), QStringLiteral("DesligarCuadro"), {p}, CallKind::Method); });
     }},
    {"dligar", [](PluginWindow &pg, const QString &p) -> Reply {
         QObject *lista = Lista(F(pg));
         const int i = Int(p);
         // Valid indexes run from 0 to ListCount - 1, so an empty list refuses every one. The
         // check comes before the list is read.
         Cierto(i >= 0 && i < Dispatch::get(lista, QStringLiteral("ListCount")).toInt());
         return Dispatch::call(lista, QStringLiteral("List"), {i}).toString();
     }},
    {"dnligar", [](PluginWindow &pg, const QString &) -> Reply {
         return QString::number(Dispatch::get(Lista(F(pg)), QStringLiteral("ListCount")).toInt());
     }},
    {"tipolinea", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             // The number serves only for the range check, 0 to 8 inclusive; the property is given
             // the parameter's own text.
             const float t = Num(p);
             Cierto(t >= 0 && t <= 8);
             Dispatch::set(&F(pg), QStringLiteral("TipoLinea"), p);
         });
     }},
    {"salir", [](PluginWindow &pg, const QString &) { return Hecho([&] { pg.close(); }); }},
    {"dcuadro", [](PluginWindow &pg, const QString &p) -> Reply {
         struct W { const char *word; const char *prop; };
         static const W words[] = {{"left", "Left"},       {"top", "Top"},
                                   {"width", "Width"},     {"height", "Height"},
                                   {"color", "BackColor"}, {"forecolor", "ForeColor"},
                                   {"caption", "Caption"}};
         // The selection belongs to the form, so it is answered before Caja is called and works
         // even when the chosen box does not exist.
         if (p == QLatin1String("sel"))
             return F(pg).cuadroselText();
         for (const W &w : words)
             if (p == QLatin1String(w.word))
                 return Texto(Dispatch::get(Caja(pg), QString::fromLatin1(w.prop)));
         // Unlike "cformato", a word that is not in the table fails the command.
         Falla(5, "Invalid procedure call or argument");
     }},
    {"setfocus", [](PluginWindow &pg, const QString &) {
         return Hecho([&] {
             // This acts on the plug-in's own window, not on the main form. It is shown first,
             // since a hidden window cannot become the active one.
             pg.show();
             pg.raise();
             pg.activateWindow();
         });
     }},
    {"seticon", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             const QString src = prop::LeerPropiedad(p, QStringLiteral("src"));
             const qint16 id = Int(prop::LeerPropiedad(p, QStringLiteral("id")));
             auto *button = qobject_cast<QToolButton *>(
                 Dispatch::call(&F(pg), QStringLiteral("tool"), {id}).value<QObject *>());
             // A tool that is not a QToolButton gives null here and fails like a missing file. The
             // picture is also loaded and tested before setIcon, so a failure leaves the old icon
             // in place.
             Cierto(button && QFileInfo(src).isFile());
             const QPixmap picture(src);
             Cierto(!picture.isNull());
             button->setIcon(QIcon(picture));
         });
     }},
    {"setbacktype", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] { Dispatch::set(&F(pg), QStringLiteral("FondoTipo"), Num(p)); });
     }},
    {"setbackimage", [](PluginWindow &pg, const QString &p) {
         return Hecho([&] {
             // A folder or a missing file is refused before the property is touched, so the
             // present background stays.
             Cierto(QFileInfo(p).isFile());
             Dispatch::set(&F(pg), QStringLiteral("ImgFondoRuta"), p);
         });
     }},
    {"redraw", [](PluginWindow &pg, const QString &) {
         return Hecho([&] { F(pg).RedibujarTodo(nullptr, false, rf::kRedrawOrdinary, false); });
     }},
    {"pgcaption", [](PluginWindow &pg, const QString &p) { return Hecho([&] { pg.setWindowTitle(p); }); }},
    {"paste", [](PluginWindow &pg, const QString &) { return Hecho([&] { Cierto(F(pg).Pegar()); }); }},
    {"copy", [](PluginWindow &pg, const QString &) { return Hecho([&] { Cierto(F(pg).Copiar()); }); }},
    {"undo", [](PluginWindow &pg, const QString &) { return Hecho([&] { F(pg).Undo(); }); }},
    {"draw", [](PluginWindow &pg, const QString &p) { return Hecho([&] { Dibujar(pg, p); }); }},
    {"callbyname", [](PluginWindow &pg, const QString &p) { return LlamarPorNombre(pg, p); }},
    {"setontop", [](PluginWindow &pg, const QString &) { return Hecho([&] { pg.SetOnTop(); }); }},
    {"gethandle", [](PluginWindow &pg, const QString &) -> Reply { return QString::number(F(pg).winId()); }},
    {"getmyhandle", [](PluginWindow &pg, const QString &) -> Reply { return QString::number(pg.winId()); }},
};

// Adding or removing a row stops the build until this number is changed too.
static_assert(std::size(kComandos) == 46, "the protocol has 46 commands");

} // namespace

// Runs one command from a control and writes its reply. The first row whose name matches is the
// only one run, and the return after it ends the search; with no match the loop runs out and
// nothing is written.
void EjecutarComando(PluginWindow &pg, const QString &cmd, const QString &param)
{
    for (const Comando &c : kComandos) {
        if (cmd != QLatin1String(c.name))
            continue;
        Reply reply;
        // Standard exceptions from a command stop here and do not reach the code that delivered
        // the control's event. What the command had already changed before it failed is not
        // undone.
        try {
            reply = c.run(pg, param);
        } catch (const std::exception &) {
            reply = QString();  // failed: a fresh id, an empty reply
        }
        if (reply)
            pg.d(*reply);
        return;
    }
}

} // namespace rf::plugins

// The main window's members that plug-ins reach by name and that forward to
// the renderer's stages, the document files and the drawing surfaces; the
// surfaces `cCont`, `cTemp` (and `cPrint`, form_print.cpp) as values.
#include "app/main_window.h"
#include "export/html_export.h"

#include "app/box_control.h"
#include "app/control_face.h"
#include "app/form_print.h"
#include "app/menu_styles.h"
#include "app/page_widget.h"
#include "app/surface_object.h"
#include "docfile/box_record.h"
#include "docfile/document_file.h"
#include "docfile/recent_files.h"
#include "export/bitmap_export.h"
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "graphics/tdraw.h"
#include "model/document_convert.h"
#include "model/propstring.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"
#include "render/arrows.h"
#include "render/background.h"
#include "render/borders.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "render/stages.h"
#include "render/lines.h"

#include <QImage>

#include <cmath>
#include <memory>

namespace {

// Builds the error and returns it; the caller does the throwing. `member` names what the caller
// asked for, either the member itself (DrawGradient) or the argument at fault (Disp).
rf::DispatchError Err(int number, const char *text, const char *member)
{
    return rf::DispatchError(number, QString::fromLatin1(text), QString::fromLatin1(member));
}

// What the by-name members keep for the window: the scratch picture and its
// surface `cTemp`. It has a meta-object of its own, so that the lookup below
// finds this object and never another child of the window (qobject_cast
// does not compile for a class without one).
class ByNameState : public QObject
{
    Q_OBJECT

public:
    explicit ByNameState(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("ByNameState")); }
    // Declared before `cTemp`, which holds its address: members are destroyed in reverse order, so
    // the surface goes before the picture it draws on. Swapping the two lines would turn that
    // round.
    QImage scratch{1, 1, QImage::Format_RGB32};
    std::unique_ptr<rf::clsTDraw> cTemp;
};

// Finds the window's state among its children by type, not by object name, and makes it on the
// first call. The window becomes its parent, so the state is deleted with the window and callers
// must not delete it.
ByNameState &State(Form1 &form)
{
    for (QObject *o : form.children())
        if (auto *s = qobject_cast<ByNameState *>(o))
            return *s;
    return *new ByNameState(&form);
}

// Any object offering the surface's members by name (ScaleWidth,
// ScaleHeight, DLine...) drawn on as a surface: what a plug-in hands over
// as `TheObj` or `Disp` when it is none of the program's own surfaces.
class NamedSurface final : public rf::clsSurface
{
public:
    // The object is borrowed, not owned: it must outlive this wrapper. Nothing is cached either,
    // so each property read or write below is a fresh call by name on the object.
    explicit NamedSurface(QObject *o) : m_o(o) {}
    QString ClassName() const override { return QString::fromLatin1(m_o->metaObject()->className()); }
    void DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle) override
    {
        rf::Dispatch::call(m_o, QStringLiteral("DLine"), {x1, y1, x2, y2, lColor, sStyle});
    }
    void DCircle(float x1, float y1, float Radio, int32_t lColor, std::optional<double> aStart,
                 std::optional<double> aEnd, std::optional<double> aRel) override
    {
        // An angle or ratio that was not given goes out as an invalid QVariant, so the object can
        // tell it from a real 0.
        auto v = [](std::optional<double> d) { return d ? QVariant(*d) : QVariant(); };
        rf::Dispatch::call(m_o, QStringLiteral("DCircle"), {x1, y1, Radio, lColor, v(aStart), v(aEnd), v(aRel)});
    }
    int DrawStyle() const override { return Get("DrawStyle").toInt(); }
    void setDrawStyle(int v) override { Let("DrawStyle", v); }
    int32_t FillColor() const override { return Get("FillColor").toInt(); }
    void setFillColor(int32_t v) override { Let("FillColor", v); }
    int FillStyle() const override { return Get("FillStyle").toInt(); }
    void setFillStyle(int v) override { Let("FillStyle", v); }
    int DrawWidth() const override { return Get("DrawWidth").toInt(); }
    void setDrawWidth(int v) override { Let("DrawWidth", v); }
    // A paint device cannot be had by name. Throwing here stops a stage that asks for one, where a
    // null pointer would be handed on and used.
    QPaintDevice *hdc() const override { throw rf::SurfaceError("hdc"); }
    float CurrentX() const override { return Get("CurrentX").toFloat(); }
    void setCurrentX(float v) override { Let("CurrentX", v); }
    float CurrentY() const override { return Get("CurrentY").toFloat(); }
    void setCurrentY(float v) override { Let("CurrentY", v); }
    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override
    {
        // The points travel as a list of copies, so whatever the object does to them does not come
        // back into `lpPoints`, although that parameter is not const.
        QVariantList pts;
        for (int32_t p : lpPoints)
            pts.append(p);
        rf::Dispatch::call(m_o, QStringLiteral("DPolygon"), {pts, lCount, hColor});
    }
    float ScaleWidth() const override { return Get("ScaleWidth").toFloat(); }
    float ScaleHeight() const override { return Get("ScaleHeight").toFloat(); }

private:
    QVariant Get(const char *n) const { return rf::Dispatch::get(m_o, QString::fromLatin1(n)); }
    void Let(const char *n, const QVariant &v) { rf::Dispatch::set(m_o, QString::fromLatin1(n), v); }
    QObject *m_o;
};

// A surface argument resolved: the program's own surface, or one drawn on
// by name that lives as long as this.
struct SurfaceRef
{
    // Points either at `named` or at a surface owned elsewhere, which this struct does not delete.
    // The named surface is on the heap, so moving a SurfaceRef out of a function leaves this
    // pointer valid.
    rf::clsSurface *surface = nullptr;
    std::unique_ptr<NamedSurface> named;
    rf::clsSurface &operator*() const { return *surface; }
};

} // namespace

// ---- surfaces ------------------------------------------------------------

rf::clsSurface *Form1::cTemp()
{
    // The surface is made once and draws on `scratch` by address. Later calls return the same
    // surface, so what was drawn or set on it by one caller is still there for the next.
    ByNameState &s = State(*this);
    if (!s.cTemp)
        s.cTemp = std::make_unique<rf::clsTDraw>(&s.scratch);
    return s.cTemp.get();
}

QObject *Form1::cContObject()
{
    // The wrapper is looked up by name before one is made, so repeated calls hand out the same
    // object. GuardarBitmap relies on this when it compares pointers to recognise the page. The
    // wrapper gets a function instead of a surface pointer, so cCont() need not run just to create
    // it.
    auto *o = findChild<rf::SurfaceObject *>(QStringLiteral("cCont"), Qt::FindDirectChildrenOnly);
    return o ? o : new rf::SurfaceObject(this, QStringLiteral("cCont"), [this] { return cCont(); });
}

QObject *Form1::cTempObject()
{
    auto *o = findChild<rf::SurfaceObject *>(QStringLiteral("cTemp"), Qt::FindDirectChildrenOnly);
    return o ? o : new rf::SurfaceObject(this, QStringLiteral("cTemp"), [this] { return cTemp(); });
}

// Turns an argument into one of the program's own surfaces. No value or a null object means the
// page, a SurfaceObject gives the surface behind it, and anything else is a type mismatch. Objects
// that are to be drawn on by name are not accepted here; Resolve takes those out first.
rf::clsSurface *Form1::SurfaceArg(const QVariant &Disp)
{
    if (!Disp.isValid() || Disp.isNull())
        return cCont();
    if (!(Disp.metaType().flags() & QMetaType::PointerToQObject))
        throw Err(13, "Type mismatch", "Disp");
    QObject *o = Disp.value<QObject *>();
    if (!o)
        return cCont();
    if (auto *s = qobject_cast<rf::SurfaceObject *>(o)) {
        if (rf::clsSurface *surface = s->Surface())
            return surface;
        // The wrapper exists but has no surface behind it at the moment. That is reported as an
        // unset object, apart from the type mismatch below, which means the wrong sort of
        // argument.
        throw Err(91, "Object variable or With block variable not set", "Disp");
    }
    throw Err(13, "Type mismatch", "Disp");
}

namespace {

// Widens SurfaceArg for the renderer's members: an object that is not a SurfaceObject is wrapped
// and drawn on by name. All other values, the null and invalid ones included, go on to SurfaceArg,
// so the default to the page and the errors are decided in one place.
SurfaceRef Resolve(Form1 &form, const QVariant &Disp)
{
    SurfaceRef r;
    // An invalid variant has no type flags, so it gives a null pointer here and ends up as the
    // page.
    QObject *o = Disp.metaType().flags() & QMetaType::PointerToQObject ? Disp.value<QObject *>() : nullptr;
    if (o && !qobject_cast<rf::SurfaceObject *>(o)) {
        r.named = std::make_unique<NamedSurface>(o);
        r.surface = r.named.get();
        return r;
    }
    r.surface = form.SurfaceArg(Disp);
    return r;
}

// A box given by index or as the box control itself.
int BoxIndex(const rf::Document &doc, const QVariant &v, const char *member)
{
    // Whichever way the box was given, its index is checked against the document before it is
    // returned, so callers can use it directly. Numbers are converted to 16 bits first. `member`
    // is used for the errors alone.
    int index = -1;
    if (v.metaType().flags() & QMetaType::PointerToQObject) {
        auto *box = qobject_cast<qzmBox *>(v.value<QObject *>());
        // The cast also gives null for a null pointer, so an unset object is refused here just
        // like an object of another class.
        if (!box)
            throw Err(13, "Type mismatch", member);
        index = box->Index();
    } else {
        index = rf::Dispatch::convert(v, QMetaType::fromType<qint16>()).toInt();
    }
    if (!doc.IsValidIndex(index))
        throw Err(340, "Control array element doesn't exist", member);
    return index;
}

} // namespace

// ---- renderer ------------------------------------------------------------

bool Form1::HasWide(const QString &name) const
{
    return name.compare(QLatin1String("DrawGradient"), Qt::CaseInsensitive) == 0;
}

bool Form1::CallWide(const QString &name, const QVariantList &args, rf::CallKind kind, QVariant *result)
{
    // False means the name or kind of call is not handled here, and leaves `result` untouched.
    // Reading or setting DrawGradient as a property is turned down this way, while a call with the
    // wrong number of arguments is an error.
    if (!HasWide(name) || (kind != rf::CallKind::Any && kind != rf::CallKind::Method))
        return false;
    // DrawGradient(TheObj, ColorRed, ColorGreen, ColorBlue, ColorStop,
    // ColorBandSize, StartLine, StopLine, ModLine, AutoReDrawObj, MoreR,
    // MoreG, MoreB): thirteen arguments, more than a meta-object call takes.
    if (args.size() != 13)
        throw Err(450, "Wrong number of arguments or invalid property assignment", "DrawGradient");
    // The positions count from 0 in the list above: i16(1) is ColorRed, i32(6) is StartLine and
    // i32(7) is StopLine. Those two lines are converted to 32 bits, the other numbers to 16.
    auto i16 = [&](int i) {
        return qint16(rf::Dispatch::convert(args[i], QMetaType::fromType<qint16>()).toInt());
    };
    auto i32 = [&](int i) {
        return qint32(rf::Dispatch::convert(args[i], QMetaType::fromType<qint32>()).toInt());
    };
    // Kept in a variable so that a surface drawn on by name lives until the gradient is finished.
    const SurfaceRef theObj = Resolve(*this, args[0]);
    // Local copies: if the drawing changes them, the caller's `args` still hold the values that
    // were passed in.
    int16_t moreR = i16(10), moreG = i16(11), moreB = i16(12);
    rf::render::DrawGradient(*theObj, i16(1), i16(2), i16(3), i16(4), i16(5), i32(6), i32(7), i16(8),
                             i16(9), moreR, moreG, moreB);
    // The page is asked to repaint whichever surface was drawn on, because TheObj may be the page
    // and this code does not look. The members below do the same after drawing.
    m_ui.cont->update();
    *result = QVariant();
    return true;
}

void Form1::RedibujarFondo(int index, const QVariant &Disp)
{
    // The temporary that Resolve returns lasts to the end of this statement, which keeps a by-name
    // surface alive while the stage draws. Storing just the reference and using it in a later
    // statement would not.
    rf::render::RedibujarFondo(index, *Resolve(*this, Disp));
    m_ui.cont->update();
}

void Form1::Grilla()
{
    // Takes no surface argument: the grid goes on the page even when other stages are being sent
    // to a surface of the caller's.
    rf::render::Grilla(*m_doc, *cCont());
    m_ui.cont->update();
}

float Form1::GetBorderW() const
{
    return rf::render::GetBorderW(*m_doc);
}

double Form1::Pi2() const
{
    return rf::render::Pi2();
}

void Form1::RedibujarBorde(const QVariant &Disp)
{
    rf::render::RedibujarBorde(*m_doc, *Resolve(*this, Disp));
    m_ui.cont->update();
}

void Form1::RedibujarSombras(const QVariant &Disp)
{
    rf::render::RedibujarSombras(*m_doc, *Resolve(*this, Disp), RedrawHost());
    m_ui.cont->update();
}

void Form1::RedibujarLineas(const QVariant &Disp)
{
    rf::render::RedibujarLineas(*m_doc, *Resolve(*this, Disp), RedrawHost());
    m_ui.cont->update();
}

void Form1::RedibujarFlechas(const QVariant &Disp)
{
    rf::render::RedibujarFlechas(*m_doc, *Resolve(*this, Disp), RedrawHost());
    m_ui.cont->update();
}

void Form1::Flecha(const QVariant &Disp, double x1, double y1, double x2, double y2)
{
    rf::render::Flecha(*m_doc, *Resolve(*this, Disp), x1, y1, x2, y2);
    m_ui.cont->update();
}

void Form1::DropShadow(const QVariant &Control, const QVariant &Formu, const QVariant &Unused)
{
    Q_UNUSED(Unused);
    // The box is resolved before the surface, so a wrong `Control` raises its error before
    // anything is drawn. `Formu` is the surface to draw on and follows the same rules as `Disp`
    // elsewhere.
    const int index = BoxIndex(*m_doc, Control, "DropShadow");
    rf::render::DropShadow(*m_doc, index, *Resolve(*this, Formu));
    m_ui.cont->update();
}

void Form1::DrawRect(const QVariant &Disp, double l, double t, double w, double h, qint32 Color,
                     const QVariant &alpha)
{
    Q_UNUSED(alpha);  // the fill is opaque; the value is accepted and not used
    rf::render::DrawRect(*m_doc, *Resolve(*this, Disp), l, t, w, h, Color);
    m_ui.cont->update();
}

void Form1::ShCorreccion()
{
    rf::render::ShCorreccion(*m_doc);
}

bool Form1::IsTransEx(const QVariant &i) const
{
    return rf::render::IsTransEx(*m_doc, BoxIndex(*m_doc, i, "IsTransEx"));
}

void Form1::PintarFondoCuadro(const QVariant &i, const QVariant &Disp)
{
    const int index = BoxIndex(*m_doc, i, "PintarFondoCuadro");
    rf::render::PintarFondoCuadro(*m_doc, index, *Resolve(*this, Disp));
    m_ui.cont->update();
}

float Form1::GetRR(float sWidth, float sHeight) const
{
    return rf::render::GetRR(*m_doc, sWidth, sHeight);
}

bool Form1::Intersect_Line_Rect(qint32 Left, qint32 Top, qint32 Width, qint32 Height, qint32 x1, qint32 y1,
                                qint32 x2, qint32 y2, qint32 IX, qint32 IY) const
{
    // By name the crossing point cannot be handed back through IX and IY;
    // the result tells whether a side is crossed.
    return rf::render::Intersect_Line_Rect(Left, Top, Width, Height, x1, y1, x2, y2, IX, IY);
}

void Form1::DibujarForma(const QVariant &Disp, qint16 sForma, qint32 sColor, float sx, float sy, float sWidth,
                         float sHeight)
{
    rf::render::DibujarForma(*m_doc, *Resolve(*this, Disp), sForma, sColor, sx, sy, sWidth, sHeight);
    m_ui.cont->update();
}

void Form1::RedibujarImagenes(const QVariant &Disp, bool ForPrint)
{
    rf::clsSurface &surface = *Resolve(*this, Disp);
    // A printer surface waits for every picture, the page for its budget.
    const bool printer = surface.ClassName() == QLatin1String("clsPrint");
    // Not read afterwards, but it has to stay a named variable: it then lives until the method
    // returns, so what the batch holds outlasts the drawing below. As a discarded result it would
    // be gone before the first picture is drawn.
    const auto batch = rf::render::DecodeDocumentPictures(*m_doc, RedrawHost(), !printer);
    const rf::Notices failures = rf::render::RedibujarImagenes(*m_doc, surface, ForPrint, RedrawHost());
    m_ui.cont->update();
    // Pictures that failed do not raise an error to the caller. They are collected while the rest
    // is drawn and reported together once the page has been asked to repaint.
    rf::TellNotices(failures, this);
}

// ---- document ------------------------------------------------------------

QString Form1::DumpBox(const QVariant &id) const
{
    const rf::BoxData &b = m_doc->Box(BoxIndex(*m_doc, id, "DumpBox"));
    // The same fields are copied here and, in both directions, in UnDumpBox. A field added to the
    // dump has to be added in all three lists, or it is lost in one direction.
    rf::prop::BoxDump d;
    d.autoSize = b.AutoSize;
    d.width = b.Width;
    d.height = b.Height;
    d.left = b.Left;
    d.top = b.Top;
    d.backColor = b.BackColor;
    d.foreColor = b.ForeColor;
    d.caption = b.Caption;
    d.fontName = b.FontName;
    d.fontSize = b.FontSize;
    d.fontBold = b.FontBold;
    d.fontItalic = b.FontItalic;
    d.fontUnderline = b.FontUnderline;
    d.fontStrikethru = b.FontStrikethru;
    d.alignment = b.Alignment;
    d.tag = b.Tag;
    d.backStyle = b.BackStyle;
    d.margin = b.Margin;
    d.transparent = b.TRANSPARENT;
    return rf::prop::DumpText(d);
}

void Form1::UnDumpBox(const QVariant &id, const QString &DumpInfo, qint16 Opt)
{
    const int index = BoxIndex(*m_doc, id, "UnDumpBox");
    // A copy, not a reference. It fills `d` with the box's present values, because every field is
    // written back below whether or not the text mentions it: a key that is missing from DumpInfo
    // thus leaves its property as it was.
    const rf::BoxData before = m_doc->Box(index);
    rf::prop::BoxDump d;
    d.autoSize = before.AutoSize;
    d.width = before.Width;
    d.height = before.Height;
    d.left = before.Left;
    d.top = before.Top;
    d.backColor = before.BackColor;
    d.foreColor = before.ForeColor;
    d.caption = before.Caption;
    d.fontName = before.FontName;
    d.fontSize = before.FontSize;
    d.fontBold = before.FontBold;
    d.fontItalic = before.FontItalic;
    d.fontUnderline = before.FontUnderline;
    d.fontStrikethru = before.FontStrikethru;
    d.alignment = before.Alignment;
    d.tag = before.Tag;
    d.backStyle = before.BackStyle;
    d.margin = before.Margin;
    d.transparent = before.TRANSPARENT;
    QString error;
    // A failure is only noted here. The throw waits until the fields are written back and the
    // change is announced.
    const bool ok = rf::prop::ApplyDumpText(DumpInfo, d, Opt, &error);
    // The keys read before a fault stay applied, as the dump reader leaves
    // them in `d`.
    rf::BoxData &b = m_doc->MutableBox(index);
    b.AutoSize = d.autoSize;
    b.Width = d.width;
    b.Height = d.height;
    b.Left = d.left;
    b.Top = d.top;
    b.BackColor = d.backColor;
    b.ForeColor = d.foreColor;
    b.Caption = d.caption;
    b.FontName = d.fontName;
    // The one field that goes through an explicit conversion on its way back into the box; DumpBox
    // copies it straight across.
    b.FontSize = rf::CInt(d.fontSize);
    b.FontBold = d.fontBold;
    b.FontItalic = d.fontItalic;
    b.FontUnderline = d.fontUnderline;
    b.FontStrikethru = d.fontStrikethru;
    b.Alignment = d.alignment;
    b.Tag = d.tag;
    b.BackStyle = d.backStyle;
    b.Margin = d.margin;
    b.TRANSPARENT = d.transparent;
    // Placed after the last field, so listeners find the whole box updated, and before the throw,
    // so they also hear of a dump that was applied in part.
    m_doc->NotifyBoxReplaced(index);
    if (!ok)
        throw rf::DispatchError(13, error.isEmpty() ? QStringLiteral("Type mismatch") : error,
                                QStringLiteral("UnDumpBox"));
}

void Form1::CargarRBF(const QString &Ruta, int OptNum)
{
    // Only a document of the binary kind is read here (CargarEsquema tells
    // the two kinds apart); a damaged one is read as far as it can be.
    if (!rf::FirstLine(rf::ReadFile(Ruta)).contains(rf::kDiagramMagic)) {
        // The user gets a message, but the caller gets no error: a plug-in cannot tell from this
        // call that nothing was loaded.
        rf::AvisarCarga(rf::LoadResult::NotADiagram, Ruta, this);
        return;
    }
    rf::CargarEsquemaSinNombre(*m_doc, Ruta, OptNum, LoadHost());
}

void Form1::NuevoReciente(const QString &Ruta, const QString &RutaMiniatura)
{
    // The entry is recorded first, so that the refresh that follows can pick it up.
    rf::NuevoReciente(Ruta, RutaMiniatura);
    ActualizarRecientes();
}

QByteArray Form1::CopyProp(const QVariant &Index, bool Selection) const
{
    return rf::CopyProp(*m_doc, BoxIndex(*m_doc, Index, "CopyProp"), Selection);
}

void Form1::ApplyBoxProp(const QVariant &Index, const QVariant &ppb, bool Selection, bool Ppicture)
{
    const int index = BoxIndex(*m_doc, Index, "ApplyBoxProp");
    QString error;
    // The reader's own message is passed on when it gives one; otherwise the error carries the
    // general text. The number is 13 in both cases.
    if (!rf::ApplyBoxProp(*m_doc, index, ppb, Selection, Ppicture, &error))
        throw rf::DispatchError(13, error.isEmpty() ? QStringLiteral("Type mismatch") : error,
                                QStringLiteral("ApplyBoxProp"));
}

bool Form1::FontExists(const QString &sFontName) const
{
    return rf::FontExists(sFontName);
}

QString Form1::ObtenerNombreFicheroHash(const QString &Ruta) const
{
    return rf::ObtenerNombreFicheroHash(Ruta);
}

bool Form1::GuardarBitmap(const QString &FileName, const QVariant &Disp, int PrintOr, bool ForPrint)
{
    // A plug-in that leaves the surface empty may pass it as an empty text.
    const bool emptyText = Disp.metaType() == QMetaType::fromType<QString>() && Disp.toString().isEmpty();
    // No surface, or the page's own, is the page: the flattening takes it
    // itself, and when it draws the page anew it does not first finish what
    // is left to draw there (cCont would).
    const bool noSurface = !Disp.isValid() || Disp.isNull();
    const QObject *surface =
        Disp.metaType().flags() & QMetaType::PointerToQObject ? Disp.value<QObject *>() : nullptr;
    // Comparing pointers is enough because cContObject returns the same wrapper on each call. The
    // wrapper is made here if nobody has asked for it yet.
    const bool pageSurface = surface && surface == cContObject();
    // A null surface stands for the page in the overload called here. Other values go through
    // SurfaceArg and not Resolve, so an object that could merely be drawn on by name is a type
    // mismatch here, unlike in the drawing members.
    return GuardarBitmap(FileName, emptyText || noSurface || pageSurface ? nullptr : SurfaceArg(Disp), PrintOr,
                         ForPrint);
}

bool Form1::CabeTexto(QObject *obj)
{
    // Takes the box control alone, not an index as BoxIndex would; null or another class is a type
    // mismatch. The answer comes from the overload that works by index.
    auto *box = qobject_cast<qzmBox *>(obj);
    if (!box)
        throw Err(13, "Type mismatch", "CabeTexto");
    return CabeTexto(box->Index());
}

// ---- web-page helpers ----------------------------------------------------

QString Form1::ZPad(const QVariant &num, int Digits) const
{
    // The number is padded as text: 7 with 3 digits becomes "007", and a text of exactly `Digits`
    // characters comes back unchanged. A longer one is refused instead of cut, which also keeps
    // the count of zeros below from going negative.
    const QString text = rf::Dispatch::convert(num, QMetaType::fromType<QString>()).toString();
    if (text.size() > Digits)
        throw Err(5, "Invalid procedure call or argument", "ZPad");
    return QString(Digits - text.size(), QLatin1Char('0')) + text;
}

QString Form1::HexColor(qint32 LngColor) const
{
    return rf::HexColor(LngColor);
}

int Form1::HTMLFontSize(double WinSize) const
{
    return rf::HTMLFontSize(WinSize);
}

void Form1::DibujarIconosXP()
{
    rf::menus::DibujarIconosXP(*this);
}

void Form1::DibujarIconosMenus()
{
    rf::menus::DibujarIconosMenus(*this);
}

QImage Form1::GetIcnPicture(qint16 hIndex)
{
    return rf::menus::GetIcnPicture(*this, hIndex);
}

// ---- document settings that may be empty ----------------------------------

namespace {

// An empty value empties the setting; anything else must be a number.
void SetNumeroVariable(rf::NumeroVariable &field, const QVariant &v, const char *name)
{
    // Tested before the conversion, so that an empty value clears the setting and does not end as
    // a type mismatch. A 0 is a number like any other: it is stored and does not clear.
    if (rf::VarIsEmpty(v)) {
        field.Clear();
        return;
    }
    const auto d = rf::VarToDouble(v);
    // Raised before the assignment, so a value that is not a number leaves the setting as it was.
    if (!d)
        throw rf::DispatchError(13, QStringLiteral("Type mismatch"), QString::fromLatin1(name));
    field = *d;
}

} // namespace

void Form1::set_TipoLinea(const QVariant &v)
{
    // The text is just the name shown in the error. No redraw is asked for here, nor in
    // set_FondoTipo.
    SetNumeroVariable(m_doc->TipoLinea, v, "TipoLinea");
}

void Form1::set_FondoTipo(const QVariant &v)
{
    SetNumeroVariable(m_doc->FondoTipo, v, "FondoTipo");
}

#include "form_byname.moc"

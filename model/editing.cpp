#include "model/editing.h"

#include "model/color_steps.h"

#include "model/box_bounds.h"
#include "model/document_convert.h"
#include "model/page_room.h"
#include "platform/hourglass.h"
#include "platform/message_service.h"
#include "platform/rounding.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <optional>

namespace rf {

EditingHost::~EditingHost() = default;

void EditingHost::ZOrder(int, int) {}

void EditingHost::CargarEsquema(const QString &, int) {}

bool EditingHost::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool EditingHost::StartProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void EditingHost::HourGlass(bool on)
{
    ::HourGlass(on);
}

void MensajeIdioma(EditingHost &host, const QString &key, int style, const QString &titleKey)
{
    host.Avisar(Notice{host.LeerMensaje(key), style, host.LeerMensaje(titleKey)});
}

namespace {

bool Selected(const Document &doc, int i)
{
    return doc.Box(i).BorderStyle == 1;
}

// A box index given as a number or its text; nullopt when it is neither.
std::optional<int> IndexOf(const QVariant &v)
{
    if (VarIsEmpty(v)) return std::nullopt;
    const auto n = VarToInt16(v);
    if (!n) return std::nullopt;
    return int(*n);
}

}  // namespace

// ------------------------------------------------------------- creating

int NuevoCuadro(Document &doc, EditingHost &host, const QVariant &Opt)
{
    const BoxData current = doc.Box(doc.cuadrosel());
    const int n = doc.AddBoxFromBox0();
    BoxData &b = doc.MutableBox(n);
    b.Left = current.Left + 120;
    b.Top = current.Top + 120;
    // Beside a box at the largest page's edge, the new box stops there too.
    KeepBoxSideWithinLargestPage(doc, n, true, true, b.Left, b.Width, current.Top, current.Height);
    KeepBoxSideWithinLargestPage(doc, n, false, true, b.Top, b.Height, b.Left, b.Width);
    b.Visible = true;
    b.BackColor = current.BackColor;
    b.FontName = current.FontName;
    b.ForeColor = current.ForeColor;
    b.FontBold = current.FontBold;
    b.FontItalic = current.FontItalic;
    b.FontUnderline = current.FontUnderline;
    b.Alignment = current.Alignment;
    b.Tag = current.Tag;
    doc.NotifyBoxReplaced(n);

    const auto opt = VarToDouble(Opt);
    if (!(opt && *opt == kNewBoxNoRedraw)) host.RedibujarTodo(kRedrawOrdinary);
    return n;
}

// ------------------------------------------------------------- links

bool Ligar(Document &doc, const QVariant &C1, const QVariant &C2)
{
    const auto a = IndexOf(C1);
    const auto b = IndexOf(C2);
    if (!a || !b) return false;
    return doc.Ligar(*a, *b);
}

int LigarMulti(Document &doc, const QList<int> &BandedBoxes, const QVariant &BoxIndex, bool FirstPos)
{
    const auto box = IndexOf(BoxIndex);
    if (!box || !doc.IsValidIndex(*box)) return 0;
    int added = 0;
    for (int e : BandedBoxes) {
        // The band may be older than the last deletion.
        if (!doc.IsValidIndex(e)) continue;
        if (FirstPos ? doc.Ligar(*box, e) : doc.Ligar(e, *box)) ++added;
    }
    return added;
}

void DesligarCuadro(Document &doc, const QVariant &Num)
{
    const auto n = VarToDouble(Num);
    if (!n || VarIsEmpty(Num)) return;
    // Link indices are whole numbers: a fractional value matches none.
    if (*n != std::floor(*n) || std::fabs(*n) > 32767) return;
    doc.DesligarCuadro(int(*n));
}

void ActualizarTablaL(Document &doc, int id)
{
    doc.ActualizarTablaL(id);
}

// ------------------------------------------------------------- deleting

BorrarResult BorrarCuadro(Document &doc, EditingHost &host, const QVariant &id, bool ReDib)
{
    const auto index = IndexOf(id);
    if (!index) return BorrarResult::NoSuchBox;
    switch (doc.RemoveBox(*index)) {
    case RemoveResult::NoSuchBox:
        return BorrarResult::NoSuchBox;
    case RemoveResult::OnlyBoxLeft:
        MensajeIdioma(host, QString::fromLatin1(kMsgLastBox), MsgExclamation,
                      QString::fromLatin1(kMsgTitleError));
        // The box's links are gone: the page must stop showing them.
        if (ReDib) host.RedibujarTodo(kRedrawOrdinary);
        return BorrarResult::LastBoxKept;
    case RemoveResult::Removed:
        break;
    }
    if (ReDib) host.RedibujarTodo(kRedrawOrdinary);
    return BorrarResult::Deleted;
}

int BorrarSeleccion(Document &doc, EditingHost &host)
{
    host.HourGlass(true);
    doc.LetUpdateCuadros(false);
    // One pass with an old-to-new index map; the last box stays (its
    // selection cleared) when every box was selected.
    bool lastBox = false;
    const int deleted = doc.RemoveSelection(&lastBox);
    doc.LetUpdateCuadros(true);
    host.HourGlass(false);
    if (lastBox)
        MensajeIdioma(host, QString::fromLatin1(kMsgLastBox), MsgExclamation,
                      QString::fromLatin1(kMsgTitleError));
    host.RedibujarTodo(kRedrawOrdinary);
    return deleted;
}

// ------------------------------------------------------------- front

int SendTop(Document &doc, EditingHost &host)
{
    const int k = doc.SelFirst();
    if (k < 0) return -1;
    const int last = doc.UBound();

    doc.LetUpdateCuadros(false);
    // The box goes to the end whole; the boxes after it move down one index
    // with everything they hold.
    const BoxData moved = doc.Box(k);
    for (int i = k; i < last; ++i) doc.MutableBox(i) = doc.Box(i + 1);
    doc.MutableBox(last) = moved;
    for (int i = k; i <= last; ++i) doc.NotifyBoxReplaced(i);

    // Every link follows its boxes; the list keeps its order.
    auto renumber = [&](int v) { return v == k ? last : (v > k ? v - 1 : v); };
    QStringList items;
    items.reserve(doc.ListCount());
    for (const QString &item : doc.lista()) {
        int p = 0, c = 0;
        if (!Document::ParseLink(item, &p, &c)) continue;
        items.append(QString::number(renumber(p)) + QLatin1Char(',') + QString::number(renumber(c)));
    }
    doc.SetLista(items);

    host.ZOrder(last, 0);
    doc.LetUpdateCuadros(true);
    host.RedibujarTodo(kRedrawOrdinary);
    return last;
}

// ------------------------------------------------------------- shape

void CambiarFormaCuadros(Document &doc, EditingHost &host, int sForma)
{
    const qint16 shape = CInt(sForma);
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        doc.MutableBox(i).Shape = shape;
        doc.NotifyBoxChanged(i, BoxProp::Shape);
    }
    host.RedibujarTodo(kRedrawOrdinary);
}

void LetUpdateCuadros(Document &doc, bool bValor)
{
    doc.LetUpdateCuadros(bValor);
}

// ------------------------------------------------------------- properties

namespace {

// Conversion of `valor` for one property code; `ok` false when it does not
// convert.
struct Converted {
    bool ok = true;
    QVariant value;
};

template <typename T>
Converted From(const std::optional<T> &v)
{
    if (!v) return {false, {}};
    return {true, QVariant::fromValue(*v)};
}

Converted Convert(qint32 code, const QVariant &valor)
{
    switch (code) {
    case 0:
    case 8:
    case 14:
    case 15: return From(VarToInt16(valor));
    case 1:
    case 2: return From(VarToInt32(valor));
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 20: return From(VarToBool(valor));
    case 7:
    case 12:
    case 13: return From(VarToText(valor));
    case 10:
    case 11:
    case 21: return From(VarToFloat(valor));
    case 16: return From(VarToDouble(valor));
    case 17: return {true, GetNumDec(valor)};
    default: return {true, {}};
    }
}

bool ValidScale(double f)
{
    return std::isfinite(f) && f > 0;
}

}  // namespace


ResultadoPropiedad AplicarPropiedad(Document &doc, EditingHost &host, qint32 Propiedad, const QVariant &valor)
{
    int first = -1;
    for (int i = 0; i < doc.Count() && first < 0; ++i)
        if (Selected(doc, i)) first = i;
    if (first < 0) {
        // Nothing selected: nothing is converted, the page is only redrawn.
        host.RedibujarTodo(kRedrawOrdinary);
        return ResultadoPropiedad::Aplicada;
    }
    // The value is the same for every box: converted once, at the first
    // selected box, so that a bad value stops the walk before any change.
    const Converted cv = Convert(Propiedad, valor);
    if (!cv.ok) return ResultadoPropiedad::ValorNoConvertible;
    const QVariant &v = cv.value;

    double oldLeft = 0, oldTop = 0;
    if (Propiedad == 17) {
        if (!ValidScale(v.toDouble())) {
            MensajeIdioma(host, QString::fromLatin1(kMsgBadScale), MsgExclamation,
                          QString::fromLatin1(kMsgTitleError));
            return ResultadoPropiedad::FactorRechazado;
        }
        oldLeft = Minimo(doc, kMinimoLeft).toDouble();
        oldTop = Minimo(doc, kMinimoTop).toDouble();
    }

    auto set = [&](int i, BoxProp p) { doc.SetBoxValue(i, p, v); };
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        switch (Propiedad) {
        case 0: set(i, BoxProp::Alignment); break;
        case 1: set(i, BoxProp::BackColor); break;
        case 2: set(i, BoxProp::ForeColor); break;
        case 3: set(i, BoxProp::FontBold); break;
        case 4: set(i, BoxProp::FontItalic); break;
        case 5: set(i, BoxProp::FontUnderline); break;
        case 6: set(i, BoxProp::FontStrikethru); break;
        case 7: set(i, BoxProp::Caption); break;
        case 8: set(i, BoxProp::BackStyle); break;
        case 9: set(i, BoxProp::AutoSize); break;
        case 10: set(i, BoxProp::Height); break;
        case 11: set(i, BoxProp::Width); break;
        case 12: set(i, BoxProp::Tag); break;
        case 13:
            set(i, BoxProp::FontName);
            doc.UpdateCtl(i);
            break;
        case 14: set(i, BoxProp::FontSize); break;
        case 15: host.ZOrder(i, v.toInt()); break;
        case 16: {
            const double step = v.toDouble();
            const qint32 back = doc.Box(i).BackColor;
            const qint32 c = step > 0 ? MasClaro(back, step) : MasOscuro(back, std::fabs(step));
            doc.SetBoxValue(i, BoxProp::BackColor, c);
            break;
        }
        case 17: {
            const double f = v.toDouble();
            BoxData &b = doc.MutableBox(i);
            b.Width = float(b.Width * f);
            b.Height = float(b.Height * f);
            b.Left = float(b.Left * f);
            b.Top = float(b.Top * f);
            doc.NotifyBoxReplaced(i);
            break;
        }
        case 20: set(i, BoxProp::TRANSPARENT); break;
        case 21: set(i, BoxProp::Margin); break;
        case 22: doc.SetBoxValue(i, BoxProp::AutoSize, !doc.Box(i).AutoSize); break;
        default: break;  // 18, 19 and unknown codes change nothing
        }
    }

    if (Propiedad == 17) {
        // Keep the diagram's top left corner where it was.
        const double dx = Minimo(doc, kMinimoLeft).toDouble() - oldLeft;
        const double dy = Minimo(doc, kMinimoTop).toDouble() - oldTop;
        for (int i = 0; i < doc.Count(); ++i) {
            if (!Selected(doc, i)) continue;
            BoxData &b = doc.MutableBox(i);
            b.Left = float(b.Left - dx);
            b.Top = float(b.Top - dy);
            doc.NotifyBoxReplaced(i);
        }
    }

    host.RedibujarTodo(kRedrawOrdinary);
    return ResultadoPropiedad::Aplicada;
}

double GetNumDec(const QVariant &sValue)
{
    const auto text = VarToText(sValue);
    if (!text) return 0;
    QString s = text->trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    // Sign, digits with at most one point, then an exponent only when it has
    // digits; reading stops at the first character that does not fit.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const double d = m.captured(0).toDouble(&ok);
    return ok ? d : 0;
}

// ------------------------------------------------------------- records

void CopyRecordFields(const BoxData &src, BoxData &dst, bool selection)
{
    const BoxData keep = dst;
    dst = src;
    dst.LineColor = keep.LineColor;
    dst.Shadow = keep.Shadow;
    dst.ShadowPosition = keep.ShadowPosition;
    dst.Remarked = keep.Remarked;
    dst.tag = keep.tag;
    dst.LetUpdate = keep.LetUpdate;
    if (!selection) dst.BorderStyle = keep.BorderStyle;
    if (!src.UsePicture) {
        // A record of a box without a picture carries none: the receiving
        // box keeps its bytes and name.
        dst.PicArray = keep.PicArray;
        dst.PictureName = keep.PictureName;
    }
}

}  // namespace rf

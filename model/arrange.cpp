/*
 * Arranges, resizes, spreads and mirrors the boxes whose BorderStyle is 1. These commands first
 * walk the boxes in index order to gather a sum, an extreme or a count, then walk them again to
 * write the result through MutableBox, and they follow a write with a Notify call so that the
 * document learns of it. They finish by asking the host for a redraw. ScaleData differs: it
 * touches selected and unselected boxes alike and asks for no redraw. NaN is a plain test on a
 * value and uses no document.
 */
#include "model/arrange.h"

#include "model/document_convert.h"
#include "model/propstring.h"
#include "platform/message_service.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Selection is kept in the box record itself: BorderStyle 1 marks a selected box, and any other
// value counts as unselected.
bool Selected(const Document &doc, int i)
{
    return doc.Box(i).BorderStyle == 1;
}

}  // namespace

bool Alinear(Document &doc, EditingHost &host, bool WoH, bool ByCenter)
{
    double sum = 0;
    int count = 0;
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        const BoxData &b = doc.Box(i);
        if (WoH)
            sum += ByCenter ? double(b.Left) + double(b.Width) / 2 : double(b.Left);
        else
            sum += ByCenter ? double(b.Top) + double(b.Height) / 2 : double(b.Top);
        ++count;
    }
    // Also keeps the division below from a zero count.
    if (count == 0) return false;
    const double a = sum / count;
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        BoxData &b = doc.MutableBox(i);
        if (WoH) {
            // The shared value is a centre line when ByCenter is set, so half of the box's own
            // width comes off again. Lefts 100 and 300 with widths 200 and 400 have centres 200
            // and 500, average 350, and end up at Lefts 250 and 150.
            b.Left = float(ByCenter ? a - double(b.Width) / 2 : a);
            doc.NotifyBoxChanged(i, BoxProp::Left);
        } else {
            b.Top = float(ByCenter ? a - double(b.Height) / 2 : a);
            doc.NotifyBoxChanged(i, BoxProp::Top);
        }
    }
    host.RedibujarTodo(kRedrawOrdinary);
    return true;
}

bool Igualar(Document &doc, EditingHost &host, bool WoH)
{
    double sum = 0;
    int count = 0;
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        sum += WoH ? doc.Box(i).Width : doc.Box(i).Height;
        ++count;
    }
    if (count == 0) return false;
    const float a = float(sum / count);
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        BoxData &b = doc.MutableBox(i);
        (WoH ? b.Width : b.Height) = a;
        doc.NotifyBoxChanged(i, WoH ? BoxProp::Width : BoxProp::Height);
    }
    host.RedibujarTodo(kRedrawOrdinary);
    return true;
}

void Repartir(Document &doc, EditingHost &host, bool WoH, const QVariant &)
{
    double lo = 0, hi = 0;
    int n = 0;
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        const double p = WoH ? doc.Box(i).Left : doc.Box(i).Top;
        lo = n == 0 ? p : std::min(lo, p);
        hi = n == 0 ? p : std::max(hi, p);
        ++n;
    }
    if (n > 0) {
        const double range = hi - lo;
        int r = 0;
        for (int i = 0; i < doc.Count(); ++i) {
            if (!Selected(doc, i)) continue;
            ++r;
            // r counts from 1 in index order, not in page order: positions 0, 300 and 900 give lo
            // 0, range 900 and n 3, so the boxes go to 300, 600 and 900.
            const float p = float(lo + r * range / n);
            BoxData &b = doc.MutableBox(i);
            (WoH ? b.Left : b.Top) = p;
            doc.NotifyBoxChanged(i, WoH ? BoxProp::Left : BoxProp::Top);
        }
    }
    host.RedibujarTodo(kRedrawOrdinary);
}

QList<int> Simetria(Document &doc, EditingHost &host, bool IoD)
{
    // The mirror axis: the selection's smallest Left (searched down from the
    // page width) or its largest right edge (searched up from 0).
    double axis = IoD ? double(doc.ContWidth()) : 0.0;
    for (int i = 0; i < doc.Count(); ++i) {
        if (!Selected(doc, i)) continue;
        const BoxData &b = doc.Box(i);
        if (IoD)
            axis = std::min(axis, double(b.Left));
        else
            axis = std::max(axis, double(b.Left) + double(b.Width));
    }

    QList<int> copies;
    const int last = doc.UBound();  // copies made here are not visited
    for (int i = 0; i <= last; ++i) {
        if (!Selected(doc, i)) continue;
        // Taken by value, so the source fields stay usable after NuevoCuadro has added a box to
        // the document.
        const BoxData src = doc.Box(i);
        const int n = NuevoCuadro(doc, host, kNewBoxNoRedraw);
        copies.append(n);
        BoxData &c = doc.MutableBox(n);
        CopyRecordFields(src, c, false);
        // Mirroring turns the far edge into the near one, and 240 moves the copy further out. With
        // axis 3000 and width 400, a Left of 3500 gives 1860 on the left side, and a Left of 2000
        // gives 3840 on the right side.
        const double left = IoD ? 2 * axis - src.Left - src.Width - 240
                                : 2 * axis - (double(src.Left) + src.Width) + 240;
        c.Left = float(left);
        doc.NotifyBoxReplaced(n);
    }

    host.RedibujarTodo(kRedrawOrdinary);
    // The old selection has to be cleared before the loop marks the copies, or their marks would
    // be cleared with it.
    doc.QuitarSele();
    for (int n : copies) {
        doc.MutableBox(n).BorderStyle = 1;
        doc.NotifyBoxChanged(n, BoxProp::BorderStyle);
    }
    return copies;
}

bool ScaleData(Document &doc, EditingHost &host, double iFactor)
{
    const double f = iFactor;
    // Tested before the first write, so a refused factor changes nothing. The finite test catches
    // infinity and not-a-number, the second one zero and negatives.
    if (!std::isfinite(f) || !(f > 0)) {
        MensajeIdioma(host, QString::fromLatin1(kMsgBadScale), MsgExclamation,
                      QString::fromLatin1(kMsgTitleError));
        return false;
    }
    doc.SetContSize(float(doc.ContWidth() * f), float(doc.ContHeight() * f));
    doc.GrosorLinea *= f;
    doc.Ancho2Linea *= f;
    doc.radiofacil *= f;
    doc.GridX *= f;
    doc.GridY *= f;
    doc.grosorborde *= f;
    doc.AlturaFlechas *= f;
    for (int i = 0; i < doc.Count(); ++i) {
        BoxData &b = doc.MutableBox(i);
        // Font sizes are rounded through CInt while the geometry keeps its fraction, so scaling
        // down and up again need not restore them.
        b.FontSize = CInt(b.FontSize * f);
        b.Width = float(b.Width * f);
        b.Height = float(b.Height * f);
        b.Top = float(b.Top * f);
        b.Left = float(b.Left * f);
        doc.NotifyBoxReplaced(i);
    }
    return true;
}

bool NaN(const QVariant &Num)
{
    if (VarIsNumber(Num)) return false;
    // A value with no text form counts as not a number.
    const auto text = VarToText(Num);
    if (!text) return true;
    return !prop::TextToNumber(*text).has_value();
}

}  // namespace rf

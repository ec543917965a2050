/*
 * Lays out a bar of picture buttons from tables of twip positions and turns their clicks into
 * commands on the host. A click carries its button number from the connected lambda through
 * alb_Click to RunCommand, which picks the host call; the scale text is read at that moment.
 * Hovering a button puts the shared frame behind it, and a move over the bare bar parks the frame
 * again. The bar starts narrow; mas_Click widens it once and has the dock strip, if there is one,
 * follow.
 */
#include "app/align_bar.h"

#include "app/bar_host.h"
#include "app/dock_strip.h"
#include "app/icon_strip.h"
#include "chrome/translate.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace {

using IS = rf::IconStrip::Extra;

// One button of the bar. `index` is both its slot in m_alb and the number RunCommand switches on,
// so the rows need distinct indexes from 0 to 15.
struct AlbRow
{
    int index;
    int left;  // twips
    int icon;
    const char *tip;
};

// Left to right; the index order is not the order on screen.
constexpr AlbRow kAlb[] = {
    {0, 60, IS::kAlignTop, "Alinear verticalmente"},
    {1, 420, IS::kAlignLeftEdge, "Alinear horizontalmente"},
    {3, 900, IS::kEqualHeight, "Igualar altura"},
    {2, 1260, IS::kEqualWidth, "Igualar anchura"},
    {4, 1740, IS::kToFront, "Mostrar el/los cuadros seleccionado/s en primer plano"},
    {5, 2100, IS::kToBack, "Mostrar el/los cuadros seleccionado/s en último plano"},
    {6, 2580, IS::kBrighter, "Aumentar el brillo de los cuadros seleccionados"},
    {7, 2940, IS::kDarker, "Disminuir el brillo de los cuadros seleccionados"},
    {8, 3900, IS::kScale, "Escalar el esquema al factor indicado a la izquierda"},
    {9, 4380, 48, "Seleccionar todos los cuadros"},
    {12, 4860, IS::kCentreV, "Alinear los cuadros verticalmente por el eje central"},
    {13, 5220, IS::kCentreH, "Alinear los cuadros horizontalmente por el eje central"},
    {10, 5700, IS::kSpreadV, "Repartir los cuadros verticalmente"},
    {11, 6060, IS::kSpreadH, "Repartir los cuadros horizontalmente"},
    {14, 6540, IS::kMirrorL, "Simetría (haga clic en la derecha o izquierda del botón para hacer la simetría a un lado u al otro)"},
    {15, 6900, IS::kMirrorR, "Simetría (haga clic en la derecha o izquierda del botón para hacer la simetría a un lado u al otro)"},
};
constexpr int kSepLeft[8] = {780, 1620, 2460, 3300, 4260, 4740, 5580, 6420};

// Runs the command of button i on the host, with its arguments (a number
// that is no button runs nothing).
void RunCommand(BarHost &h, int i, const QString &factor)
{
    // The case numbers are the indexes in kAlb, so the two must change together. Button 8 passes
    // the factor as typed; converting it is the host's part.
    switch (i) {
    case 0: h.Alinear(true, false); break;
    case 1: h.Alinear(false, false); break;
    case 2: h.Igualar(true); break;
    case 3: h.Igualar(false); break;
    case 4: h.SendTop(); break;
    case 5: h.AplicarPropiedad(15, 1); break;
    case 6: h.AplicarPropiedad(16, 20); break;
    case 7: h.AplicarPropiedad(16, -20); break;
    case 8: h.AplicarPropiedad(17, factor); break;
    case 9: h.SeleccionarTodo(); break;
    case 10: h.Repartir(false, false); break;
    case 11: h.Repartir(true, false); break;
    case 12: h.Alinear(true, true); break;
    case 13: h.Alinear(false, true); break;
    case 14: h.Simetria(true); break;
    case 15: h.Simetria(false); break;
    default: break;
    }
}

int Px(int twips)
{
    // Integer division: 420 twips give pixel 28, and a remainder would be dropped.
    return twips / 15;
}

} // namespace

AlignBar::AlignBar(BarHost &host, DockStrip *dock)
    : BarWindow(host, QStringLiteral("al"), QStringLiteral("Alineación, orden y ajuste"), kNarrowWidth, kHeight),
      m_dock(dock)
{
    for (const AlbRow &r : kAlb) {
        auto *b = new PicButton(QStringLiteral("alb(%1)").arg(r.index), r.icon, Px(r.left), Px(75), this);
        // The tips hold accented letters and are decoded as UTF-8, so the source has to stay in
        // that encoding.
        b->setToolTip(QString::fromUtf8(r.tip));
        m_alb[r.index] = b;
        const int i = r.index;
        connect(b, &PicButton::Clicked, this, [this, i] { alb_Click(i); });
        connect(b, &PicButton::Hovered, this, [this, b] { Frame(b); });
    }
    for (int i = 0; i < 8; ++i) {
        // A picture that takes the mouse, so the frame stays where it is.
        auto *s = new PicButton(QStringLiteral("sep(%1)").arg(i), rf::IconStrip::kSeparator, Px(kSepLeft[i]),
                                Px(75), this);
        // Just the two left columns of the cell are shown, and the label is cut to the same 2 by
        // 16 pixels.
        s->setPixmap(QPixmap::fromImage(rf::IconStrip::Cell(rf::IconStrip::kSeparator).copy(0, 0, 2, 16)));
        s->resize(2, 16);
        m_sep[i] = s;
    }
    // In the narrow bar `mas` covers pixels 154 to 163 and this separator would start at 164;
    // mas_Click swaps one for the other.
    m_sep[2]->hide();
    m_mas = new PicButton(QStringLiteral("mas"), rf::IconStrip::kMore, Px(2310), Px(75), this);
    m_mas->resize(10, 16);
    m_mas->setToolTip(QStringLiteral("Mostrar todas las opciones disponibles"));
    connect(m_mas, &PicButton::Clicked, this, &AlignBar::mas_Click);
    m_factor = new QLineEdit(QStringLiteral("1"), this);
    m_factor->setObjectName(QStringLiteral("factor"));
    m_factor->setGeometry(Px(3420), Px(75) - 2, 25, 19);
    m_factor->setToolTip(QStringLiteral("Factor de escala"));
    Park(-500);

    // Load: translate, then the dialog look.
    modIdioma::TraducirFormulario(this, QStringLiteral("al"));
    ApplyLook();
    Magnetizar();
}

void AlignBar::alb_Click(int Index)
{
    // An index past the sixteen buttons runs nothing.
    RunCommand(host(), Index, m_factor->text());
}

void AlignBar::mas_Click()
{
    // Widening happens once: a further call must not ask the dock strip for the band change again.
    if (m_widened)
        return;
    m_widened = true;
    m_mas->hide();
    m_sep[2]->show();
    resize(kWideWidth, height());
    if (m_dock)
        m_dock->BandSizeChange(QStringLiteral("al"), kWideWidth, height(), kWideWidth, height());
}

void AlignBar::mouseMoveEvent(QMouseEvent *event)
{
    // At -1000 nothing of the 24-pixel frame can show. Its height is kept, and the next Frame call
    // sets both coordinates anew.
    Park(-1000);
    event->accept();
}

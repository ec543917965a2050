/*
 * Builds a small bar of four picture buttons and a separator, and turns each click into one
 * property change on the host. The buttons differ only by their index, which the constructor binds
 * to the click and pbutton_Click decodes into a property number and a value.
 */
#include "app/properties_bar.h"

#include "app/bar_host.h"
#include "app/icon_strip.h"
#include "chrome/translate.h"
#include "model/document.h"

PropertiesBar::PropertiesBar(BarHost &host)
    : BarWindow(host, QStringLiteral("ptb"), QStringLiteral("Propiedades"), kWidth, kHeight)
{
    using IS = rf::IconStrip::Extra;
    const struct
    {
        int x, icon;
        const char *tip;
    } kButtons[4] = {
        {4, IS::kSolid, "Mostrar el cuadro solido"},
        {28, IS::kTransparent, "Mostrar el cuadro transparente"},
        {58, IS::kMarginMore, "Aumentar el margen del cuadro"},
        {82, IS::kMarginLess, "Disminuir el margen del cuadro"},
    };
    for (int i = 0; i < 4; ++i) {
        auto *b = new PicButton(QStringLiteral("pbutton(%1)").arg(i), kButtons[i].icon, kButtons[i].x, 4, this);
        b->setToolTip(QString::fromUtf8(kButtons[i].tip));
        // The index is captured by value because the loop variable is gone when a click arrives.
        connect(b, &PicButton::Clicked, this, [this, i] { pbutton_Click(i); });
        // The frame stays on the last button the pointer was over.
        connect(b, &PicButton::Hovered, this, [this, b] { Frame(b); });
        m_pbutton[i] = b;
    }
    auto *sep = new QLabel(this);
    sep->setObjectName(QStringLiteral("sep"));
    // Only the left two pixel columns of the 16-pixel-high cell are used.
    sep->setPixmap(QPixmap::fromImage(rf::IconStrip::Cell(IS::kSeparator).copy(0, 0, 2, 16)));
    sep->setGeometry(50, 4, 2, 16);
    Park(-500);

    Magnetizar();
    modIdioma::TraducirFormulario(this, QStringLiteral("ptb"));
    ApplyLook();
}

void PropertiesBar::pbutton_Click(int Index)
{
    BarHost &h = host();
    switch (Index) {
    case 0:
    case 1:
        h.AplicarPropiedad(20, Index == 1);
        break;
    case 2:
    case 3: {
        // The current box's margin is the base for every selected box.
        const rf::Document &d = h.Doc();
        const double m = d.Box(d.cuadrosel()).Margin;
        // The host gets the new margin, not the step: from 60, button 2 sends 90 and button 3
        // sends 30.
        h.AplicarPropiedad(21, Index == 2 ? m + 30 : m - 30);
        break;
    }
    default:
        break;
    }
}

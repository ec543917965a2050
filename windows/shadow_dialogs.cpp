/*
 * Builds and runs two windows that edit shadow settings of a shared document in two different
 * ways. On the pad, a release over a picture goes from the PictureButton signal to dir_Click,
 * which changes the document directly and asks the host for a redraw, so there is nothing to
 * confirm. The advanced dialog copies the document into its controls at the end of its constructor
 * and copies them back only in cOK_Click. Both windows hold references to the document and the
 * host, which must outlive them.
 */
#include "windows/shadow_dialogs.h"

#include "chrome/translate.h"
#include "controls/color_swatch.h"
#include "controls/separator.h"
#include "model/idioma.h"
#include "render/shadows.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>

namespace rf {

namespace {

struct DirCell
{
    int left, top, size;  // twips
    const char *tip;
};

// The position in this table is the index shared by DirPicture, m_dir, dir_Click and
// dir_MouseMove, so moving a row means changing the switches too. The arrows surround the centre
// cell at 360, 360; the two depth cells, 120 high, meet at 1200.
constexpr DirCell kDir[7] = {
    {360, 120, 240, "Estirar sombra hacia arriba"},
    {600, 360, 240, "Estirar sombra hacia la derecha"},
    {360, 600, 240, "Estirar sombra hacia abajo"},
    {120, 360, 240, "Estirar sombra hacia izquierda"},
    {360, 360, 240, "Colocar sombras por defecto"},
    {480, 1200, 120, "Disminuir la profundidad de la sombra"},
    {480, 1080, 120, "Aumentar la profundidad de la sombra"},
};

// The pictures of the pad: four arrows, the preset dot and two small
// triangles for the depth.
QPixmap DirPicture(int index, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it is cleared before the shape is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    const double s = size, m = s / 2;
    QPainterPath path;
    auto tri = [&](QPointF a, QPointF b, QPointF c) {
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
    };
    // Points are fractions of the size, so one drawing serves both cell sizes. For index 0 at 16
    // pixels the tip is at (8, 3.2) and the base runs along y = 12.8 from x = 2.4 to 13.6. The
    // depth pictures reuse the up and down arrows.
    switch (index) {
    case 0: case 6: tri({m, s * 0.2}, {s * 0.85, s * 0.8}, {s * 0.15, s * 0.8}); break;
    case 2: case 5: tri({m, s * 0.8}, {s * 0.85, s * 0.2}, {s * 0.15, s * 0.2}); break;
    case 1: tri({s * 0.8, m}, {s * 0.2, s * 0.15}, {s * 0.2, s * 0.85}); break;
    case 3: tri({s * 0.2, m}, {s * 0.8, s * 0.15}, {s * 0.8, s * 0.85}); break;
    default: path.addEllipse(QPointF(m, m), s * 0.25, s * 0.25); break;
    }
    p.drawPath(path);
    return pm;
}

} // namespace

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // dragging off the picture before letting go cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit Hover();
}

// ----------------------------------------------------------------------- sh

ShadowPad::ShadowPad(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("sh"));
    setWindowTitle(QStringLiteral("Sombra"));
    setFixedSize(Tw(0, 0, 975, 1470).size());
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could
    // not clear the highlight on a plain hover.
    setMouseTracking(true);

    m_sel = new QLabel(this);
    m_sel->setObjectName(QStringLiteral("sel"));
    m_sel->setFrameShape(QFrame::Box);
    m_sel->setStyleSheet(QStringLiteral("QLabel{border:1px solid palette(highlight);}"));
    // Parked above the top edge, out of sight until the first hover.
    m_sel->setGeometry(Tw(0, -500, 240, 240));

    for (int i = 0; i < 7; ++i) {
        const DirCell &c = kDir[i];
        auto *b = new PictureButton(this);
        b->setObjectName(QStringLiteral("dir(%1)").arg(i));
        b->setGeometry(Tw(c.left, c.top, c.size, c.size));
        b->setPixmap(DirPicture(i, c.size / 15));
        b->setToolTip(QString::fromUtf8(c.tip));
        b->setCursor(Qt::PointingHandCursor);
        // The index is captured by value because the lambda outlives the loop.
        connect(b, &PictureButton::Click, this, [this, i] { dir_Click(i); });
        connect(b, &PictureButton::Hover, this, [this, i] { dir_MouseMove(i); });
        m_dir[i] = b;
    }
    auto *sep = new FlatApply(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setGeometry(Tw(120, 960, 735, 30));
    auto *depth = new QLabel(this);
    depth->setObjectName(QStringLiteral("Image2"));
    depth->setGeometry(Tw(120, 1080, 300, 240));
    QPixmap pm(depth->size());
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&pm);
        p.fillRect(QRect(4, 4, pm.width() - 6, pm.height() - 6), QColor(150, 150, 150));
        p.fillRect(QRect(1, 1, pm.width() - 7, pm.height() - 7), QColor(255, 255, 255));
        p.setPen(QColor(0, 0, 0));
        p.drawRect(QRect(1, 1, pm.width() - 8, pm.height() - 8));
    }
    depth->setPixmap(pm);
    // The highlight was created before the pictures and would otherwise lie beneath them.
    m_sel->raise();
    // Lying on top, the frame would take the hover and release meant for the picture below it.
    m_sel->setAttribute(Qt::WA_TransparentForMouseEvents);

    modIdioma::TraducirFormulario(this, QStringLiteral("sh"));
    modMisc::SetTopMost(this);
}

void ShadowPad::dir_MouseMove(int Index)
{
    if (Index < 0 || Index > 6) {
        // Integer division gives -33 pixels, enough to hide even the 16-pixel frame of the large
        // cells.
        m_sel->move(m_sel->x(), -500 / 15);
        return;
    }
    m_sel->setGeometry(m_dir[Index]->geometry());
}

void ShadowPad::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    dir_MouseMove(-1);
}

void ShadowPad::dir_Click(int Index)
{
    switch (Index) {
    // The up and down pictures change ShDesX, the right and left ones ShDesY, in steps of 60.
    case 0: m_doc.ShDesX -= 60; break;
    case 1: m_doc.ShDesY += 60; break;
    case 2: m_doc.ShDesX += 60; break;
    case 3: m_doc.ShDesY -= 60; break;
    case 4: render::PerfilSh(m_doc, m_doc.TipoSombra == 0); break;
    case 5:
        // The test keeps a step from taking the depth to zero or below: 60 becomes 30 and then
        // stays, 45 becomes 15 and then stays.
        if (m_doc.ShProf > 30)
            m_doc.ShProf -= 30;
        break;
    case 6: m_doc.ShProf += 30; break;
    // An unknown index leaves before the redraw.
    default: return;
    }
    m_host.RedibujarTodo();
}

// ---------------------------------------------------------------------- ash

AlphaShadowDialog::AlphaShadowDialog(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("ash"));
    setWindowTitle(QStringLiteral("Sombra avanzada"));
    setFixedSize(Tw(0, 0, 5310, 3495).size());

    const char *const captions[5] = {"Desplazamiento horizontal:", "Desplazamiento vertical:",
                                     "Difuminado:", "Transparencia:", "Color:"};
    for (int i = 0; i < 5; ++i) {
        QLabel *l = Label(this, "", QString::fromUtf8(captions[i]), Tw(120, 180 + i * 420, 2640, 285));
        l->setObjectName(QStringLiteral("lbl(%1)").arg(i));
    }
    auto bar = [this](const char *name, int row, int min, int max, int value) {
        auto *s = new QScrollBar(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        // The range must come before the value, since a scroll bar clamps to its current range;
        // the default maximum of 99 would cut the opacity's 100.
        s->setRange(min, max);
        s->setValue(value);
        s->setGeometry(dlg::Tw(2820, 150 + row * 420, 2370, 255));
        return s;
    };
    // The offset bars run from 0 to 32 with 16 standing for no offset, so the document's values
    // span -16 to 16. The starting values here are replaced by the document's below.
    m_offX = bar("sOffsetX", 0, 0, 32, 16);
    m_offY = bar("sOffsetY", 1, 0, 32, 16);
    m_blur = bar("sBlur", 2, 1, 20, 3);
    m_opacity = bar("sOpacity", 3, 0, 255, 100);
    auto *shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setStyleSheet(QStringLiteral("#Shape1{border:1px dotted palette(dark);}"));
    shape->setGeometry(Tw(2640, 1800, 1080, 450));
    m_color = new ctlColorSel(shape);
    m_color->setObjectName(QStringLiteral("sColor"));
    // The margin of 3 pixels leaves the dotted border visible around the swatch.
    m_color->setGeometry(QRect(3, 3, shape->width() - 6, shape->height() - 6));
    m_usar = Check(this, "sUsarColorCuadro", QStringLiteral("Usar el color del cuadro"), Tw(120, 2340, 4000, 315));
    auto *sep = new FlatApply(this);
    sep->setObjectName(QStringLiteral("FlatApply1"));
    sep->setGeometry(Tw(120, 2760, 5070, 30));
    QPushButton *ok = Button(this, "cOK", QStringLiteral("Aceptar"), Tw(2640, 2925, 1215, 405));
    QPushButton *cancel = Button(this, "cCancel", QStringLiteral("Cancelar"), Tw(3960, 2925, 1215, 405));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AlphaShadowDialog::cOK_Click);
    connect(cancel, &QPushButton::clicked, this, &AlphaShadowDialog::cCancel_Click);
    connect(m_color, &ctlColorSel::Click, this, &AlphaShadowDialog::sColor_Click);
    connect(m_usar, &QCheckBox::clicked, this, &AlphaShadowDialog::sUsarColorCuadro_Click);

    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    modIdioma::TraducirFormulario(this, QStringLiteral("ash"));
    // A value out of a bar's range (only a document file brings one) shows
    // at the nearest end of the bar.
    m_offX->setValue(m_doc.ASHOffsetX + 16);
    m_offY->setValue(m_doc.ASHOffsetY + 16);
    m_blur->setValue(m_doc.ASHBlur);
    m_opacity->setValue(m_doc.ASHOpacity);
    m_color->setColor(m_doc.ASHColor);
    m_usar->setChecked(m_doc.ASHBoxColor);
    // setChecked does not emit clicked, so the swatch's visibility has to be set by hand here.
    sUsarColorCuadro_Click();
}

void AlphaShadowDialog::sColor_Click()
{
    // An empty result leaves the swatch as it was. The choice reaches the document only through
    // cOK_Click.
    if (const std::optional<uint32_t> c = m_host.ElegirColor())
        m_color->setColor(qint32(*c));
}

void AlphaShadowDialog::sUsarColorCuadro_Click()
{
    // Hiding keeps the colour, so clearing the box brings it back, and cOK_Click stores it either
    // way.
    m_color->setVisible(!m_usar->isChecked());
}

void AlphaShadowDialog::cOK_Click()
{
    // Undoes the shift made on loading: an offset of -5 shows as 11 and is stored as -5 again. One
    // of 40 was clamped to 32 and is stored as 16.
    m_doc.ASHOffsetX = m_offX->value() - 16;
    m_doc.ASHOffsetY = m_offY->value() - 16;
    m_doc.ASHBlur = m_blur->value();
    m_doc.ASHOpacity = m_opacity->value();
    m_doc.ASHColor = m_color->Color();
    m_doc.ASHBoxColor = m_usar->isChecked();
    done(QDialog::Accepted);
}

void AlphaShadowDialog::cCancel_Click()
{
    done(QDialog::Rejected);
}

void AlphaShadowDialog::keyPressEvent(QKeyEvent *event)
{
    // The base class would reject the dialog on Escape. Other keys still reach it, so Enter can
    // press the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace rf

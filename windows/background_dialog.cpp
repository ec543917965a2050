/*
 * Lets the user put one of the renderer's gradient presets behind the page, or take it away. The
 * constructor fills a list whose row numbers are the preset indices, with icons that Preview
 * paints using the renderer itself. The handlers store the choice in the document's SelGradient,
 * where -1 stands for no gradient, and then ask the host to redraw, so the write has to come
 * before the redraw.
 */
#include "windows/background_dialog.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "graphics/tdraw.h"
#include "model/idioma.h"
#include "render/background.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QListWidget>
#include <QPushButton>

namespace rf {

namespace {

// A scratch surface that knows its size in twips, as the page does.
class PreviewSurface : public clsTDraw
{
public:
    explicit PreviewSurface(QImage *image) : clsTDraw(image), m_w(image->width()), m_h(image->height()) {}
    // Pixels times 15: the 384 x 288 image of Preview reports 5760 x 4320 twips, which is 4 x 3
    // inches at 1440 twips an inch.
    float ScaleWidth() const override { return m_w * 15.0f; }
    float ScaleHeight() const override { return m_h * 15.0f; }

private:
    int m_w, m_h;
};

} // namespace

QImage BackgroundDialog::Preview(int index, int w, int h)
{
    // Painted as on a page of 4 x 3 inches, then made small, so the bands
    // keep the proportions they have on the page.
    QImage page(384, 288, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The surface paints into `page` through a pointer. It is released and destroyed at the
        // end of this block, before the finished image is read for scaling.
        PreviewSurface surface(&page);
        render::RedibujarFondo(index, surface);
        surface.Release();
    }
    return page.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

BackgroundDialog::BackgroundDialog(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("gr"));
    setWindowTitle(QStringLiteral("Fondo"));
    setFixedSize(Tw(0, 0, 3495, 2715).size());
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setGeometry(Tw(120, 120, 3255, 2010));
    m_list->setIconSize(QSize(32, 20));
    // Items are added in preset order because List1_Click takes the row number as the preset
    // index.
    for (int i = 0; i < render::kGradientPresetCount; ++i) {
        auto *item = new QListWidgetItem(QString::fromUtf8(render::GradientPresetName(i)), m_list);
        item->setIcon(QIcon(QPixmap::fromImage(Preview(i, 32, 20))));
    }
    QPushButton *label1 = Button(this, "label1", QStringLiteral("Restablecer"), Tw(120, 2220, 1335, 375));
    QPushButton *label2 = Button(this, "label2", QStringLiteral("Blanco"), Tw(1560, 2220, 1335, 375));
    hP *hp1 = HelpButton(this, Tw(3000, 2220, 375, 375), true, m_doc.eMenu);
    // Connected only after the list is filled, so that building the window cannot change the
    // document. Row -1 means that no row is current and is no choice.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            List1_Click(row);
    });
    connect(label1, &QPushButton::clicked, this, &BackgroundDialog::label1_Click);
    connect(label2, &QPushButton::clicked, this, &BackgroundDialog::label2_Click);
    connect(hp1, &hP::Click, this, &BackgroundDialog::hp1_Click);

    modIdioma::TraducirFormulario(this, QStringLiteral("gr"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    modMisc::SetTopMost(this);
}

void BackgroundDialog::List1_Click(int index)
{
    // Checked here as well because the method can be called directly, not just from the list.
    if (index < 0 || index >= render::kGradientPresetCount)
        return;
    m_doc.SelGradient = index;
    m_host.RedibujarTodo();
}

void BackgroundDialog::label1_Click()
{
    m_doc.SelGradient = -1;
    m_host.RedibujarTodo();
}

void BackgroundDialog::label2_Click()
{
    // Page colour and gradient are both set before the redraw, so that one redraw shows the plain
    // white page.
    m_host.FondoPagina(0xFFFFFF);
    m_doc.SelGradient = -1;
    m_host.RedibujarTodo();
    close();
}

void BackgroundDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("gr1"), false);
}

} // namespace rf

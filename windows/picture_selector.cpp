/*
 * Shows a folder's picture files as thumbnails in a floating window and inserts the chosen one
 * into the document as a new box. The first showing runs Form_Load, which selects a folder in the
 * tree; the tree's change signal leads through SetFolder to FillImageList. That method fills the
 * list and, row for row, m_thumbSizes, whose entries later become the size of the inserted box, so
 * list and sizes must be rebuilt together. Insertion goes through the host, which creates the box
 * and redraws, while this code sets its properties. The window can also be docked beside the main
 * window and put back.
 */
#include "windows/picture_selector.h"
#include "platform/window_place.h"

#include "chrome/translate.h"
#include "controls/picture_list_box.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "model/idioma.h"
#include "model/settings.h"
#include "pictures/picture_loader.h"
#include "platform/message_service.h"
#include "windows/common_dialogs.h"
#include "windows/save_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace rf {

namespace {

// Design sizes in pixels (twips / 15).
constexpr int kWidth = 368;       // 5520 twips
constexpr int kHeight = 430;      // 6450 twips
constexpr int kButtonHeight = 25; // 375 twips
constexpr int kSplitterPos = 98;  // 1470 twips
// 1600 / 15 is 106.67, rounded up here.
constexpr int kListMinimum = 107; // 1600 twips
// Rows from index 100 on are added without a picture. Their files are still loaded, because
// insertion needs their proportions.
constexpr int kThumbnails = 100;  // files that get a thumbnail drawn

// Whole numbers from fractional twips or pixels: halves to even.
qint64 RoundEven(double v)
{
    // nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
    return qint64(std::nearbyint(v));
}

// Rounds first, then limits to the 16-bit range, so 40000 becomes 32767 instead of wrapping to a
// negative size.
qint16 To16(double v)
{
    const qint64 r = RoundEven(v);
    return qint16(std::clamp<qint64>(r, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

QToolButton *ToolButton(const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Built once, on the first call, and shared afterwards. The order does not affect the listing,
// which is sorted by name. "*.qzm" is included because a diagram can be inserted through its
// stored thumbnail.
const QStringList &PictureSelector::Patterns()
{
    static const QStringList patterns = {
        QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.gif"),
        QStringLiteral("*.wmf"), QStringLiteral("*.ico"), QStringLiteral("*.cur"), QStringLiteral("*.rle"),
        QStringLiteral("*.dib"), QStringLiteral("*.qzm"), QStringLiteral("*.emf"), QStringLiteral("*.png"),
        QStringLiteral("*.iff"), QStringLiteral("*.pcx"), QStringLiteral("*.pcd"), QStringLiteral("*.pgm"),
        QStringLiteral("*.ppm"), QStringLiteral("*.ras"), QStringLiteral("*.psd"), QStringLiteral("*.tif"),
        QStringLiteral("*.tiff"), QStringLiteral("*.tga"), QStringLiteral("*.mng"), QStringLiteral("*.jng"),
        QStringLiteral("*.pbm"), QStringLiteral("*.xbm"), QStringLiteral("*.xpm"), QStringLiteral("*.dds"),
        QStringLiteral("*.cut"), QStringLiteral("*.lbm"),
    };
    return patterns;
}

PictureSelector::PictureSelector(Document &doc, PictureSelectorHost &host, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_doc(doc), m_host(host)
{
    setObjectName(QStringLiteral("ms"));
    // Placed by the system: centred on the main window, wholly on its screen.
    rf::PlaceOnMainWindowWhenShown(this);
    setWindowTitle(QStringLiteral("Selector de imágenes"));
    resize(kWidth, kHeight);

    m_tb = new QFrame(this);
    m_tb->setObjectName(QStringLiteral("tb"));
    m_tb->setFrameShape(QFrame::NoFrame);
    m_tb->setFixedHeight(kButtonHeight);

    m_insertar = new QPushButton(QStringLiteral("Insertar"), m_tb);
    m_insertar->setObjectName(QStringLiteral("insertar"));
    m_insertar->setFlat(true);
    m_insertar->setGeometry(0, 0, 73, kButtonHeight);
    // Stays disabled until UpdateInsertar finds a valid selection.
    m_insertar->setEnabled(false);

    m_cambiarcarpeta = new QPushButton(QStringLiteral("Cambiar carpeta"), m_tb);
    m_cambiarcarpeta->setObjectName(QStringLiteral("cambiarcarpeta"));
    m_cambiarcarpeta->setFlat(true);
    m_cambiarcarpeta->setGeometry(73, 0, 121, kButtonHeight);

    m_dock = ToolButton("dock", m_tb);
    m_dock->setGeometry(202, 0, 25, kButtonHeight);
    m_dock->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    m_dock->setToolTip(QStringLiteral("Alinear el selector de imágenes con la ventana de Ramifloxia"));

    m_foldertree = ToolButton("foldertree", m_tb);
    m_foldertree->setGeometry(232, 0, 25, kButtonHeight);
    m_foldertree->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    m_foldertree->setCheckable(true);
    m_foldertree->setChecked(true);
    m_foldertree->setToolTip(QStringLiteral("Mostrar u ocultar el arbol de carpetas"));

    m_thSizeMenu = ToolButton("thSizeMenu", m_tb);
    m_thSizeMenu->setArrowType(Qt::DownArrow);
    m_thSizeMenu->resize(17, kButtonHeight);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("split"));
    m_folders = new FolderView(m_split);
    m_folders->setObjectName(QStringLiteral("folders"));
    m_lista = new fsImgListBox(m_split);
    m_lista->setObjectName(QStringLiteral("lista"));
    m_lista->NewIconWidth(64);
    m_lista->NewIconHeight(64);
    m_lista->NewItemHeight(64);
    m_lista->setMinimumWidth(kListMinimum);
    // Fixes the order that the index-based calls below rely on: the tree is 0 and may collapse,
    // the list is 1 and may not. foldertree_Click hides the tree by giving index 0 no width.
    m_split->addWidget(m_folders);
    m_split->addWidget(m_lista);
    m_split->setCollapsible(0, true);
    m_split->setCollapsible(1, false);
    // The two widths add up to the window: 98 + 270 = 368.
    m_split->setSizes({kSplitterPos, kWidth - kSplitterPos});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFixedHeight(19);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(19);
    m_progress->hide();
    m_sg = new QSizeGrip(this);
    m_sg->setObjectName(QStringLiteral("sg"));

    m_lista->installEventFilter(this);

    connect(m_insertar, &QPushButton::clicked, this, &PictureSelector::insertar_Click);
    connect(m_cambiarcarpeta, &QPushButton::clicked, this, &PictureSelector::cambiarcarpeta_Click);
    connect(m_dock, &QToolButton::clicked, this, &PictureSelector::dock_Click);
    connect(m_foldertree, &QToolButton::clicked, this, &PictureSelector::foldertree_Click);
    connect(m_thSizeMenu, &QToolButton::clicked, this, &PictureSelector::thSizeMenu_Click);
    // A double click inserts directly and does not pass through the button, so insertar_Click
    // checks the selection itself.
    connect(m_lista, &fsImgListBox::dblClick, this, &PictureSelector::insertar_Click);
    connect(m_lista, &fsImgListBox::Click, this, &PictureSelector::UpdateInsertar);
    connect(m_lista, &fsImgListBox::KeyDown, this, &PictureSelector::UpdateInsertar);
    connect(m_folders, &FolderView::Change, this, [this] { SetFolder(m_folders->path()); });

    Layout();
}

PictureSelector::~PictureSelector() = default;

// Loading waits for the first showing and runs once; hiding and showing again keeps the folder and
// the list. The flag is set before Form_Load, so a show event raised during loading cannot start
// it again.
void PictureSelector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void PictureSelector::Form_Load()
{
    modIdioma::TraducirFormulario(this, QStringLiteral("ms"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    // Selecting the folder in the tree lists it.
    if (m_doc.UltimaRuta.isEmpty() || !m_folders->setPath(m_doc.UltimaRuta))
        m_folders->setPath(QDir::homePath());
    // The host is told about this window only when the stored setting is exactly "1"; a missing
    // setting reads as empty and leaves it out.
    if (GS(QStringLiteral("misc"), QStringLiteral("magnetic"), QString()).toString() == QLatin1String("1"))
        m_host.RegistrarMagnetico(this);
    // Opened, it takes the keys (a window manager may leave a tool window
    // inactive when it appears).
    activateWindow();
}

// ---- layout ---------------------------------------------------------------------

void PictureSelector::Layout()
{
    const int w = width();
    const int h = height();
    // The bar takes its new width first, because the menu button is placed from it: 368 - 17 = 351
    // at the starting size.
    m_tb->setGeometry(0, 0, w, m_tb->height());
    m_split->setGeometry(0, m_tb->height(), w, std::max(0, h - m_tb->height() - m_status->height()));
    // Progress bar and status label share the same strip, 19 pixels high, at the bottom.
    // FillImageList raises the progress bar over the label while it works and hides it afterwards.
    // At the starting size the splitter gets 430 - 25 - 19 = 386 pixels of height.
    m_progress->setGeometry(0, h - m_progress->height(), w, m_progress->height());
    m_status->setGeometry(0, h - m_status->height(), w, m_status->height());
    m_thSizeMenu->move(m_tb->width() - m_thSizeMenu->width(), 0);
    m_sg->move(w - m_sg->sizeHint().width(), h - m_sg->sizeHint().height());
    m_sg->raise();
}

void PictureSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// ---- listing --------------------------------------------------------------------

void PictureSelector::SetFolder(const QString &folder)
{
    // Called for a change in the tree and for a folder picked in the dialog. The latter does not
    // move the tree, so m_folder, not the tree's path, tells which folder is listed.
    m_folder = folder;
    FillImageList();
}

// Collects the matches pattern by pattern and then sorts them as one list. An empty folder name
// gives an empty list; without that test QDir would read the current directory.
QStringList PictureSelector::ListFolder() const
{
    QStringList names;
    if (m_folder.isEmpty())
        return names;
    QDir dir(m_folder);
    for (const QString &pattern : Patterns()) {
        // Patterns match without regard to case; hidden and system files
        // are not listed.
        names << dir.entryList({pattern}, QDir::Files, QDir::NoSort);
    }
    // The present patterns all have different endings, so a name can match just one; this matters
    // if an overlapping pattern is added. The stable sort leaves names that differ only in case in
    // the order they were found.
    names.removeDuplicates();
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Lists m_folder, computing for each file a size in twips that keeps its proportions. The
// hourglass is switched on and off by separate calls, so a return added between them would leave
// it on.
void PictureSelector::FillImageList()
{
    m_lista->Clear();
    const int cellW = m_lista->IconWidth();
    const int cellH = m_lista->IconHeight();
    const double PW = cellW * 15.0;
    const double PH = cellH * 15.0;
    const QColor window = palette().color(QPalette::Window);

    m_progress->show();
    m_progress->raise();
    // Emptied along with the list: entry i must belong to row i, as insertar_Click uses the
    // selected row as the index.
    m_thumbSizes.clear();
    const QStringList flist = ListFolder();
    m_progress->setMinimum(0);
    // The bar counts indexes, so five files give a maximum of 4 and the last one fills it. An
    // empty folder gives 0 instead of -1.
    m_progress->setMaximum(std::max(0, int(flist.size()) - 1));
    m_host.HourGlass(true);

    const QString base = AddSeparator(m_folder);
    for (int i = 0; i < flist.size(); ++i) {
        const QString &name = flist.at(i);
        globalImage::Picture pic = globalImage::LoadImageFile(base + name, rf::DocumentThumbnails());
        // A file that gives no picture (a diagram without a thumbnail)
        // stands as the placeholder, like a refused one.
        QImage image = pic.isNull() ? pictures::PlaceholderPicture() : pic.image;
        // The longer side is stretched or shrunk to the cell's side and the other follows in
        // proportion. For 200 x 100 in a 64 pixel cell, W is 3000, H 1500 and PW 960, so w = 960
        // and h = 960 * 1500 / 3000 = 480. A square picture takes the second branch, and a small
        // one is enlarged.
        const double W = image.width() * 15.0;
        const double H = image.height() * 15.0;
        double w = 0;
        double h = 0;
        if (W > H) {
            w = PW;
            h = PW * H / W;
        } else {
            h = PH;
            w = PH * W / H;
        }
        if (i < kThumbnails) {
            QImage cell(cellW, cellH, QImage::Format_RGB32);
            cell.fill(window);
            {
                QPainter p(&cell);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // Centres the picture and goes back to pixels. With w 960 and h 480 the top is
                // (480 - 240) / 15 = 16, which gives a target of 64 x 32 at (0, 16).
                const QRect target(int(RoundEven((PW / 2 - w / 2) / 15)), int(RoundEven((PH / 2 - h / 2) / 15)),
                                   int(RoundEven(w / 15)), int(RoundEven(h / 15)));
                p.drawImage(target, image);
            }
            m_lista->AddItem(name, cell, false);
        } else {
            m_lista->AddItem(name, QImage(), false);
        }
        // Added for every row, with or without a drawn thumbnail, to keep the indexes in step. The
        // values stay in twips, the unit in which they are later given to the box.
        m_thumbSizes << QSize(To16(w), To16(h));
        m_progress->setValue(i);
        // Paints at once, since the loop does not go back to the event loop where an ordinary
        // update would be drawn.
        m_progress->repaint();
    }

    m_host.HourGlass(false);
    // Has to follow the loop, because the check compares the selection with the finished
    // m_thumbSizes.
    UpdateInsertar();
    m_progress->hide();
    m_lista->Refresh();
    m_status->setText(QString::number(flist.size()) + QLatin1Char(' ') + modIdioma::LeerMensaje(41));
    // The keys go to the list, so that Up and Down choose the picture.
    m_lista->setFocus();
}

// Insertion needs a listed file selected.
void PictureSelector::UpdateInsertar()
{
    // A ListCount() of -1 is taken as an empty list. The comparison with m_thumbSizes is the one
    // that guarantees a size exists for the selected row.
    const int sel = m_lista->Selected();
    m_insertar->setEnabled(m_lista->ListCount() != -1 && sel >= 0 && sel <= m_lista->ListCount()
                           && sel < m_thumbSizes.size());
}

// ---- commands -------------------------------------------------------------------

void PictureSelector::insertar_Click()
{
    const int sel = m_lista->Selected();
    if (sel < 0 || sel > m_lista->ListCount() || sel >= m_thumbSizes.size())
        return;
    m_host.NuevoCuadro();
    // Read after NuevoCuadro, so that the highest index is taken as the new box; read earlier, the
    // properties would go to the box before it.
    const int n = m_doc.UBound();
    const QString name = m_lista->list(sel);
    const QString path = AddSeparator(m_folder) + name;
    m_doc.SetBoxValue(n, BoxProp::Caption, QString());
    // For a file that IsBinary accepts, the box receives the stored thumbnail's bytes; for any
    // other it receives the whole file unchanged.
    const QByteArray bytes = IsBinary(path) ? GetThumbnailBits(path) : ReadFile(path);
    m_doc.SetBoxValue(n, BoxProp::PicArray, bytes);
    // The box takes the size computed for the list, not the picture's own. With 64 pixel cells the
    // longer side is 960 twips, so a different cell size at listing time gives a different box.
    m_doc.SetBoxValue(n, BoxProp::Width, double(m_thumbSizes.at(sel).width()));
    m_doc.SetBoxValue(n, BoxProp::Height, double(m_thumbSizes.at(sel).height()));
    m_doc.SetBoxValue(n, BoxProp::UsePicture, true);
    m_doc.SetBoxValue(n, BoxProp::PictureName, name);
    // Redrawing comes last, when picture, size and flags are all set.
    m_host.RedibujarTodo();
    // The list keeps the keys after an insertion, as after the listing.
    m_lista->setFocus();
}

void PictureSelector::cambiarcarpeta_Click()
{
    FileRequest req;
    req.title = modIdioma::LeerMensaje(38);
    const QString folder = MessageService::handler().chooseFolder(this, req);
    // A cancelled choice changes nothing.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    SetFolder(QDir::cleanPath(folder));
}

// Places a window by its outer frame. resize() sets only the inner area, so the borders are
// subtracted: if they take 16 x 38, a frame of 1000 x 700 needs an inner size of 984 x 662. At
// least one pixel is kept each way.
void PictureSelector::SetFrameRect(QWidget *w, const QRect &frame)
{
    const QSize extra = w->frameGeometry().size() - w->geometry().size();
    w->move(frame.topLeft());
    w->resize(std::max(1, frame.width() - extra.width()), std::max(1, frame.height() - extra.height()));
}

// Switches between two states. Docking puts this window, at its present width, on the right of the
// screen and gives the main window the rest: on 1920 x 1080 with a width of 380, the main window
// gets 1540 and this one starts at x 1540. The next click restores both saved frames.
void PictureSelector::dock_Click()
{
    QWidget *main = m_host.MainWindow();
    if (!main)
        return;
    if (!m_docked) {
        // Leaves the minimized, maximized or full-screen state before the frame is saved, so
        // undocking returns to a normal window and not to that state.
        if (main->isMinimized() || main->isMaximized() || main->isFullScreen())
            main->showNormal();
        m_savedMain = main->frameGeometry();
        m_savedSelf = frameGeometry();
        QScreen *s = main->screen() ? main->screen() : screen();
        const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
        const int selfW = m_savedSelf.width();
        SetFrameRect(main, QRect(area.left(), area.top(), area.width() - selfW, area.height()));
        SetFrameRect(this, QRect(area.left() + area.width() - selfW, area.top(), selfW, area.height()));
        m_docked = true;
    } else {
        SetFrameRect(main, m_savedMain);
        SetFrameRect(this, m_savedSelf);
        m_docked = false;
    }
}

// The button is checkable and has already toggled when clicked arrives, so isChecked() is the new
// state. Showing the tree halves the width, with an odd pixel going to the list: 369 gives 184 and
// 185.
void PictureSelector::foldertree_Click()
{
    const int total = m_split->width();
    if (m_foldertree->isChecked())
        m_split->setSizes({total / 2, total - total / 2});
    else
        m_split->setSizes({0, total});
}

void PictureSelector::thSizeMenu_Click()
{
    // Marks this window as the one the shared size menu acts for; it has to be set before the menu
    // appears.
    m_doc.ThOperation = 1;
    const QPoint at = m_tb->mapTo(this, QPoint(m_thSizeMenu->x(), m_thSizeMenu->height()));
    m_host.MostrarMenuMiniaturas(mapToGlobal(at));
}

void PictureSelector::MouseWheel(bool towardsUser)
{
    // Scroll ignores a position outside the list's range.
    m_lista->Scroll(m_lista->getScrollValue() + (towardsUser ? 1 : -1));
}

// Each wheel event moves the list one row, however large its delta, so -120 and -360 both go down
// by one. An event without vertical movement scrolls nothing but is still kept from the list.
bool PictureSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lista && event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (dy != 0)
            MouseWheel(dy < 0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rf

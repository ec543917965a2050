/*
 * Runs a modeless window that lists a folder's files as pictures and hands the chosen one to the
 * main window's loader. A change in the folder tree or a click on a filter button ends in
 * Dir1_Change, which checks the folder, stores it in m_folder and refills the list. Names in the
 * list are bare, so later steps join them to m_folder through FullPath. A click looks up the
 * cached preview and shows it in a separate small window, which is hidden whenever the dialog
 * closes or hides. Opening a file remembers the folder in the shared document, loads through the
 * host and closes the dialog.
 */
#include "windows/open_dialog.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "controls/picture_list_box.h"
#include "docfile/property_bag.h"
#include "windows/save_dialog.h"
#include "docfile/thumbnails.h"
#include "pictures/picture_loader.h"
#include "platform/message_service.h"
#include "platform/rounding.h"
#include "windows/common_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <array>

namespace rf {

namespace {

// Converts design units to pixels at 15 twips a pixel. Each value is divided on its own as an
// integer, so a remainder is dropped: Twips(3480, 120, 3735, 4095) gives x 232, y 8, 249 wide and
// 273 high.
QRect Twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

constexpr int kMargin = 120 / 15;  // 120 twips

// The stored thumbnail of a document file: nullopt when the file's
// container cannot be read; a null picture when it holds no thumbnail.
std::optional<QImage> DocumentThumbnail(const QString &path)
{
    PropertyBag bag;
    if (!ReadDiagramContainer(ReadFile(path), &bag))
        return std::nullopt;
    // A missing, empty or undecodable "thumb" value leaves img null, and that null picture is
    // still a successful result. Only an unreadable container gives nullopt, which is how
    // Dir1_Change tells the two cases apart.
    const auto bytes = ToBytes(bag.ReadProperty(QStringLiteral("thumb")));
    QImage img;
    if (bytes && !bytes->isEmpty())
        img.loadFromData(*bytes);
    return img;
}

// The preview cache file of a document when one can be read, else "".
QString ExistingPreview(const QString &documentPath)
{
    // Only a regular file counts: a FIFO in its place would hold the window.
    const QString cache = PreviewCachePath(documentPath);
    return PreviewFileReadable(cache) ? cache : QString();
}

// Changes the pointer to the hourglass for the lifetime of the guard.
struct HourGlass
{
    // Override cursors form a stack in Qt, so each set needs exactly one restore. Tying the pair
    // to a scope keeps them matched on whatever path leaves it.
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Index 1 and any value outside 0..2 take the medium size, the same 60 x 45 that the constructor
// gives the list.
QSize ThumbnailSizeOf(int Index)
{
    switch (Index) {
    case 0: return QSize(30, 22);
    case 2: return QSize(120, 90);
    default: return QSize(60, 45);
    }
}

OpenDialog::OpenDialog(Document &doc, OpenHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_doc(doc),
      m_host(host)
{
    setObjectName(QStringLiteral("op"));
    setWindowTitle(QStringLiteral("Abrir esquema"));
    setModal(false);
    // The dialog's built-in grip stays off because m_cdragger, placed by Layout, does that work.
    setSizeGripEnabled(false);
    setMinimumSize(300, 200);

    m_dir1 = new FolderView(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setGeometry(Twips(120, 120, 3255, 4095));

    m_files = new fsImgListBox(this);
    m_files->setObjectName(QStringLiteral("files"));
    m_files->setGeometry(Twips(3480, 120, 3735, 4095));
    m_files->NewIconWidth(60);
    m_files->NewIconHeight(45);
    m_files->NewItemHeight(60);
    m_files->NewBorderStyle(0);
    // Wheel events reach the list first; the filter lets this dialog take them and scroll by rows.
    m_files->installEventFilter(this);

    m_tb = new QFrame(this);
    m_tb->setObjectName(QStringLiteral("tb"));
    m_tb->setFrameShape(QFrame::NoFrame);
    m_tb->setGeometry(Twips(120, 4320, 7215, 975));

    m_option1 = new QRadioButton(QStringLiteral("Esquemas"), m_tb);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setGeometry(Twips(0, 0, 1215, 255));
    // Must agree with the initial m_pattern, "*.qzm", since the first listing runs without a click
    // on either button.
    m_option1->setChecked(true);

    m_option2 = new QRadioButton(QStringLiteral("Todos los archivos"), m_tb);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setGeometry(Twips(1320, 0, 1935, 255));

    m_thSizeMenu = new QToolButton(m_tb);
    m_thSizeMenu->setObjectName(QStringLiteral("thSizeMenu"));
    m_thSizeMenu->setAutoRaise(true);
    m_thSizeMenu->setArrowType(Qt::DownArrow);
    m_thSizeMenu->setGeometry(Twips(6840, 0, 255, 255));

    m_sep = new QFrame(m_tb);
    m_sep->setObjectName(QStringLiteral("sep"));
    m_sep->setFrameShape(QFrame::HLine);
    m_sep->setFrameShadow(QFrame::Sunken);
    m_sep->setGeometry(0, 360 / 15, 7095 / 15, 2);

    m_image1 = new QPushButton(QStringLiteral("Abrir"), m_tb);
    m_image1->setObjectName(QStringLiteral("image1"));
    m_image1->setGeometry(Twips(0, 480, 975, 375));

    m_image2 = new QPushButton(QStringLiteral("Cancelar"), m_tb);
    m_image2->setObjectName(QStringLiteral("image2"));
    m_image2->setGeometry(Twips(1080, 480, 1215, 375));

    m_hp1 = new hP(m_tb, m_doc.eMenu);
    m_hp1->setObjectName(QStringLiteral("hp1"));
    m_hp1->setGeometry(Twips(6240, 480, 375, 375));

    m_cdragger = new QSizeGrip(this);
    m_cdragger->setObjectName(QStringLiteral("cdragger"));
    m_cdragger->resize(270 / 15, 270 / 15);

    // The preview window: a small window beside the dialog showing one
    // picture.
    m_pw = new QLabel(this, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // A child with window flags is a top-level window: it is destroyed with the dialog but is
    // positioned in screen coordinates and has to be hidden separately.
    m_pw->setObjectName(QStringLiteral("pw"));
    m_pw->setFixedSize(1800 / 15, 1350 / 15);
    m_pw->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pw->hide();

    // The connections stand before the setPath calls at the end, so that the change of folder they
    // cause reaches Dir1_Change and fills the list.
    connect(m_dir1, &FolderView::Change, this, [this] { Dir1_Change(); });
    connect(m_files, &fsImgListBox::Click, this, &OpenDialog::files_Click);
    connect(m_files, &fsImgListBox::dblClick, this, [this] { image1_Click(); });
    connect(m_option1, &QRadioButton::clicked, this, &OpenDialog::Option1_Click);
    connect(m_option2, &QRadioButton::clicked, this, &OpenDialog::Option2_Click);
    connect(m_thSizeMenu, &QToolButton::clicked, this, &OpenDialog::thSizeMenu_Click);
    connect(m_image1, &QPushButton::clicked, this, [this] { image1_Click(); });
    connect(m_image2, &QPushButton::clicked, this, &OpenDialog::image2_Click);
    connect(m_hp1, &hP::Click, this, &OpenDialog::hp1_Click);

    // Load.
    modIdioma::TraducirFormulario(this, QStringLiteral("op"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    // The client area of the design: the bar's bottom and the list's right
    // edge plus the margin.
    resize((3480 + 3735 + 120) / 15 + 1, (4320 + 975) / 15);
    // An empty or refused last folder falls back to the home directory, so the window does not
    // depend on the remembered folder still existing.
    if (m_doc.UltimaRuta.isEmpty() || !m_dir1->setPath(m_doc.UltimaRuta))
        m_dir1->setPath(QDir::homePath());
}

OpenDialog::~OpenDialog() = default;

void OpenDialog::Show()
{
    show();
    m_files->setFocus();
}

QString OpenDialog::FolderPath() const
{
    return m_folder;
}

QString OpenDialog::FullPath(const QString &name) const
{
    return AddSeparator(m_folder) + name;
}

// Fills the list in one pass. Each file that IsBinary accepts is shown by its stored thumbnail,
// any other by its file-type icon, and Refresh is called once after the last item.
bool OpenDialog::Dir1_Change()
{
    const QString folder = m_dir1->path();
    const QFileInfo info(folder);
    QDir dir(folder);
    // Every check comes before m_folder and the list are touched. After a failure both still
    // describe the previous folder, so the names shown can still be joined to the right path.
    if (folder.isEmpty() || !info.isDir() || !info.isReadable() || !dir.isReadable()) {
        MsgBox(modIdioma::LeerMensaje(17), MsgCritical | MsgOkOnly, modIdioma::LeerMensaje(6), this);
        return false;
    }
    m_folder = folder;
    // QDir matches name filters without regard to case by default, so "*.qzm" also finds "A.QZM".
    dir.setNameFilters({m_pattern});
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);

    m_files->Clear();
    {
        // The inner scope ends the hourglass before Refresh and before the method returns.
        const HourGlass busy;
        for (const QString &name : names) {
            const QString full = FullPath(name);
            QImage picture;
            if (IsBinary(full)) {
                const std::optional<QImage> thumb = DocumentThumbnail(full);
                // A document whose container cannot be read may still open in
                // part: it stays listed, with the placeholder picture.
                picture = thumb ? *thumb : pictures::PlaceholderPicture();
            } else {
                picture = ExtractIcon(full, 32);
            }
            m_files->AddItem(name, picture, false);
        }
    }
    m_files->Refresh();
    return true;
}

// The icon is drawn over a filled picture, so its transparent parts show the list's base colour. A
// pixmap of another size is scaled to the PixelsXY square, and when none can be had the plain
// filled picture is returned.
QImage OpenDialog::ExtractIcon(const QString &FileName, int PixelsXY, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QApplication::palette().color(QPalette::Base));
    const QFileIconProvider provider;
    QIcon icon = provider.icon(QFileInfo(FileName));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QPixmap pm = icon.pixmap(QSize(PixelsXY, PixelsXY));
    if (pm.isNull())
        return img;
    // With the defaults, a 32 pixel icon in 60 x 45 gets x = 30 - 16 = 14. For y the value is 22.5
    // - 16 = 6.5, a half that CInt has to round.
    const int x = CInt(size.width() / 2.0 - PixelsXY / 2.0);
    const int y = CInt(size.height() / 2.0 - PixelsXY / 2.0);
    QPainter p(&img);
    p.drawPixmap(QRect(x, y, PixelsXY, PixelsXY), pm);
    return img;
}

void OpenDialog::files_Click()
{
    // Cleared first, so each early return leaves an empty path and never that of an earlier click.
    m_rutaPreview.clear();
    const int sel = m_files->Selected();
    if (sel < 0 || sel > m_files->ListCount()) {
        m_pw->hide();
        return;
    }
    // Read once: a file that is no regular file or does not decode gives no
    // picture.
    const QString cache = PreviewCachePath(FullPath(m_files->list(sel)));
    const QImage picture = LoadPreviewPicture(cache);
    if (picture.isNull()) {
        m_pw->hide();
        return;
    }
    m_rutaPreview = cache;
    // The frame geometry includes title bar and borders, and move() on a window also places its
    // frame. The preview therefore touches the dialog's right edge with both tops level.
    const QRect frame = frameGeometry();
    m_pw->move(frame.left() + frame.width(), frame.top());
    m_pw->setPixmap(QPixmap::fromImage(picture));
    m_pw->show();
    // Showing another window can take the activation; this asks for it back so the keys keep going
    // to the dialog.
    activateWindow();
}

// The folder is remembered even when nothing is selected. With a selection the result is true and
// the window closes whatever the loader returned; only LoadResult::Loaded adds a recent entry. The
// preview may be an empty string.
bool OpenDialog::image1_Click()
{
    m_doc.UltimaRuta = m_folder;
    const int sel = m_files->Selected();
    if (sel < 0 || sel > m_files->ListCount())
        return false;
    const QString path = FullPath(m_files->list(sel));
    // The picture of the recent entry is the preview of the file being
    // opened, whatever item was clicked last.
    const QString preview = ExistingPreview(path);
    const LoadResult result = m_host.CargarEsquema(path, 0);
    if (result == LoadResult::Loaded)
        m_host.NuevoReciente(path, preview);
    m_pw->hide();
    close();
    return true;
}

void OpenDialog::image2_Click()
{
    m_pw->hide();
    close();
}

void OpenDialog::Option1_Click()
{
    // The pattern must be set before Dir1_Change reads it. setChecked serves direct calls of this
    // method; it does not emit clicked, so it cannot call back into here.
    m_pattern = QStringLiteral("*.qzm");
    m_option1->setChecked(true);
    Dir1_Change();
}

void OpenDialog::Option2_Click()
{
    m_pattern = QStringLiteral("*");
    m_option2->setChecked(true);
    Dir1_Change();
}

void OpenDialog::thSizeMenu_Click()
{
    // Set before the menu opens, to mark this dialog as the one asking; the picture selector sets
    // 1 for the same menu.
    m_doc.ThOperation = 0;
    // The button's position is relative to the bar, so it is mapped to the dialog and then to the
    // screen. At the initial size the button is at x 457, which gives 457 + 8 in the bar and 473
    // in the dialog.
    const QPoint at = m_tb->mapTo(this, QPoint(m_thSizeMenu->x() + kMargin, m_thSizeMenu->height()));
    m_host.MostrarMenuMiniaturas(mapToGlobal(at));
}

void OpenDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("op1"), true);
}

// Pictures are handed to the list as it is filled, so a new size means clearing, setting the cell
// and listing again. Rows become as high as the icon: Index 2 gives 120 x 90 icons in rows of 90.
void OpenDialog::mThSz_Click(int Index)
{
    const QSize s = ThumbnailSizeOf(Index);
    m_files->Clear();
    m_files->NewIconWidth(s.width());
    m_files->NewIconHeight(s.height());
    m_files->NewItemHeight(s.height());
    Dir1_Change();
}

void OpenDialog::MouseWheel(int notches)
{
    m_files->Scroll(m_files->getScrollValue() + notches);
}

bool OpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_files && event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // One notch is 120 units: 240 gives 2 and -360 gives -3. A smaller movement such as 30
        // divides to 0 and is raised to one notch, so that fine-grained wheels still scroll; a
        // zero delta stays 0.
        const int notches = dy / 120 != 0 ? dy / 120 : (dy > 0 ? 1 : dy < 0 ? -1 : 0);
        // Towards the user (a negative delta) moves the list down.
        for (int i = 0; i < std::abs(notches); ++i)
            MouseWheel(notches < 0 ? 1 : -1);
        // The event ends here even without vertical movement, so the list does not scroll a second
        // time by its own handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The bar keeps its height at the bottom and the list takes the spare width, while the tree only
// changes height. At 490 x 353 the bar is at y 288 and 474 wide, and the list becomes 250 x 272.
// The zero limits stop a small window from giving negative sizes.
void OpenDialog::Layout()
{
    const int cw = width();
    const int ch = height();
    const int tbh = m_tb->height();
    m_tb->setGeometry(kMargin, ch - tbh, cw - 2 * kMargin, tbh);
    m_dir1->resize(m_dir1->width(), std::max(0, ch - tbh - kMargin - m_dir1->y()));
    m_files->setGeometry(m_files->x(), m_files->y(), std::max(0, cw - m_files->x() - kMargin),
                         std::max(0, ch - tbh - kMargin - m_files->y()));
    // The separator and the menu button follow the bar's width, so the bar has to be resized
    // before them.
    m_sep->resize(m_tb->width(), m_sep->height());
    m_thSizeMenu->move(m_tb->width() - m_thSizeMenu->width(), m_thSizeMenu->y());
    m_cdragger->move(cw - m_cdragger->width(), ch - m_cdragger->height());
    m_cdragger->raise();
}

void OpenDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void OpenDialog::closeEvent(QCloseEvent *event)
{
    m_pw->hide();
    QDialog::closeEvent(event);
}

// hide() sends no close event, so the preview needs this handler besides closeEvent.
void OpenDialog::hideEvent(QHideEvent *event)
{
    m_pw->hide();
    QDialog::hideEvent(event);
}

}  // namespace rf

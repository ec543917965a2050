/*
 * Lets the user pick a picture file with a live preview beside the file list.
 * `ShowImageFileDialog` is the way in: it either passes the request to an installed message
 * handler or runs an `ImageFileDialog`, and both ways return a path or an empty text. The dialog
 * builds a `fDialogEx` pane, fits it into Qt's own layout and reloads the preview from its
 * selection signal. The helpers in `modImageOpenDlg` turn the "|"-joined filter text into Qt's
 * form and decide when the FreeImage hint shows.
 */
#include "windows/image_file_dialog.h"

#include "chrome/translate.h"
#include "docfile/thumbnails.h"
#include "controls/pic_scroll.h"
#include "model/idioma.h"
#include "platform/file_names.h"
#include "platform/file_windows.h"
#include "model/settings.h"
#include "pictures/image_info.h"
#include "pictures/picture_loader.h"
#include "platform/message_service.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

// Description and patterns of the built-in list, in order.
struct FilterRow
{
    // Both texts are read as UTF-8 by `BuiltInFilters`, so accented letters depend on the source
    // being compiled with that encoding.
    const char *description;
    const char *patterns;
};

// The first row is the one the dialog preselects, and it repeats the patterns of all rows below. A
// new type therefore needs its own row and an addition to the first. No text may contain "|",
// which separates the fields once they are joined.
constexpr FilterRow kFilters[] = {
    {"Archivos de imagen soportados",
     "*.bmp; *.jpg; *.jpeg; *.gif; *.rle; *.dib; *.ico; *.cur; *.wmf; *.emf; *.qzm; *.png; *.iff; *.pcx; "
     "*.pcd; *.pgm; *.ppm; *.ras; *.psd; *.tif; *.tiff; *.tga; *.mng; *.jng; *.pbm; *.xbm; *.xpm; *.dds; "
     "*.cut; *.lbm"},
    {"BMP - Mapa de Bits", "*.bmp"},
    {"JPG - Imágenes fotográficas", "*.jpg; *.jpeg"},
    {"GIF - Graphics Interchange Format", "*.gif"},
    {"ICO - Iconos", "*.ico"},
    {"CUR - Cursores", "*.cur"},
    {"WMF - Imágenes vectoriales Windows Metafile", "*.wmf"},
    {"EMF - Imágenes vectoriales Enhanced Metafile", "*.emf"},
    {"QZM - Miniaturas de Ramifloxia", "*.qzm"},
    {"PNG - Portable Network Graphics", "*.png"},
    {"IFF - Amiga ILBM", "*.iff"},
    {"PCX - PC Paintbrush", "*.pcx"},
    {"PCD - Fotografías de FotoCD", "*.pcd"},
    {"PGM - Portable Graymap", "*.pgm"},
    {"PPM - Portable Pixelmap", "*.ppm"},
    {"RAS - Sun Raster", "*.ras"},
    {"PSD - Imágenes de Adobe Photoshop", "*.psd"},
    {"TIF - Tagged Image Format", "*.tif; *.tiff"},
    {"TGA - Archivo Targa", "*.tga"},
    {"MNG - Multi-image Network Graphics", "*.mng"},
    {"JNG - JPG Network Graphics", "*.jng"},
    {"PBM - Portable Bitmap", "*.pbm"},
    {"XBM - X-Bitmap", "*.xbm"},
    {"XPM - X-Pixmap", "*.xpm"},
    {"DDS - DirectDraw Surface", "*.dds"},
    {"CUT - Imagen Dr. Halo", "*.cut"},
    {"LBM - Formato Interchange ILBM  de Amiga", "*.lbm"},
    {"RLE - Archivos de longitud codificada", "*.rle"},
    {"DIB - Device Independent Bitmap", "*.dib"},
};

// Types the built-in readers handle: no FreeImage hint for them.
const QString kBuiltInTypes = QStringLiteral("bmp/jpg/jpeg/gif/dib/rle/ico/cur/wmf/emf");

// Pane design sizes in pixels (twips / 15).
constexpr int kPaneWidth = 163;
// Enough for the lowest control: the hint starts at 232 and is 105 high, so it ends at 337.
constexpr int kPaneHeight = 366;
constexpr int kExtraHeight = 150;

} // namespace

// ---- the pane ------------------------------------------------------------------

QString fDialogEx::DesignHint()
{
    return QStringLiteral("Sugerencia: instale el paquete libfreeimage3 para poder leer la imagen seleccionada.");
}

// Places the controls at fixed pixel positions without a layout, so a longer translated text does
// not move its neighbours. The waiting label and the hint start hidden and are shown by
// `PreviewChosenImage`.
fDialogEx::fDialogEx(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fDialogEx"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedWidth(kPaneWidth);
    setMinimumHeight(kPaneHeight);

    m_chkPreview = new QCheckBox(QStringLiteral("Previsualizar"), this);
    m_chkPreview->setObjectName(QStringLiteral("chkPreview"));
    m_chkPreview->setGeometry(3, 8, 89, 16);

    m_lblWait = new QLabel(QStringLiteral("Cargando..."), this);
    m_lblWait->setObjectName(QStringLiteral("lblWait"));
    m_lblWait->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_lblWait->setGeometry(97, 8, 61, 20);
    m_lblWait->hide();

    m_fraPreview = new QFrame(this);
    m_fraPreview->setObjectName(QStringLiteral("fraPreview"));
    m_fraPreview->setFrameShape(QFrame::NoFrame);
    m_fraPreview->setGeometry(3, 30, kPaneWidth, 195);

    m_preview = new ucPicScroll(m_fraPreview);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setGeometry(0, 0, 153, 153);

    m_chkFitMode = new QCheckBox(QStringLiteral("Ver 100%"), m_fraPreview);
    m_chkFitMode->setObjectName(QStringLiteral("chkFitMode"));
    m_chkFitMode->setGeometry(0, 156, 156, 18);

    m_lSug = new QLabel(DesignHint(), this);
    m_lSug->setObjectName(QStringLiteral("lSug"));
    m_lSug->setWordWrap(true);
    m_lSug->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lSug->setGeometry(4, 232, 153, 105);
    m_lSug->hide();

    // `clicked` answers the user's clicks only; setting the box from code would not change the
    // zoom.
    connect(m_chkFitMode, &QCheckBox::clicked, this, [this] { chkFitMode_Click(); });

    // Loading: the texts of the language file, then the preview setting.
    modIdioma::TraducirFormulario(this, QStringLiteral("previewdlg"));
    // Only the exact text "1" ticks the box; another stored value starts the dialog with the
    // preview off.
    m_chkPreview->setChecked(GS(QStringLiteral("advanced"), QStringLiteral("openpreview"), QStringLiteral("1"))
                                 .toString() == QLatin1String("1"));
}

// Changes the scale of the picture already in the scroller; the file is not loaded again.
void fDialogEx::chkFitMode_Click()
{
    if (m_chkFitMode->isChecked())
        m_preview->ZoomReal();
    else
        m_preview->BestFit();
}

// ---- the dialog ---------------------------------------------------------------

ImageFileDialog::ImageFileDialog(QWidget *owner, const QString &filter, const QString &title,
                                 const QString &initialFolder)
    : QFileDialog(owner, title)
{
    setObjectName(QStringLiteral("ImageFileDialog"));
    // The pane depends on this option: a native dialog would offer neither the grid layout nor the
    // child widgets that the steps below look for. `ReadOnly` keeps the user from renaming or
    // deleting files and creating folders here.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setModal(true);
    const QStringList filters = modImageOpenDlg::ToQtFilters(filter);
    setNameFilters(filters);
    // `first()` must not be called on an empty list, which is what a filter text without a usable
    // pair gives.
    if (!filters.isEmpty())
        selectNameFilter(filters.first());
    // An initial folder that does not exist, or that is a file, is ignored, and the dialog keeps
    // its own starting folder.
    if (!initialFolder.isEmpty() && QFileInfo(initialFolder).isDir())
        setDirectory(initialFolder);
    rf::PrepararVentanaArchivos(this);
    m_pane = new fDialogEx(this);
    LayoutPreviewPane();
    // "fileNameEdit" is the object name Qt gives its own name box. If it is not found, the step is
    // skipped and the dialog still works.
    if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->clear();

    // Connected last, so that setting the folder and filters above cannot start a preview.
    connect(this, &QFileDialog::currentChanged, this, &ImageFileDialog::SelectionChanged);
    connect(this, &QFileDialog::directoryEntered, this, [this] { FolderChanged(); });
}

QString ImageFileDialog::ChosenFile() const
{
    // The result is checked first because `selectedFiles()` can hold a highlighted file even after
    // a cancel.
    if (result() != QDialog::Accepted)
        return QString();
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : modImageOpenDlg::TrimAtNull(files.first());
}

// The pane stands to the right of the dialog's own controls, its frame level
// with the top of the file list; the dialog grows by the pane's width and by
// 150 pixels, and is centred on the screen.
void ImageFileDialog::LayoutPreviewPane()
{
    const QSize before = sizeHint().expandedTo(size());
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        // `columnCount()` is the first free column, counted before the pane is added, and the pane
        // spans all existing rows.
        grid->addWidget(m_pane, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    } else {
        // A dialog without its grid: the pane as a plain child at the right.
        m_pane->move(before.width(), 0);
    }
    m_pane->show();
    // With a starting size of 600 x 400 the dialog becomes 763 x 550. On a 1920 x 1080 screen at
    // the origin it then moves to 578, 265.
    const QSize grown(before.width() + kPaneWidth, before.height() + kExtraHeight);
    resize(grown);
    // The owner's screen is preferred, so the dialog opens on the monitor the user is working on.
    // Adding the area's own x and y matters for a second monitor, whose origin is not 0, 0.
    if (QScreen *s = parentWidget() ? parentWidget()->screen() : screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - grown.width()) / 2, area.y() + (area.height() - grown.height()) / 2);
    }
}

void ImageFileDialog::SelectionChanged(const QString &path)
{
    // The box is read at each change of selection, so ticking it takes effect with the next file
    // selected.
    if (m_pane->chkPreview()->isChecked())
        PreviewChosenImage(path);
}

// Keeps a name from the previous folder from being carried into the new one.
void ImageFileDialog::FolderChanged()
{
    if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->clear();
}

void ImageFileDialog::PreviewChosenImage(const QString &rawPath)
{
    const QString path = modImageOpenDlg::TrimAtNull(rawPath);
    if (path.isEmpty() || !pobos::FileExists(path) || QFileInfo(path).isDir())
        return;
    // Loading blocks this thread, so events are run once to let the label paint first. User input
    // is held back meanwhile; otherwise a click could select another file and enter this method
    // again.
    m_pane->lblWait()->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const globalImage::Picture pic = globalImage::LoadImageFile(path, rf::DocumentThumbnails());
    // A file that gives no picture at all (a document without a thumbnail)
    // shows the placeholder, like a refused one.
    m_pane->preview()->setPicture(pic.isNull() ? rf::pictures::PlaceholderPicture() : pic.image);
    // Set both ways for each file, so a hint left by the previous selection disappears when it no
    // longer applies.
    m_pane->lSug()->setVisible(
        modImageOpenDlg::NeedsFreeImageHint(path, InfoImage::FreeImageUsable()));
    const QString realsize = GS(QStringLiteral("advanced"), QStringLiteral("realsize"), QStringLiteral("0")).toString();
    // The picture is fitted only when the setting is "0" and "Ver 100%" is not ticked; otherwise
    // the scroller's scale is left alone.
    if (realsize.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0 && !m_pane->chkFitMode()->isChecked())
        m_pane->preview()->BestFit();
    m_pane->lblWait()->hide();
}

// ---- module -----------------------------------------------------------------------

namespace modImageOpenDlg {

QString BuiltInFilters()
{
    QStringList parts;
    for (const FilterRow &r : kFilters) {
        parts << QString::fromUtf8(r.description) << QString::fromUtf8(r.patterns);
    }
    return parts.join(QLatin1Char('|'));
}

// Section "filters" of the language file replaces the whole built-in list; the two are not merged.
QString ImageFileFilters()
{
    const QString fromFile =
        modIdioma::GetKeyValue(modIdioma::ArchivoActual(), QStringLiteral("filters"), 0);
    return fromFile.isEmpty() ? BuiltInFilters() : fromFile;
}

QStringList ToQtFilters(const QString &filter)
{
    const QStringList parts = TrimAtNull(filter).split(QLatin1Char('|'));
    QStringList out;
    // Walks the fields in pairs: "TIF|*.tif; *.tiff" becomes "TIF (*.tif *.tiff)". A last
    // description without patterns is left out, and an empty text gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty())
                patterns << t;
        }
        // A pair whose patterns are blank is dropped, so positions in the result can differ from
        // those in the source text.
        if (patterns.isEmpty())
            continue;
        // Qt takes the patterns from the last pair of brackets; the
        // description keeps its own text before them.
        out << parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString TrimAtNull(const QString &text)
{
    const qsizetype n = text.indexOf(QChar(u'\0'));
    return n < 0 ? text : text.left(n);
}

// The extension is searched for within the slash-joined list, ignoring case: "JPG" is found and
// gives no hint, "png" is not found and gives one. With FreeImage present the path is not looked
// at.
bool NeedsFreeImageHint(const QString &path, bool freeImageAvailable)
{
    if (freeImageAvailable)
        return false;
    // The empty extension occurs in every text: no hint for it.
    return !kBuiltInTypes.contains(pobos::ExtensionOf(path), Qt::CaseInsensitive);
}

QString ShowImageFileDialog(QWidget *owner, const QString &filter, const QString &title,
                            const QString &initialFolder)
{
    rf::MessageHandler &handler = rf::MessageService::handler();
    // The handler's type decides: one that is not a `DefaultMessageHandler` or derived from it
    // answers instead of the dialog.
    if (!dynamic_cast<rf::DefaultMessageHandler *>(&handler)) {
        // A scripted handler answers the request (no dialog is shown).
        rf::FileRequest req;
        req.title = title;
        req.folder = initialFolder;
        const QStringList filters = ToQtFilters(filter);
        // Qt separates name filters with ";;", and the first is named as selected, just as the
        // real dialog preselects it.
        req.filter = filters.join(QStringLiteral(";;"));
        req.selectedFilter = filters.isEmpty() ? QString() : filters.first();
        return TrimAtNull(handler.openFile(owner, req));
    }
    ImageFileDialog dialog(owner, filter, title, initialFolder);
    dialog.exec();
    // The pane goes with the dialog when this returns.
    return dialog.ChosenFile();
}

} // namespace modImageOpenDlg

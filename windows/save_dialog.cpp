/*
 * Lets the user pick a folder and a file name and hands the resulting path to the writer stored
 * for the current Tipo. Selecting a folder in the tree emits Change, which refills the file list,
 * and clicking a file copies its stem into the name box. The save step joins folder, name and
 * extension, asks before replacing a file, runs the writer and closes or stays open according to
 * its outcome. The constructor registers no writer, so SetWriter has to be called before a save
 * can succeed. The tree fills in the background and therefore repeats its scroll to the chosen
 * folder until the user acts in it.
 */
#include "windows/save_dialog.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "platform/message_service.h"
#include "platform/repaint_now.h"
#include "windows/common_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace rf {

namespace {

// Design positions are in twips; widgets take pixels (15 twips a pixel).
QRect Twips(int left, int top, int width, int height)
{
    // The division is integral and drops a remainder; the positions used here are multiples of 15,
    // so 6615 by 285 twips gives exactly 441 by 19 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace

// ---- FolderView --------------------------------------------------------------

FolderView::FolderView(QWidget *parent) : QTreeView(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    // Column 0 holds the folder name; the model's further columns (size, type, date) are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setRootIsDecorated(true);  // HasButtons
    setExpandsOnDoubleClick(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Has to come after setModel, which gives the view a new selection model; a connection made
    // earlier would not reach it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentFolderChanged(current); });
    // The model reads folders in the background: the selected folder gets
    // its row (and the rows above it their children) only later, so the
    // scroll to it is repeated as they come in, until the user takes over.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &) { ScheduleScroll(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { ScheduleScroll(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { ScheduleScroll(); });
    // The scroll bar is a widget of its own, so dragging it does not pass through viewportEvent
    // and needs this separate hook.
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { m_scrollPending = false; });
}

// Two flags work together: m_scrollPending says a scroll is still wanted, m_scrollQueued that a
// timer is already waiting. A burst of model signals thus leads to a single scroll. The pending
// flag stays set after the scroll, so rows that arrive later trigger another one.
void FolderView::ScheduleScroll()
{
    if (!m_scrollPending || m_scrollQueued)
        return;
    m_scrollQueued = true;
    // A zero timer runs once control is back in the event loop, after the view has dealt with the
    // new rows. With `this` as context the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_scrollQueued = false;
        // The user may have pressed a key or the mouse between queueing and now; the scroll would
        // then pull the tree away from them.
        if (!m_scrollPending)
            return;
        const QModelIndex idx = currentIndex();
        if (!idx.isValid())
            return;
        // Parents whose rows came in late are still collapsed, and a row under a collapsed parent
        // cannot be scrolled to.
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            expand(p);
        scrollTo(idx, QAbstractItemView::PositionAtCenter);
    });
}

// The folder may be set before the window is visible, as SaveDialog's constructor does, so the
// scroll is asked for again once the view has been shown.
void FolderView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    ScheduleScroll();
}

// Mouse and wheel events of a scroll area arrive at its viewport, hence this override. The event
// is still passed on, so clicks and scrolling work as usual.
bool FolderView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_scrollPending = false;  // the user moves in the tree now
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void FolderView::keyPressEvent(QKeyEvent *event)
{
    // Cleared before the key is handled, so a scroll already queued cannot undo the move the key
    // makes.
    m_scrollPending = false;
    QTreeView::keyPressEvent(event);
}

// Stores the absolute, cleaned path: "/srv/a/../docs/" becomes "/srv/docs". The result is true for
// any existing folder, even if the model has no index for it; in that case just the tree selection
// is left as it was. Change is emitted once, at the end, and not at all when the folder is already
// the current one.
bool FolderView::setPath(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    const QModelIndex idx = m_model->index(clean);
    if (idx.isValid()) {
        // setCurrentIndex calls currentFolderChanged at once; without the flag that would emit
        // Change in the middle of this function, before the scroll is set up.
        m_settingPath = true;
        // The tree opens down to the folder, not collapsed at the root.
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            expand(p);
        setCurrentIndex(idx);
        scrollTo(idx, QAbstractItemView::PositionAtCenter);
        m_settingPath = false;
        m_scrollPending = true;
        ScheduleScroll();
    }
    if (clean != m_path) {
        // Stored before the signal, because Dir1_Change reads path() to list the files.
        m_path = clean;
        emit Change();
    }
    return true;
}

// Handles selections made in the tree itself; those made by setPath are turned away by
// m_settingPath. Landing on the folder already held raises no signal, so the file list is not read
// again.
void FolderView::currentFolderChanged(const QModelIndex &current)
{
    if (m_settingPath || !current.isValid())
        return;
    const QString folder = QDir::cleanPath(m_model->filePath(current));
    if (folder.isEmpty() || folder == m_path)
        return;
    m_path = folder;
    emit Change();
}

// Accepts either kind of slash at the end: "/" stays "/", while "/srv/docs" becomes "/srv/docs/".
// An empty folder gives "/".
QString AddSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// ---- writers ------------------------------------------------------------------

SaveWriter DocumentWriter(Document &doc, ThumbnailSource thumbnail)
{
    // The document is captured by reference and must outlive the writer, while the thumbnail
    // source is copied into it.
    return [&doc, thumbnail](const QString &path, QWidget *parent) {
        QString error;
        if (!GuardarEsquema(doc, path, true, thumbnail, &error)) {
            AvisarGuardado(path, error, parent);
            return SaveOutcome::Failed;
        }
        return SaveOutcome::Done;
    };
}

// Both the document and the flatten hooks are held by reference, so the owner has to keep the two
// alive as long as this writer is registered.
SaveWriter BitmapWriter(Document &doc, const FlattenHost &hooks)
{
    return [&doc, &hooks](const QString &path, QWidget *parent) {
        // A question just closed over the windows (the file is there
        // already) shows them again before the page is flattened and
        // written: a large page takes a while, and no event runs meanwhile.
        RepaintShownWindows();
        QString error;
        if (!GuardarBitmap(doc, path, nullptr, 0, false, hooks, &error)) {
            AvisarBitmap(path, error, parent);
            return SaveOutcome::Failed;
        }
        return SaveOutcome::Done;
    };
}

// ---- SaveDialog -----------------------------------------------------------------

SaveDialog::SaveDialog(Document &doc, SaveHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_doc(doc), m_host(host)
{
    setObjectName(QStringLiteral("sv"));
    setWindowTitle(QStringLiteral("Guardar esquema"));
    setFixedSize(7215 / 15, 4590 / 15);

    m_dir1 = new FolderView(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setGeometry(Twips(120, 120, 3375, 3375));

    m_file1 = new QListWidget(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setGeometry(Twips(3600, 120, 3495, 3405));

    m_text1 = new QLineEdit(QStringLiteral("nuevo esquema 1"), this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setToolTip(QStringLiteral("Introducir un nombre de archivo"));
    m_text1->setGeometry(Twips(120, 3600, 6615, 285));

    m_ext = new QLabel(QStringLiteral(".qzm"), this);
    m_ext->setObjectName(QStringLiteral("ext"));
    m_ext->move(6720 / 15 + 2, 3600 / 15 + 2);
    m_ext->adjustSize();

    m_image1 = new QPushButton(QStringLiteral("Guardar"), this);
    m_image1->setObjectName(QStringLiteral("image1"));
    m_image1->setGeometry(Twips(120, 4080, 1095, 375));
    // As the default button it also answers Enter typed in the name box.
    m_image1->setDefault(true);

    m_image2 = new QPushButton(QStringLiteral("Cancelar"), this);
    m_image2->setObjectName(QStringLiteral("image2"));
    m_image2->setGeometry(Twips(1320, 4080, 1095, 375));

    m_hp1 = new hP(this, m_doc.eMenu);
    m_hp1->setObjectName(QStringLiteral("hp1"));
    m_hp1->setGeometry(Twips(6720, 4080, 375, 375));

    // The signals are connected before the first setPath at the end of the constructor; it is that
    // call's Change that fills the file list for the starting folder.
    connect(m_dir1, &FolderView::Change, this, &SaveDialog::Dir1_Change);
    connect(m_file1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { File1_Click(item->text()); });
    connect(m_file1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { File1_DblClick(item->text()); });
    connect(m_image1, &QPushButton::clicked, this, [this] { image1_Click(); });
    connect(m_image2, &QPushButton::clicked, this, &SaveDialog::image2_Click);
    connect(m_hp1, &hP::Click, this, &SaveDialog::hp1_Click);

    // Load: the window has no translation table, so the design texts stay.
    modIdioma::TraducirFormulario(this, QStringLiteral("sv"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    // The last folder used is tried first. If it has since been removed setPath returns false and
    // the home folder is taken instead.
    if (!m_doc.UltimaRuta.isEmpty() && m_dir1->setPath(m_doc.UltimaRuta))
        return;
    m_dir1->setPath(QDir::homePath());
}

SaveDialog::~SaveDialog() = default;

// An empty result marks an unknown Tipo; 4 belongs to that group, as the numbering skips it.
QString SaveDialog::ExtensionOf(int tipo)
{
    switch (tipo) {
    case 0: return QStringLiteral("qzm");
    case 1: return QStringLiteral("html");
    case 2: return QStringLiteral("bmp");
    case 3: return QStringLiteral("gif");
    case 5: return QStringLiteral("jpg");
    case 6: return QStringLiteral("pdf");
    default: return QString();
    }
}

void SaveDialog::setTipo(int value)
{
    m_tipo = value;
    const QString e = ExtensionOf(value);
    // An unknown Tipo is stored all the same, but the label keeps its former text.
    if (!e.isEmpty()) {
        m_ext->setText(QLatin1Char('.') + e);
        m_ext->adjustSize();
    }
}

QString SaveDialog::GetExt(int) const
{
    return QLatin1Char('.') + ExtensionOf(m_tipo);
}

// An empty function removes the entry instead of storing it, so HasWriter is true just for a Tipo
// that can really be run. A second writer for the same Tipo replaces the first.
void SaveDialog::SetWriter(int tipo, SaveWriter writer)
{
    if (writer)
        m_writers.insert(tipo, std::move(writer));
    else
        m_writers.remove(tipo);
}

void SaveDialog::Dir1_Change()
{
    m_file1->clear();
    const QDir dir(m_dir1->path());
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    m_file1->addItems(names);
}

void SaveDialog::File1_Click(const QString &name)
{
    // The stem: everything before the last dot, so "informe.html" gives
    // "informe" (saved again as "informe.html", not "informe..html") and
    // "a.b.qzm" gives "a.b". A name without a dot, or whose only dot leads
    // it (".perfil"), stays whole: its stem would be empty.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // lastIndexOf gives -1 without a dot and 0 for a leading one, and both fail this test.
    m_text1->setText(dot > 0 ? name.left(dot) : name);
}

// The name has to reach Text1 first, since the save step builds its path from there. The extension
// comes from Tipo, not from the file clicked: "plan.bmp" under Tipo 0 targets "plan.qzm".
void SaveDialog::File1_DblClick(const QString &name)
{
    File1_Click(name);
    image1_Click();
}

QString SaveDialog::TargetPath() const
{
    // A name typed as an absolute path is taken as it is.
    const QString name = m_text1->text();
    if (QDir::isAbsolutePath(name))
        return name + GetExt();
    // With folder "/srv/docs", name "plan" and Tipo 6 the path is "/srv/docs/plan.pdf".
    return AddSeparator(m_dir1->path()) + name + GetExt();
}

bool SaveDialog::image1_Click()
{
    using modIdioma::LeerMensaje;
    // Stored before the checks, so the folder is remembered even when the name is refused or the
    // save is cancelled later.
    m_doc.UltimaRuta = m_dir1->path();

    if (m_text1->text().trimmed().isEmpty()) {
        MsgBox(LeerMensaje(QStringLiteral("svnoname")), MsgExclamation, windowTitle(), this);
        m_text1->setFocus();
        return false;
    }

    // Worked out once, so the path tested for an existing file is the same one the writer
    // receives.
    const QString target = TargetPath();
    if (QFileInfo::exists(target)) {
        const QString question = LeerMensaje(6) + QStringLiteral(" \"") + m_text1->text() +
                                 QStringLiteral("\" ") + LeerMensaje(35);
        // Anything but Yes returns to the open window, where another name can be typed.
        if (MsgBox(question, MsgYesNo | MsgExclamation, LeerMensaje(QStringLiteral("c11")), this) != AnswerYes)
            return false;
        // The file stays until its writer has a complete replacement.
    }

    const auto writer = m_writers.constFind(m_tipo);
    if (writer == m_writers.constEnd() || !*writer) {
        MsgBox(LeerMensaje(QStringLiteral("svnotavailable")), MsgInformation, windowTitle(), this);
        // Without a writer there is nothing to retry here, so the window closes as rejected; true
        // tells the caller that it closed, not that a file was written.
        reject();
        return true;
    }
    // Failed keeps the window open without a further message, since the writer has already told
    // the user. Done leaves the switch and closes the window as accepted.
    switch ((*writer)(target, this)) {
    case SaveOutcome::Failed:
        return false;
    case SaveOutcome::Cancelled:
        reject();
        return true;
    case SaveOutcome::Done:
        break;
    }
    accept();
    return true;
}

void SaveDialog::image2_Click()
{
    // Leaves without touching UltimaRuta, so a folder merely browsed to is not remembered.
    reject();
}

void SaveDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("sv1"), false);
}

}  // namespace rf

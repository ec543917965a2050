/*
 * Edits one box of the document in a small non-modal window: its text or its picture on two tabs,
 * and its link on a page laid over them. Load copies the box's values into the fields, and Accept
 * writes them back when the user confirms, after which Finish redraws and closes. Until then the
 * fields are only a draft, except that the transparency and 100% buttons write to the document
 * themselves. Because the document can change while the window is open, the dialog observes it and
 * keeps `m_box` on the same box when others are deleted.
 */
#include "app/box_edit_dialog.h"
#include "controls/help_button.h"

#include "app/box_edit_host.h"
#include "platform/file_names.h"
#include "app/ventanas.h"
#include "chrome/translate.h"
#include "controls/char_map.h"
#include "controls/tab_strip.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "pictures/image_info.h"
#include "pictures/picture_loader.h"
#include "platform/message_service.h"
#include "windows/common_dialogs.h"
#include "windows/image_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWheelEvent>

namespace {

// Prefix put before the name of a picture the box already holds. Accept takes a source beginning
// with it as "no new file", so the text must keep this form from Load to Accept.
const QString kQzm = QStringLiteral("qzm://");

QPushButton *Button(const char *name, const QString &text, const QRect &r, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // The object name is the key by which button() finds the widget later.
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    // In a QDialog an auto-default button is pressed by Enter typed in a line edit; turning it off
    // keeps Enter in the link fields from setting off a button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ------------------------------------------------------------------- dialog

BoxEditDialog::BoxEditDialog(BoxEditHost &host, int boxIndex)
    : QDialog(host.Window(), Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_host(host), m_box(boxIndex)
{
    setObjectName(QStringLiteral("tx"));
    setWindowTitle(QStringLiteral("Cuadro"));
    // close() also destroys the dialog, so it must be created with new, as Abrir does, and not
    // used after control returns to the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(386, 246);

    m_tabs = new ctlTabs(this);
    m_tabs->setObjectName(QStringLiteral("ctabs"));
    m_tabs->setGeometry(16, 16, 353, 177);
    m_tabs->setTabs(2);
    m_tabs->setCaption(1, QStringLiteral("Texto"));
    m_tabs->setCaption(2, QStringLiteral("Imagen"));
    m_tabs->setFitContainers(true);

    // All three pages take the same rectangle on the tab control, so which one is seen depends on
    // show, hide and raise alone (see ShowTab).
    auto page = [this](const char *name) {
        auto *f = new QFrame(m_tabs);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::NoFrame);
        f->setGeometry(8, 28, 337, 141);
        return f;
    };
    m_frame1 = page("Frame1");
    m_text1 = new QPlainTextEdit(m_frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(0, 0, 337, 137);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    m_text1->installEventFilter(this);

    m_frame2 = page("Frame2");
    m_prev = new ucPicScroll(m_frame2);
    m_prev->setObjectName(QStringLiteral("prev"));
    m_prev->setGeometry(0, 0, 337, 113);
    m_frame2->installEventFilter(this);
    m_prev->installEventFilter(this);
    m_text2 = new QLineEdit(m_frame2);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setReadOnly(true);
    m_text2->setGeometry(0, 120, 233, 19);
    auto *command1 = Button("command1", QStringLiteral("Buscar"), QRect(240, 120, 49, 19), m_frame2);
    auto *p100 = Button("p100", QStringLiteral("100%"), QRect(296, 120, 41, 19), m_frame2);

    m_frame5 = page("Frame5");
    const char *captions[3] = {"Página web:", "Esquema:", "Programa:"};
    for (int i = 0; i < 3; ++i) {
        m_enlace[i] = new QRadioButton(QString::fromUtf8(captions[i]), m_frame5);
        m_enlace[i]->setObjectName(QStringLiteral("enlace(%1)").arg(i));
        m_enlace[i]->setGeometry(8, 32 + 24 * i, 88, 19);
        m_tenlace[i] = new QLineEdit(m_frame5);
        m_tenlace[i]->setObjectName(QStringLiteral("tenlace(%1)").arg(i));
        m_tenlace[i]->setGeometry(96, 32 + 24 * i, i == 0 ? 233 : 209, 19);
        // Switching radio buttons sends toggled twice, once for the one going off; only the one
        // coming on sets the type.
        connect(m_enlace[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_linkType = i;
        });
        // Text set by code counts as an edit too, which is how a link put in by Load or
        // examinar_Click gets written by Accept.
        connect(m_tenlace[i], &QLineEdit::textChanged, this, [this, i] { m_linkEdited[i] = true; });
    }
    // The signals are already connected, so checking the button sets `m_linkType` to 0 and the
    // text below marks field 0 as edited. Both must be reset after these calls, not before.
    m_enlace[0]->setChecked(true);
    m_linkType = -1;  // empty until the user or the box chooses
    m_tenlace[0]->setText(QStringLiteral("http://www."));
    m_linkEdited[0] = false;  // the usual beginning alone is no target
    // Button i serves field i + 1, since the web address has no file to browse for: tops 56 and 80
    // match the rows 32 + 24 * 1 and 32 + 24 * 2.
    for (int i = 0; i < 2; ++i) {
        auto *b = Button(i == 0 ? "examinar(0)" : "examinar(1)", QStringLiteral("..."),
                         QRect(312, 56 + 24 * i, 25, 19), m_frame5);
        connect(b, &QPushButton::clicked, this, [this, i] { examinar_Click(i); });
    }
    m_frame5->hide();

    auto *image1 = Button("image1", QStringLiteral("Aceptar"), QRect(16, 208, 73, 25), this);
    auto *image2 = Button("image2", QStringLiteral("Cancelar"), QRect(96, 208, 81, 25), this);
    m_cLinkBtn = Button("cLinkBtn", QStringLiteral("      Enlace..."), QRect(195, 208, 78, 25), this);
    m_cLinkBtn->setCheckable(true);
    // Lies on top of cLinkBtn, in the room left by the spaces before its caption. It is made after
    // the button so that it stacks above it. The box says whether there is a link; the button only
    // opens the page.
    m_cLink = new QCheckBox(this);
    m_cLink->setObjectName(QStringLiteral("cLink"));
    m_cLink->setGeometry(202, 214, 13, 13);
    auto *cSimb = Button("cSimb", QStringLiteral("Ω"), QRect(280, 208, 25, 25), this);
    // Design text; the language file replaces it.
    cSimb->setToolTip(QStringLiteral("Símbolos y caracteres espe" "ciales"));
    auto *image3 = Button("image3", QString(), QRect(312, 208, 25, 25), this);
    image3->setToolTip(QStringLiteral("Transparente"));
    image3->setIcon(QIcon(QPixmap::fromImage([] {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
        p.drawRect(2, 3, 11, 10);
        return img;
    }())));
    auto *hp1 = new hP(this, m_host.Doc().eMenu);
    hp1->setObjectName(QStringLiteral("hp1"));
    hp1->setGeometry(QRect(344, 208, 25, 25));

    connect(m_tabs, &ctlTabs::TabClick, this, [this](qint16, qint16 NewTab) { ShowTab(NewTab); });
    connect(image1, &QPushButton::clicked, this, &BoxEditDialog::image1_Click);
    connect(image2, &QPushButton::clicked, this, &BoxEditDialog::image2_Click);
    connect(image3, &QPushButton::clicked, this, &BoxEditDialog::image3_Click);
    connect(p100, &QPushButton::clicked, this, &BoxEditDialog::p100_Click);
    connect(command1, &QPushButton::clicked, this, &BoxEditDialog::command1_Click);
    connect(cSimb, &QPushButton::clicked, this, &BoxEditDialog::cSimb_Click);
    connect(hp1, &hP::Click, this, &BoxEditDialog::hp1_Click);
    connect(m_cLinkBtn, &QPushButton::clicked, this, &BoxEditDialog::cLinkBtn_Click);

    // From here on the dialog hears of deletions; the destructor must undo this, or the document
    // would call a destroyed observer.
    m_host.Doc().AddObserver(this);
    if (QScreen *s = m_host.Window()->screen())
        move(s->availableGeometry().center() - rect().center());
    Load();
}

BoxEditDialog::~BoxEditDialog()
{
    m_host.Doc().RemoveObserver(this);
}

// Keeps a single dialog open: an earlier one is closed and destroyed at once, without Accept, so
// its unsaved fields are lost. The new one edits the box selected at this moment and does not
// follow a later change of selection.
BoxEditDialog *BoxEditDialog::Abrir(BoxEditHost &host)
{
    if (QWidget *old = rf::Ventanas::Find(QStringLiteral("tx"))) {
        old->close();
        delete old;
    }
    rf::Document &doc = host.Doc();
    auto *d = new BoxEditDialog(host, doc.cuadrosel());
    rf::Ventanas::Track(QStringLiteral("tx"), d);
    d->show();
    // Opened from a press on the main window: the dialog takes the keyboard,
    // or typed keys would reach the window's shortcuts.
    d->raise();
    d->activateWindow();
    if (!doc.Box(d->BoxIndex()).UsePicture)
        d->Text1()->setFocus(Qt::ActiveWindowFocusReason);
    // The text field shows the box's alignment; justified shows as left.
    const int al = doc.Box(d->BoxIndex()).Alignment;
    // Only the look of the field: 2 centres, 1 goes right, any other value left. Accept takes
    // plain text, so nothing of this reaches the box.
    d->Text1()->document()->setDefaultTextOption(
        QTextOption(al == 2 ? Qt::AlignHCenter : (al == 1 ? Qt::AlignRight : Qt::AlignLeft)));
    return d;
}

// Searches all descendants by object name, for instance "examinar(0)"; null when no push button
// has that name.
QPushButton *BoxEditDialog::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

int BoxEditDialog::SelectedTab() const
{
    return m_tabs->SelectedTab();
}

void BoxEditDialog::Load()
{
    modIdioma::TraducirFormulario(this, QStringLiteral("tx"));
    modMisc::ApplyDialogLook(this, m_host.Doc().eMenu);
    // Makes the next focus on the text select all of it (see eventFilter).
    m_firstFocus = false;

    const rf::Document &d = m_host.Doc();
    if (!d.IsValidIndex(m_box))
        return;
    const rf::BoxData &b = d.Box(m_box);
    // Kept to 0..2 because it indexes the three link fields: a stored 7 becomes 2, a -1 becomes 0.
    const int lt = std::clamp<int>(b.LinkType, 0, 2);
    if (b.Hyperlink.isEmpty()) {
        m_cLink->setChecked(false);
    } else {
        m_cLink->setChecked(true);
        m_enlace[lt]->setChecked(true);
        // Needed for type 0: its radio button is already checked since the constructor, so
        // setChecked sends no signal and `m_linkType` would stay at -1.
        m_linkType = lt;
        m_tenlace[lt]->setText(b.Hyperlink);
    }
    if (!b.UsePicture) {
        m_tabs->setSelectedTab(1);
        m_text1->setPlainText(b.Caption);
        m_text1->setFocus();
    } else {
        m_text2->setText(kQzm + b.PictureName);
        const auto pic = globalImage::PictureFromPicArray(b.PicArray, b.PictureName);
        m_prev->setPicture(pic.image);
        m_prev->BestFit();
        m_tabs->setSelectedTab(2);
    }
    QFont f = m_text1->font();
    // Only the family follows the box; the size stays that of the field, so large captions remain
    // easy to edit.
    f.setFamily(b.FontName);
    m_text1->setFont(f);
    m_host.PunteroNormal();
}

void BoxEditDialog::ShowTab(int tab)
{
    if (tab == 1) {
        m_frame1->show();
        m_frame1->raise();
        m_frame2->hide();
    } else if (tab == 2) {
        m_frame2->show();
        m_frame2->raise();
        m_frame1->hide();
    }
    // The link page shares the rectangle of the tab pages, so the raise above would bury it while
    // its button is still down.
    if (m_frame5->isVisible())
        m_frame5->raise();
}

void BoxEditDialog::cLinkBtn_Click()
{
    // The button keeps its own down state.
    if (m_cLinkBtn->isChecked()) {
        // Opening or closing the page leaves the link as it is: Accept looks at the cLink check
        // box, not at this button.
        m_frame5->show();
        m_frame5->raise();
    } else {
        m_frame5->hide();
    }
}

void BoxEditDialog::examinar_Click(int Index)
{
    if (Index < 0 || Index > 1)
        return;
    const QString path = pobos::ShowOpenDialog(this, QStringLiteral("Buscar archivo"), QDir::rootPath());
    // Fills the field and, through textChanged, marks it edited; the radio button is not moved, so
    // the target counts only if its type is the one chosen.
    if (!path.isEmpty())
        m_tenlace[Index + 1]->setText(path);
}

void BoxEditDialog::command1_Click()
{
    const QString path = modImageOpenDlg::ShowImageFileDialog(
        this, modImageOpenDlg::ImageFileFilters(), modIdioma::LeerMensaje(QStringLiteral("m13")),
        m_host.Doc().UltimaRuta);
    if (path.isEmpty())
        return;
    // Only the path and the preview change here; Accept reads the file again from this path when
    // the user confirms.
    m_text2->setText(path);
    const auto pic = globalImage::LoadImageFile(path, rf::DocumentThumbnails());
    m_prev->setPicture(pic.image);
    m_prev->BestFit();
    m_host.Doc().UltimaRuta = pobos::FolderOf(path);
}

void BoxEditDialog::WheelMove(bool bDown)
{
    if (bDown)
        m_prev->ZoomOut();
    else
        m_prev->ZoomIn();
}

// Writes the fields to the box, first the text or picture, then the link. Returns false, with
// nothing written, when the box no longer exists or the new file gives no picture; the caller then
// leaves the dialog open.
bool BoxEditDialog::Accept()
{
    rf::Document &d = m_host.Doc();
    if (!d.IsValidIndex(m_box))
        return false;
    if (SelectedTab() == 1) {
        d.SetBoxValue(m_box, rf::BoxProp::Caption, m_text1->toPlainText());
        d.SetBoxValue(m_box, rf::BoxProp::UsePicture, false);
    } else if (SelectedTab() == 2) {
        const QString source = m_text2->text();
        if (!source.startsWith(kQzm) && !source.isEmpty()) {
            QByteArray bytes;
            QString error;
            if (rf::IsBinary(source))
                bytes = rf::GetThumbnailBits(source);
            else
                bytes = rf::ReadFile(source, &error);
            // Decoded as a trial before the first write, from the very bytes that will be stored;
            // empty bytes stand for a failed read.
            const auto pic = bytes.isEmpty() ? globalImage::Picture() : globalImage::PictureFromPicArray(bytes);
            if (bytes.isEmpty() || pic.isNull() || pic.placeholder || pic.errorNumber != 0) {
                // A file that gives no picture changes nothing in the box.
                rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("f1")).arg(source), rf::MsgExclamation,
                           modIdioma::LeerMensaje(QStringLiteral("c6")), this);
                return false;
            }
            d.SetBoxValue(m_box, rf::BoxProp::PicArray, bytes);
            d.SetBoxValue(m_box, rf::BoxProp::PictureName, pobos::FileNameOf(source));
        }
        // Without a new file the box keeps the picture it holds.
        d.SetBoxValue(m_box, rf::BoxProp::Caption, QString());
        // The caption is cleared along with this, so a box turned into a picture loses its text.
        d.SetBoxValue(m_box, rf::BoxProp::UsePicture, true);
    }
    if (m_cLink->isChecked()) {
        // The target in the field of the type chosen now.
        const int type = m_linkType < 0 ? 0 : m_linkType;
        // With no type chosen, `m_linkType` is -1 and counts as 0, the web address, which also
        // keeps the array index below in range.
        d.SetBoxValue(m_box, rf::BoxProp::LinkType, type);
        d.SetBoxValue(m_box, rf::BoxProp::Hyperlink, m_linkEdited[type] ? m_tenlace[type]->text() : QString());
    } else {
        d.SetBoxValue(m_box, rf::BoxProp::Hyperlink, QString());
    }
    return true;
}

void BoxEditDialog::Finish()
{
    if (m_charMap)
        m_charMap->close();
    m_host.RedibujarTodo();
    // Set before close(), so that a box removed before the object is destroyed does not queue a
    // second close.
    m_closing = true;
    close();
}

void BoxEditDialog::image1_Click()
{
    // A refused Accept keeps the window open with its fields intact, so the user can pick another
    // file.
    if (Accept())
        Finish();
}

void BoxEditDialog::image2_Click()
{
    m_closing = true;
    close();
}

void BoxEditDialog::image3_Click()
{
    rf::Document &d = m_host.Doc();
    if (!d.IsValidIndex(m_box))
        return;
    d.SetBoxValue(m_box, rf::BoxProp::TRANSPARENT, !d.Box(m_box).TRANSPARENT);
    // Goes on as the accept button does, so the text, picture and link in the fields are written
    // as well.
    image1_Click();
}

void BoxEditDialog::p100_Click()
{
    rf::Document &d = m_host.Doc();
    if (!d.IsValidIndex(m_box))
        return;
    const InfoImage::ImageInfo info = InfoImage::ReadImageInfoOf(d.Box(m_box).PicArray);
    if (info.type != InfoImage::kUnknown) {
        // Pixels to twips at 15 a pixel: a stored picture of 200 by 100 gives a box of 3000 by
        // 1500. The size comes from the bytes in the box, not from the preview.
        d.SetBoxValue(m_box, rf::BoxProp::Width, double(info.width) * 15.0);
        d.SetBoxValue(m_box, rf::BoxProp::Height, double(info.height) * 15.0);
    } else {
        rf::MsgBox(modIdioma::LeerMensaje(40), rf::MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), this);
    }
    // Finish without Accept: the window closes and what was typed in the fields is dropped.
    Finish();
}

void BoxEditDialog::cSimb_Click()
{
    const rf::Document &d = m_host.Doc();
    const QString face = d.IsValidIndex(m_box) ? d.Box(m_box).FontName : QString();
    if (m_charMap)
        m_charMap->close();
    // The character map asks for its target each time through this guarded pointer, which turns
    // null once the dialog is destroyed, so it gets no field rather than a dangling one.
    QPointer<BoxEditDialog> self(this);
    m_charMap = new CharMapWindow(this, face, [self]() -> QPlainTextEdit * { return self ? self->Text1() : nullptr; });
    m_charMap->show();
}

void BoxEditDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("tx0"), false);
}

bool BoxEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text1) {
        // Only the first focus selects everything, so typing replaces the caption; later ones
        // leave the user's cursor and selection alone.
        if (event->type() == QEvent::FocusIn && !m_firstFocus) {
            m_firstFocus = true;
            m_text1->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Both Enter keys accept the dialog, whatever modifiers are held. The event ends here,
            // so no line break enters the text.
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                image1_Click();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            if (SelectedTab() != 1)
                m_tabs->setSelectedTab(1);
        }
    }
    if ((watched == m_frame2 || watched == m_prev) && event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        // A purely sideways turn has a vertical delta of 0: it does not zoom, but is swallowed all
        // the same.
        if (we->angleDelta().y() != 0)
            WheelMove(we->angleDelta().y() < 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A deletion moves every later box down (BoxReplaced for each, in index
// order) and then drops the highest element (BoxRemoved): the first index
// of that run is the box that went.
void BoxEditDialog::BoxReplaced(int index)
{
    // `m_runNext` is the index that would continue the run; any other index starts a new run at
    // itself.
    if (index == m_runNext) {
        ++m_runNext;
    } else {
        m_runStart = index;
        m_runNext = index + 1;
    }
}

// Anything else between two notifications ends a run.
void BoxEditDialog::BoxAdded(int)
{
    // With both at -1 no index can continue the run, so the next BoxReplaced begins afresh.
    m_runStart = m_runNext = -1;
}

void BoxEditDialog::BoxPropertyChanged(int, rf::BoxProp)
{
    m_runStart = m_runNext = -1;
}

void BoxEditDialog::BoxUpdateRequested(int)
{
    m_runStart = m_runNext = -1;
}

void BoxEditDialog::LinksChanged()
{
    m_runStart = m_runNext = -1;
}

void BoxEditDialog::CurrentBoxChanged(int)
{
    m_runStart = m_runNext = -1;
}

void BoxEditDialog::PageSizeChanged()
{
    m_runStart = m_runNext = -1;
}

void BoxEditDialog::BoxRemoved(int index)
{
    // With boxes 0 to 4, deleting 1 gives BoxReplaced 1, 2, 3 and then BoxRemoved 4: the run
    // starts at 1 and expects 4, so 1 is the box that went. Deleting the last box gives no run,
    // and the index itself is the answer.
    const int deleted = (m_runStart >= 0 && m_runNext == index) ? m_runStart : index;
    m_runStart = m_runNext = -1;
    if (m_closing)
        return;
    if (deleted == m_box) {
        m_closing = true;
        // No valid index any more, so a button pressed before the queued close finds no box to
        // write to.
        m_box = -1;
        // Closed once the deletion is done.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (deleted < m_box) {
        // The edited box moved down one place: after deleting 1, box 3 is now box 2. A deletion
        // above it needs no change.
        --m_box;
    }
}

/*
 * Shows a single window that scans an image, previews it and puts it into the host's document as a
 * new picture box. The buttons pass their position to a click handler. A successful acquisition
 * writes the bytes to a scan folder, shows the picture and enables the insert button; inserting
 * reads the bytes back from that folder and drives the host through calls by name. The scan folder
 * is therefore the link between the two steps, and an insert needs an acquisition before it.
 * Failures end in one modal error box.
 */
#include "twain_plugin/frm_twain.h"

#include "twain_plugin/host_calls.h"
#include "twain_plugin/pic_view.h"
#include "twain_plugin/scan_folder.h"
#include "twain_plugin/twain_calls.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QStyle>
#include <QToolBar>

namespace qzmtwain {

namespace {

// Becomes null by itself when the window is destroyed, so ShowFor can tell a closed window from an
// open one.
QPointer<frmTWAIN> g_window;

// The window's own texts: Spanish, then English.
struct Texts
{
    const char16_t *es;
    const char16_t *en;
};
constexpr Texts kCaption{u"Adquirir desde dispositivo TWAIN", u"Acquire from TWAIN device..."};
// The order is shared with kTb1Tips, the icons in the constructor and the cases in tb1_Click;
// moving an entry means moving it in all four.
constexpr Texts kTb1[3] = {{u"Seleccionar fuente", u"Select source"},
                           {u"Adquirir imagen", u"Acquire image"},
                           {u"Insertar en Ramifloxia", u"Insert into Ramifloxia"}};
constexpr Texts kTb1Tips[3] = {
    {u"Indicar desde qué dispositivo TWAIN se debe adquirir la imagen", u"Choose the device to acquire images from"},
    {u"Muestra la ventana de adquisición de imagen del driver de su dispositivo",
     u"Acquire image using the selected device driver"},
    {u"Transfiere la imagen a Ramifloxia y la inserta en el documento activo",
     u"Insert the acquired image into the current document as a picture box"}};
// Same order as the icons2 array and the cases in tb2_Click.
constexpr Texts kTb2Tips[4] = {{u"Ampliar", u"Zoom in"},
                               {u"Reducir", u"Zoom out"},
                               {u"Ajustar a la ventana", u"Best fit"},
                               {u"Tamaño real (1:1)", u"Real size (1:1)"}};
constexpr Texts kAcquireError{
    u"Se produjo un error en el proceso. Compruebe que ha seleccionado el dispositivo correcto y que éste está "
    u"encendido.",
    u"There was an error during the process. Please check you have selected the right device and check that it "
    u"is turned on."};
constexpr Texts kNoSane{
    u"No se encontró SANE (libsane) en el sistema: no se puede acceder a ningún dispositivo de adquisición.",
    u"SANE (libsane) was not found on this system: no acquisition device can be reached."};
constexpr Texts kNoDevice{u"No se encontró ningún dispositivo de adquisición de imágenes.",
                          u"No image acquisition device was found."};
constexpr Texts kNoScanFile{u"No se pudo leer la imagen adquirida.", u"The acquired image could not be read."};

QString Text(const Texts &t, bool spanish)
{
    return QString::fromUtf16(spanish ? t.es : t.en);
}

// The style's standard icon is used when the desktop theme has no icon of that name, so a button
// is not left blank on a bare system.
QIcon Icon(const char *theme, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(theme), QApplication::style()->standardIcon(fallback));
}

// 15 twips make one pixel.
constexpr int Px(int twips) { return twips / 15; }

} // namespace

// Qt::Window keeps this a separate top-level window even when it has a parent; the parent still
// owns it and deletes it with itself.
frmTWAIN::frmTWAIN(QWidget *parent)
    : QWidget(parent, Qt::Window), m_tb1(new QToolBar(this)), m_tb2(new QToolBar(this)), m_pic(new PicView(this))
{
    setObjectName(QStringLiteral("frmTWAIN"));
    // Closing destroys the window and clears g_window, so the next ShowFor starts with a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    // 8490 / 15 by 5310 / 15 gives 566 by 354 pixels.
    resize(Px(8490), Px(5310));
    setWindowIcon(Icon("scanner", QStyle::SP_DesktopIcon));

    m_tb1->setObjectName(QStringLiteral("tb1"));
    m_tb1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tb1->setMovable(false);
    const QIcon icons1[3] = {Icon("scanner", QStyle::SP_ComputerIcon), Icon("document-import", QStyle::SP_ArrowDown),
                             Icon("insert-image", QStyle::SP_DialogApplyButton)};
    // The Spanish texts set here are only a start; FormLoad replaces them with those of the
    // current language.
    for (int i = 0; i < 3; ++i) {
        QAction *a = m_tb1->addAction(icons1[i], Text(kTb1[i], true));
        a->setToolTip(Text(kTb1Tips[i], true));
        // The index is captured by value, so each action keeps its own position after the loop has
        // ended.
        connect(a, &QAction::triggered, this, [this, i] { tb1_Click(i); });
    }
    m_tb2->setObjectName(QStringLiteral("tb2"));
    m_tb2->setOrientation(Qt::Vertical);
    m_tb2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_tb2->setMovable(false);
    const QIcon icons2[4] = {Icon("zoom-in", QStyle::SP_ArrowUp), Icon("zoom-out", QStyle::SP_ArrowDown),
                             Icon("zoom-fit-best", QStyle::SP_TitleBarMaxButton),
                             Icon("zoom-original", QStyle::SP_TitleBarNormalButton)};
    for (int i = 0; i < 4; ++i) {
        QAction *a = m_tb2->addAction(icons2[i], QString());
        a->setToolTip(Text(kTb2Tips[i], true));
        connect(a, &QAction::triggered, this, [this, i] { tb2_Click(i); });
    }
    m_pic->setObjectName(QStringLiteral("pic"));
    QPalette pal = m_pic->palette();
    pal.setColor(QPalette::Window, QColor(223, 239, 255));
    m_pic->setPalette(pal);
    m_pic->setBackgroundRole(QPalette::Window);
    // The viewport is a widget of its own that covers the inside of the viewer, so it needs the
    // same palette and background role, and must fill itself, for the colour to show.
    m_pic->viewport()->setPalette(pal);
    m_pic->viewport()->setBackgroundRole(QPalette::Window);
    m_pic->viewport()->setAutoFillBackground(true);
    // FormLoad reaches the buttons by index, so it must come after both bars are filled.
    FormLoad();
    // Qt holds back the resize event of a hidden widget until it is shown, so the first placement
    // is made directly.
    Layout();
}

frmTWAIN::~frmTWAIN() = default;

void frmTWAIN::FormLoad()
{
    // There is nothing to insert yet; AcquireImage enables this button after its first success.
    tb1Button(2)->setEnabled(false);
    // Both bars fade into the 3-D highlight colour.
    const QColor light = palette().color(QPalette::Light);
    const QColor base = palette().color(QPalette::Button);
    for (QToolBar *tb : {m_tb1, m_tb2}) {
        // The horizontal bar gets x2 = 0, y2 = 1 and fades from top to bottom; the vertical one
        // gets 1 and 0 and fades from left to right.
        const bool across = tb == m_tb1;
        tb->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background: qlineargradient(x1:0, y1:0, x2:%1, "
                                         "y2:%2, stop:0 %3, stop:1 %4); }")
                              .arg(across ? 0 : 1)
                              .arg(across ? 1 : 0)
                              .arg(base.name(), light.name()));
    }
    const bool es = IsSpanish();
    setWindowTitle(Text(kCaption, es));
    for (int i = 0; i < 3; ++i) {
        tb1Button(i)->setText(Text(kTb1[i], es));
        tb1Button(i)->setToolTip(Text(kTb1Tips[i], es));
    }
    for (int i = 0; i < 4; ++i)
        tb2Button(i)->setToolTip(Text(kTb2Tips[i], es));
}

// An index outside the bar gives a null pointer, since QList::value returns a default value
// instead of failing.
QAction *frmTWAIN::tb1Button(int index) const { return m_tb1->actions().value(index); }
QAction *frmTWAIN::tb2Button(int index) const { return m_tb2->actions().value(index); }

void frmTWAIN::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// The top bar takes 600 / 15 = 40 pixels of height and the side bar 450 / 15 = 30 of width. At the
// starting size of 566 by 354 that leaves 536 by 314 for the viewer.
void frmTWAIN::Layout()
{
    const int top = Px(600);
    const int left = Px(450);
    m_tb1->setGeometry(0, 0, width(), top);
    m_tb2->setGeometry(0, top, left, std::max(0, height() - top));
    // A window too small for the viewer leaves it as it was.
    if (width() - left > 0 && height() - top > 0)
        m_pic->setGeometry(left, top, width() - left, height() - top);
}

void frmTWAIN::tb1_Click(int index)
{
    switch (index) {
    case 0: SelectSource(); break;
    case 1: AcquireImage(); break;
    case 2: InsertIntoDocument(); break;
    default: break;
    }
}

void frmTWAIN::tb2_Click(int index)
{
    switch (index) {
    case 0: m_pic->ZoomIn(); break;
    case 1: m_pic->ZoomOut(); break;
    case 2: m_pic->BestFit(); break;
    case 3: m_pic->RealSize(); break;
    default: break;
    }
}

// Blocks until the user closes the box, so callers go on only after the message has been seen.
void frmTWAIN::Report(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("twainError"));
    box.exec();
}

void frmTWAIN::SelectSource()
{
    const qint16 r = TWAIN_SelectImageSource(this, IsSpanish());
    // Only a missing SANE or device is told; a cancelled choice is not.
    if (r == TwainNoLibrary)
        Report(Text(kNoSane, IsSpanish()));
    else if (r == TwainNoDevice)
        Report(Text(kNoDevice, IsSpanish()));
}

// Makes the folder on first use and keeps it for later scans. m_scan is set only once Make has
// succeeded, so after a failure it is still null and the next acquisition tries again.
bool frmTWAIN::MakeScanPath()
{
    if (!m_scan) {
        // With the lock the program's sweep of dead instances' folders looks
        // for (the name the program's own instance folder holds).
        auto folder = std::make_unique<ScanFolder>();
        if (!folder->Make())
            return false;
        m_scan = std::move(folder);
        m_scanPath = m_scan->ScanPath();
    }
    return true;
}

void frmTWAIN::AcquireImage()
{
    QImage picture;
    QByteArray bytes;
    // Without a folder the device is not asked at all. TwainOk therefore implies that m_scan is
    // set, which the write below relies on.
    qint16 r = MakeScanPath() ? TWAIN_AcquireToBytes(this, &bytes, &picture) : qint16(TwainFileFailed);
    // Written through the folder as made, never through its name.
    if (r == TwainOk && !m_scan->Write(bytes))
        r = TwainFileFailed;
    // Any code other than a missing library or device, including a failed folder or write, gets
    // the general acquisition message.
    if (r != TwainOk) {
        // The viewer, the insert button and the scan file stay as they were.
        const Texts &t = r == TwainNoLibrary ? kNoSane : r == TwainNoDevice ? kNoDevice : kAcquireError;
        Report(Text(t, IsSpanish()));
        return;
    }
    m_pic->setPicture(picture);
    // Focus moves to the insert button so that the keyboard can carry on with the next step.
    QAction *insert = tb1Button(2);
    insert->setEnabled(true);
    if (QWidget *w = m_tb1->widgetForAction(insert))
        w->setFocus();
}

void frmTWAIN::InsertIntoDocument()
{
    QObject *h = m_host;
    try {
        // The scan is read before the diagram changes, so a missing or
        // unreadable scan file leaves the diagram as it was.
        // Read through the folder as made, never through its name.
        const QByteArray bytes = m_scan ? m_scan->Read() : QByteArray();
        // Covers both an insert with no scan folder and a read that brought nothing; the host has
        // not been called yet.
        if (bytes.isEmpty()) {
            Report(Text(kNoScanFile, IsSpanish()));
            return;
        }
        CallHost(h, QStringLiteral("NuevoCuadro"), {}, rf::PluginCaller::Method);
        QObject *boxes = CallHost(h, QStringLiteral("cuadro")).value<QObject *>();
        // The box just added is taken to be the last one, so the upper bound read after
        // NuevoCuadro is its index. Reading it earlier would select an older box.
        const int n = CallHost(boxes, QStringLiteral("UBound")).toInt();
        QObject *box = CallHost(h, QStringLiteral("cuadro"), {n}).value<QObject *>();
        const auto let = [box](const char *name, const QVariant &v) {
            CallHost(box, QString::fromLatin1(name), {v}, rf::PluginCaller::Let);
        };
        let("Caption", QString());
        let("PicArray", bytes);
        let("Width", 4800);
        let("Height", 4260);
        let("UsePicture", true);
        // bounded(9999) excludes its limit, so names run from scan0.bmp to scan9998.bmp.
        let("PictureName", QStringLiteral("scan%1.bmp").arg(QRandomGenerator::global()->bounded(9999)));
        // The redraw comes last so that it shows the box with all its properties set.
        CallHost(h, QStringLiteral("RedibujarTodo"), {}, rf::PluginCaller::Method);
    } catch (const HostError &e) {
        // A host error skips the remaining steps; the user sees its text with the number in
        // brackets.
        Report(QStringLiteral("%1 (%2)").arg(e.text).arg(e.number));
    }
}

// Null while no window is open.
frmTWAIN *frmTWAIN::Current() { return g_window; }

frmTWAIN *frmTWAIN::ShowFor(QObject *host)
{
    // A host that is not a widget casts to null, and the window then has no parent.
    if (!g_window)
        g_window = new frmTWAIN(qobject_cast<QWidget *>(host));
    // Set on every call, so a window that was already open works with the latest host, though its
    // parent remains the first one.
    g_window->setQZMObj(host);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

} // namespace qzmtwain

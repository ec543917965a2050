// The controls of the main window and the skeleton of its menu bar, made
// once when the window is built.
#include "app/window_controls.h"
#include "app/window_controls_host.h"
#include "app/icon_strip.h"
#include "app/link_list.h"
#include "app/page_widget.h"
#include "controls/banded_scroll_bar.h"
#include "controls/file_list_box.h"
#include "graphics/surface.h"
#include "model/document.h"
#include "model/document_convert.h"
#include "platform/rounding.h"

#include <QAction>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>

namespace {

// Design positions (twips) of the tool buttons, by index.
constexpr int kToolLeft[18] = {120,  480,  840,  2160, 2520, 4200, 4560, 4920, 5760,
                               6120, 6480, 6960, 1320, 1680, 3720, 3000, 3360, 5280};

// Design tool tips, replaced at start from the language file.
const char *const kToolTip[18] = {
    "Crear un nuevo esquema",
    "Abrir un esquema guardado",
    "Guardar el esquema",
    "Crear un nuevo cuadro / Autoredimensión",
    "Ligar el cuadro seleccionado con...",
    "Alineación izquierda del cuadro",
    "Alineación centrada del cuadro",
    "Alineación derecha del texto",
    "Activar / desactivar sombra en los cuadros",
    "Color para el cuadro seleccionado / Estructura de fondo",
    "Fuente para el cuadro seleccionado",
    "Salir del programa",
    "Imprimir el esquema en la impresora predeterminada",
    "Exportar el esquema a otros formatos estándar",
    "Deshace la última operación",
    "Copia los cuadros seleccionados",
    "Pega los cuadros seleccionados",
    "Justificación del texto",
};

// A one-pixel edge line of the tool bar: a plain fill of its own palette, no frame drawn.
// A style sheet would paint the same pixels but makes the widget carry a style of its own.
void FillLine(QFrame *line, const QColor &colour)
{
    line->setFrameShape(QFrame::NoFrame);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colour);
    line->setPalette(pal);
    // Without this a child widget does not paint its palette's Window colour, and the line would
    // not show.
    line->setAutoFillBackground(true);
}

} // namespace

// Creation order sets the stacking: a later child of the same parent lies over an earlier one,
// until ResizeInterface raises the bars. Qt's parent chain deletes the controls, so the returned
// struct can be copied freely and must not delete anything. The connected lambdas hold references
// to host and doc with the window as context object, so both have to live as long as these signals
// can still arrive.
WindowControls BuildWindowControls(QMainWindow &window, rf::Document &doc, QObject &clientFilter,
                                   WindowControlsHost &host)
{
    WindowControls c;
    c.client = new QWidget(&window);
    c.client->setObjectName(QStringLiteral("Form1Client"));
    c.client->setAutoFillBackground(true);
    QPalette pal = c.client->palette();
    pal.setColor(QPalette::Window, rf::OleColorToQColor(qint32(0x8000000Cu)));  // workspace
    c.client->setPalette(pal);
    // Lets the event filter see mouse moves while no button is held.
    c.client->setMouseTracking(true);
    c.client->installEventFilter(&clientFilter);
    window.setCentralWidget(c.client);

    // The page first, so that the bars and scroll bars lie over it.
    c.cont = new PageWidget(c.client);
    c.cont->setBackColor(0xE0E0E0);
    c.cont->Cls();
    QObject::connect(c.cont, &PageWidget::Resized, &window, [&host] { host.cont_Resize(); });

    c.lista = new LinkList(doc, c.cont);

    c.sizeg = new QLabel(c.cont);
    c.sizeg->setObjectName(QStringLiteral("sizeg"));
    c.sizeg->resize(rf::TwipsToPixels(240), rf::TwipsToPixels(240));
    c.sizeg->setCursor(Qt::SizeFDiagCursor);
    c.sizeg->setToolTip(QStringLiteral("Arrastrar para redimensionar el documento"));
    c.sizeg->setFrameShape(QFrame::NoFrame);
    {
        // A small diagonal grip drawn once.
        QPixmap grip(rf::TwipsToPixels(240), rf::TwipsToPixels(240));
        grip.fill(Qt::transparent);
        QPainter p(&grip);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        // Each line runs from the right edge down to the bottom edge. On a grip 16 pixels wide k
        // is 4, 8 and 12, and the first line goes from (15, 4) to (4, 15), so the lines get
        // shorter towards the corner.
        for (int k = 4; k < grip.width(); k += 4)
            p.drawLine(grip.width() - 1, k, k, grip.height() - 1);
        p.end();
        c.sizeg->setPixmap(grip);
    }
    // These two lines, the band and the three pictures below have no field in WindowControls. They
    // can be reached only as children of the page, by object name, so the names are part of the
    // contract.
    for (int i = 0; i < 2; ++i) {
        auto *line = new QFrame(c.cont);
        line->setObjectName(QStringLiteral("mgline(%1)").arg(i));
        line->setFrameShape(QFrame::VLine);
        line->hide();
    }
    auto *sele = new QFrame(c.cont);
    sele->setObjectName(QStringLiteral("sele"));
    sele->setFrameShape(QFrame::Box);
    sele->hide();
    for (const char *n : {"normalcur", "resicon", "selicon"}) {
        auto *img = new QLabel(c.cont);
        img->setObjectName(QString::fromLatin1(n));
        img->resize(rf::TwipsToPixels(480), rf::TwipsToPixels(480));
        img->hide();
    }

    c.tbdock = new QWidget(c.client);
    c.tbdock->setObjectName(QStringLiteral("tbdock"));
    c.tbdock->resize(window.width(), rf::TwipsToPixels(30));
    // Stays hidden until tbdock_SizeChanged finds a RowCount other than 0; ResizeInterface counts
    // a hidden strip as height 0.
    c.tbdock->hide();

    c.toolbar = new QWidget(c.client);
    c.toolbar->setObjectName(QStringLiteral("toolbar"));
    c.toolbar->setAutoFillBackground(true);
    {
        QPalette p = c.toolbar->palette();
        p.setColor(QPalette::Window, rf::OleColorToQColor(rf::kSysButtonFace));
        c.toolbar->setPalette(p);
    }
    c.toolbar->resize(window.width(), rf::TwipsToPixels(480));
    // The index ties together the position, the tip, the object name and the place in c.tool, so a
    // new button needs an entry in both tables and a higher bound here. Indices do not follow the
    // order on screen: button 12 at 1320 twips stands between button 2 at 840 and button 3 at
    // 2160.
    for (int i = 0; i < 18; ++i) {
        auto *b = new QToolButton(c.toolbar);
        b->setObjectName(QStringLiteral("tool(%1)").arg(i));
        b->setAutoRaise(true);
        b->setGeometry(rf::TwipsToPixels(kToolLeft[i]), rf::TwipsToPixels(120), rf::TwipsToPixels(240), rf::TwipsToPixels(240));
        b->setToolTip(QString::fromUtf8(kToolTip[i]));
        b->setIconSize(QSize(16, 16));
        c.tool.push_back(b);
    }
    c.cuadrosel = new QLineEdit(QStringLiteral("0"), c.toolbar);
    c.cuadrosel->setObjectName(QStringLiteral("cuadrosel"));
    c.cuadrosel->setGeometry(rf::TwipsToPixels(7680), rf::TwipsToPixels(120), rf::TwipsToPixels(375), rf::TwipsToPixels(285));
    c.cuadrosel->setAlignment(Qt::AlignCenter);
    c.cuadrosel->setReadOnly(true);
    c.cuadrosel->setFrame(false);
    c.cuadrosel->setFont(QFont(QStringLiteral("Tahoma"), 8));
    c.cuadrosel->setToolTip(QStringLiteral("Cuadro seleccionado"));
    {
        QPalette p = c.cuadrosel->palette();
        p.setColor(QPalette::Base, rf::OleColorToQColor(rf::kSysButtonFace));
        c.cuadrosel->setPalette(p);
    }
    // Written by name: only the index of an existing box is taken.
    QObject::connect(c.cuadrosel, &QLineEdit::textChanged, &window, [&doc, cuadrosel = c.cuadrosel](const QString &t) {
        const double v = rf::LeadingNumber(t);
        const int idx = rf::CInt(v);
        if (t.trimmed() != QString::number(doc.cuadrosel())) {
            if (!doc.SetCuadrosel(idx) || QString::number(idx) != t.trimmed()) {
                const QSignalBlocker block(cuadrosel);
                cuadrosel->setText(doc.cuadroselText());
            }
        }
    });
    c.progreso = new QProgressBar(c.toolbar);
    c.progreso->setObjectName(QStringLiteral("progreso"));
    c.progreso->setGeometry(rf::TwipsToPixels(8400), rf::TwipsToPixels(120), rf::TwipsToPixels(495), rf::TwipsToPixels(255));
    c.progreso->setMinimum(1);
    c.progreso->setTextVisible(false);
    c.progreso->hide();
    c.sep = new QFrame(c.toolbar);
    c.sep->setObjectName(QStringLiteral("sep"));
    FillLine(c.sep, QColor(0x80, 0x80, 0x80));
    // The bottom edge of the tool bar: at 15 twips to the pixel, 465 gives y = 31, the last row of
    // a bar 32 pixels high. The width here is provisional, as for sep2; ResizeInterface stretches
    // both to the client width.
    c.sep->setGeometry(0, rf::TwipsToPixels(465), rf::TwipsToPixels(1680), 1);
    c.sep2 = new QFrame(c.toolbar);
    c.sep2->setObjectName(QStringLiteral("sep2"));
    FillLine(c.sep2, QColor(0xFF, 0xFF, 0xFF));
    c.sep2->setGeometry(0, 0, rf::TwipsToPixels(1680), 1);
    c.sel = new QLabel(c.toolbar);
    c.sel->setObjectName(QStringLiteral("sel"));
    // Parked out of sight: it spans -500 to -140 twips, wholly left of the tool bar's edge.
    c.sel->setGeometry(rf::TwipsToPixels(-500), 0, rf::TwipsToPixels(360), rf::TwipsToPixels(360));
    c.sel->lower();

    c.vs = new QScrollBar(Qt::Vertical, c.client);
    c.vs->setObjectName(QStringLiteral("vs"));
    c.vs->resize(rf::TwipsToPixels(255), 100);
    // No range until ComprobarScrolls compares the page with the client area. Values and steps are
    // in pixels, because that method divides the twips by kTw before setting the maximum.
    c.vs->setMaximum(0);
    c.vs->setSingleStep(60);
    c.vs->setPageStep(120);
    rf::BandedScrollBarStyle::Install(c.vs);
    // Also needed when the page comes to fit: ComprobarScrolls then only sets the maximum to 0, Qt
    // clamps the value to 0, and this signal is what moves the page back to the top. The
    // horizontal bar below depends on its connection in the same way.
    QObject::connect(c.vs, &QScrollBar::valueChanged, &window, [&host] { host.vs_Change(); });
    c.hs = new QScrollBar(Qt::Horizontal, c.client);
    c.hs->setObjectName(QStringLiteral("hs"));
    c.hs->resize(100, rf::TwipsToPixels(255));
    c.hs->setMaximum(0);
    c.hs->setSingleStep(120);
    c.hs->setPageStep(120);
    rf::BandedScrollBarStyle::Install(c.hs);
    QObject::connect(c.hs, &QScrollBar::valueChanged, &window, [&host] { host.hs_Change(); });

    c.cdragger = new QSizeGrip(c.client);
    c.cdragger->setObjectName(QStringLiteral("cdragger"));
    c.cdragger->resize(rf::TwipsToPixels(270), rf::TwipsToPixels(270));

    c.icn = new QLabel(c.client);
    c.icn->setObjectName(QStringLiteral("icn"));
    c.icn->resize(rf::TwipsToPixels(12960), rf::TwipsToPixels(240));
    c.icn->setPixmap(QPixmap::fromImage(rf::IconStrip::MenuStrip()));
    c.icn->hide();
    c.file = new FileListBox(c.client);
    c.file->setObjectName(QStringLiteral("file"));
    c.file->hide();
    c.pictemp = new QLabel(c.client);
    c.pictemp->setObjectName(QStringLiteral("pictemp"));
    c.pictemp->hide();

    // Makes a timer that belongs to the window and is not started here; whoever needs it calls
    // start. With a null slot the timeout stays unconnected, and the code using the timer has to
    // connect it or just test whether it is active.
    auto makeTimer = [&window, &host](const char *name, int ms, void (WindowControlsHost::*slot)()) {
        auto *t = new QTimer(&window);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        if (slot)
            QObject::connect(t, &QTimer::timeout, &window, [&host, slot] { (host.*slot)(); });
        return t;
    };
    c.timerFlash = makeTimer("TimerFlash", 700, &WindowControlsHost::TimerFlash_Timer);
    c.docDrag = makeTimer("DocDrag", 250, nullptr);
    // The canvas handlers run the pointer check on this timer.
    c.cursorCheck = makeTimer("CursorCheck", 200, nullptr);
    c.copiaSeguridad = makeTimer("CopiaSeguridad", 60000, &WindowControlsHost::CopiaSeguridad_Timer);
    return c;
}

QMenu *BuildWindowMenus(QMainWindow &window, WindowControlsHost &host)
{
    QMenuBar *bar = window.menuBar();
    // The menu and its action get the same object name, so a lookup finds either one depending on
    // the type asked for, QMenu or QAction.
    auto addMenu = [bar](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu *mFont = addMenu("mFont", QString());
    mFont->menuAction()->setVisible(false);
    mFont->setEnabled(false);
    auto *detFont = mFont->addAction(QString());
    // An empty placeholder owned by the font menu; ObtenerFuentes looks it up by this name and
    // turns it into the first family.
    detFont->setObjectName(QStringLiteral("mDetFont(0)"));
    QMenu *seleOpt = addMenu("mSeleOpt", QStringLiteral("seleopt"));
    seleOpt->menuAction()->setVisible(false);
    QMenu *thSize = addMenu("mThSize", QString());
    thSize->setEnabled(false);
    thSize->menuAction()->setVisible(false);
    QMenu *archivo = addMenu("mArchivo", QStringLiteral("  &Archivo  "));
    QAction *full = archivo->addAction(QStringLiteral("Pantalla completa"));
    full->setObjectName(QStringLiteral("mPantallaCompleta"));
    full->setCheckable(true);
    full->setShortcut(QKeySequence(Qt::Key_F11));
    // The command toggles the mark itself.
    QObject::connect(full, &QAction::triggered, &window, [&host, full] {
        // Qt has already flipped a checkable action when triggered arrives, so the flip is undone
        // before the host reads the mark. From unchecked, the click makes it checked, this line
        // unchecks it, and mPantallaCompleta_Click sees unchecked, maximizes the window and checks
        // it. Without this line the command would do the opposite. setChecked does not emit
        // triggered, so there is no recursion.
        full->setChecked(!full->isChecked());
        host.mPantallaCompleta_Click();
    });
    addMenu("mEsquema", QStringLiteral("  &Esquema  "));
    addMenu("mFormato", QStringLiteral("  &Formato  "));
    addMenu("mAjustes", QStringLiteral("  A&justes  "));
    addMenu("mSombras", QStringLiteral("  &Sombras  "));
    addMenu("mFondo", QStringLiteral("  &Fondo  "));
    addMenu("mAyuda", QStringLiteral("  &Ayuda  "));
    return mFont;
}

// Meant to run once on a menu fresh from BuildWindowMenus: it appends and clears nothing, so a
// second call would list every family after the first again.
void ObtenerFuentes(QMenu *mFont)
{
    const QStringList families = QFontDatabase::families();
    if (!mFont)
        return;
    // A new item belongs to the menu bar and shows in the font menu: a menu
    // wires every item it shows to signals of its own unless the item belongs
    // to a menu bar, which with hundreds of installed families is costly at
    // start. The font menu still tells which of its items was chosen.
    auto *bar = qobject_cast<QMenuBar *>(mFont->parent());
    for (int i = 0; i < families.size(); ++i) {
        if (i == 0) {
            // Only family 0 reuses the placeholder. If it is not found, control falls through and
            // family 0 gets a new item like the others.
            if (QAction *first = mFont->findChild<QAction *>(QStringLiteral("mDetFont(0)"))) {
                first->setVisible(true);
                first->setText(families[i]);
                first->setEnabled(true);
                continue;
            }
        }
        // A new item is made with its text, shown and enabled.
        auto *item = new QAction(families[i], bar ? static_cast<QObject *>(bar) : mFont);
        // The number is the position in the families list, so the third family becomes
        // "mDetFont(2)". With a bar as owner, these items are not children of mFont: a search by
        // name has to start at the menu bar or above it.
        item->setObjectName(QLatin1String("mDetFont(") + QString::number(i) + QLatin1Char(')'));
        // Passes the choice on as the menu's own triggered signal, which the menu does not send
        // for items owned by a menu bar. Without a bar the item belongs to mFont, which wires it
        // itself, and connecting here too would report each choice twice.
        if (bar)
            QObject::connect(item, &QAction::triggered, mFont, [mFont, item] { emit mFont->triggered(item); });
        mFont->addAction(item);
    }
}

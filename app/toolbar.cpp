/*
 * Turns mouse events on the tool strip into commands of the host. Install finds the buttons, gives
 * them their icons and sets this object as event filter on the strip, the buttons and the marker.
 * From then on eventFilter sends presses to tool_MouseDown, uses moves to place or hide the
 * marker, and refreshes the enabled state when the pointer enters the strip. A font choice comes
 * from the menu's signal or from the column popup, and both ways end in mDetFont_Click.
 */
#include "app/toolbar.h"

#include "app/font_columns_popup.h"

#include "app/command_host.h"
#include "model/document_convert.h"
#include "model/settings.h"
#include "app/icon_strip.h"
#include "model/document.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/rounding.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QToolButton>

#include <cmath>

namespace {

// Icon cell of each button.
constexpr int kToolIcon[18] = {1, 2, 3, 6, 8, 12, 13, 14, 26, 27, 16, 18, 4, 5, 11, 9, 10, 32};

// Gives one bit per mouse button. tool_MouseDown tests only for 1, so every other value takes the
// branch for buttons other than the left.
int ButtonBitOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 8;
    }
}

QPixmap MarkerPicture(bool enhanced)
{
    // A 16-pixel button with a 4-pixel margin on each side: 16 + 2 * 4 = 24.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The temporary widget serves only to read the palette; like any widget it needs the
    // application object to exist.
    const QColor hl = QWidget().palette().color(QPalette::Highlight);
    if (enhanced) {
        // A square in the selection colour with a highlight outline.
        QColor fill = hl.lighter(170);
        p.fillRect(0, 0, 24, 24, fill);
        p.setPen(hl);
        // A one-pixel outline reaches one pixel beyond the given size, so 23 fills the 24-pixel
        // picture to its edge.
        p.drawRect(0, 0, 23, 23);
    } else {
        p.setPen(QColor(128, 128, 128));
        p.drawRect(0, 0, 23, 23);
        p.setPen(Qt::white);
        p.drawRect(1, 1, 21, 21);
    }
    return pm;
}

} // namespace

// ------------------------------------------------------------- font popup

// ------------------------------------------------------------- the buttons

MainToolbar::MainToolbar(std::unique_ptr<CommandHost> host) : QObject(host->Window()), m_host(std::move(host))
{
    // The parent could be read from host in the initialiser list because the base class is
    // initialised before m_host takes the pointer over.
    setObjectName(QStringLiteral("MainToolbar"));
}

MainToolbar::~MainToolbar() = default;

QToolButton *MainToolbar::FindTool(int i) const
{
    return m_host->ToolStrip()->findChild<QToolButton *>(QStringLiteral("tool(%1)").arg(i));
}

QToolButton *MainToolbar::tool(int i) const
{
    // The stored QPointer turns null when its button is destroyed; the name lookup then takes
    // over. An index outside the array goes there too and finds null unless such a button exists.
    if (i >= 0 && i < int(m_tools.size()) && m_tools[size_t(i)])
        return m_tools[size_t(i)];
    return FindTool(i);
}

void MainToolbar::Install()
{
    // The buttons are looked up by name once; a button that goes is looked
    // up again.
    for (int i = 0; i < int(m_tools.size()); ++i) {
        QToolButton *b = m_tools[size_t(i)] = FindTool(i);
        if (!b)
            continue;
        b->setIcon(rf::IconStrip::Icon(kToolIcon[i]));
        // Without tracking, moves arrive only while a mouse button is held, and the marker would
        // not follow the pointer.
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
    QWidget *strip = m_host->ToolStrip();
    strip->setMouseTracking(true);
    strip->installEventFilter(this);
    if (auto *sel = strip->findChild<QLabel *>(QStringLiteral("sel"))) {
        // The picture is chosen from eMenu as it stands now; a later change of the style does not
        // redraw it.
        sel->setPixmap(MarkerPicture(m_host->Doc().eMenu));
        sel->setMouseTracking(true);
        sel->installEventFilter(this);
    }
    if (QMenu *fonts = m_host->MenuBar()->findChild<QMenu *>(QStringLiteral("mFont"))) {
        // Each call of Install adds another connection, so a second call would make one choice
        // apply the font twice.
        connect(fonts, &QMenu::triggered, this, [this](QAction *a) {
            const QString n = a->objectName();
            if (n.startsWith(QLatin1String("mDetFont(")))
                mDetFont_Click(n.mid(9, n.size() - 10).toInt());
        });
    }
    RefreshAvailability();
}

bool MainToolbar::Available(int Index) const
{
    auto win = [this](const char *w) { return m_host->WindowAvailable(QString::fromLatin1(w)); };
    // Three buttons depend on a window and button 13 on the export menu; the rest of 0 to 17 are
    // always available, and any other index is not.
    switch (Index) {
    case 1: return win("op");
    case 2: return win("sv");
    case 12: return win("ps");
    case 13: return m_host->MenuBar()->findChild<QMenu *>(QStringLiteral("mExportar"), Qt::FindChildrenRecursively);
    case 0: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 14: case 15: case 16: case 17:
        return true;
    default: return false;
    }
}

void MainToolbar::RefreshAvailability()
{
    for (int i = 0; i < 18; ++i)
        if (QToolButton *b = tool(i))
            b->setEnabled(Available(i));
}

void MainToolbar::ArmarLigadura()
{
    m_host->ArmarLigadura();
}

void MainToolbar::Colour(bool left)
{
    // With this setting at "1" the colour goes through WinApplyColor and the "cl" window is not
    // loaded. Both ways use 0 for the left button and 1 for the others.
    if (::GS(QStringLiteral("misc"), QStringLiteral("usewincolorpicker"), QString()).toString() == QLatin1String("1")) {
        m_host->WinApplyColor(left ? 0 : 1);
        return;
    }
    QWidget *cl = m_host->LoadWindow(QStringLiteral("cl"));
    if (!cl)
        return;
    cl->show();
    m_host->SetColorTarget(cl, left ? 0 : 1);
    // Set just before the lookup, which is given only a key; it stays "cl" after the return.
    modIdioma::SeccionActual = QStringLiteral("cl");
    cl->setWindowTitle(modIdioma::LeerTexto(left ? QStringLiteral("t1") : QStringLiteral("t2")));
}

void MainToolbar::tool_MouseDown(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // Availability is tested again here, because the enabled state shown dates from the last
    // refresh and this method can also be called directly.
    if (Index < 0 || Index > 17 || !Available(Index))
        return;
    const bool left = Button == 1;
    CommandHost *f = m_host.get();
    switch (Index) {
    case 0:
        if (left) {
            const int answer = rf::MsgBox(modIdioma::LeerMensaje(2), rf::MsgYesNo | rf::MsgQuestion,
                                          modIdioma::LeerMensaje(QStringLiteral("c4")), f->Window());
            if (answer == rf::AnswerYes)
                f->NuevoEsquema();
        } else {
            // The program's own file with an argument list, never a command
            // line built as text; the new window starts minimised.
            f->IniciarPrograma(QCoreApplication::applicationFilePath(),
                               QStringList{QString::fromLatin1(kArgMinimizado)});
        }
        break;
    case 1:
        f->ShowWindow(QStringLiteral("op"), 0, false);
        break;
    case 2: {
        QWidget *sv = f->LoadWindow(QStringLiteral("sv"));
        if (!sv)
            break;
        // The title and the save kind are set between loading and showing, so the window appears
        // with both in place.
        sv->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m7")));
        f->SetSaveKind(sv, 0);
        f->ShowWindow(QStringLiteral("sv"), 1, false);
        break;
    }
    case 3:
        if (left)
            f->NuevoCuadro();
        else
            f->AplicarPropiedad(22, true);
        break;
    case 4:
        ArmarLigadura();
        break;
    // The values do not follow the button order: buttons 5, 6, 7 and 17 give 0, 2, 1 and 3.
    case 5: f->AplicarPropiedad(0, 0); break;
    case 6: f->AplicarPropiedad(0, 2); break;
    case 7: f->AplicarPropiedad(0, 1); break;
    case 17: f->AplicarPropiedad(0, 3); break;
    case 8:
        if (left) {
            // The flag is flipped before the redraw so that the page is drawn in its new state.
            f->Doc().DoSh = !f->Doc().DoSh;
            f->RedibujarTodo();
        } else {
            f->ShowWindow(QStringLiteral("sh"), 0, false);
        }
        break;
    case 9:
        Colour(left);
        break;
    case 10:
        DesplegarFuentes();
        break;
    case 11:
        f->Salir();
        break;
    case 12:
        f->ShowWindow(QStringLiteral("ps"), 1, false);
        break;
    case 13:
        if (QMenu *m = f->MenuBar()->findChild<QMenu *>(QStringLiteral("mExportar"), Qt::FindChildrenRecursively)) {
            QToolButton *b = tool(13);
            m->popup(b->mapToGlobal(QPoint(0, b->height())));
        }
        break;
    case 14: f->Undo(); break;
    case 15: f->Copiar(); break;
    case 16: f->Pegar(); break;
    default: break;
    }
}

void MainToolbar::tool_MouseMove(int Index)
{
    QToolButton *b = tool(Index);
    auto *sel = m_host->ToolStrip()->findChild<QLabel *>(QStringLiteral("sel"));
    if (!b || !sel)
        return;
    // 60 twips (4 pixels) round the 240-twip button.
    sel->move(b->x() - 4, 4);
    // Puts the marker behind its siblings, so that only its margin shows round the button.
    sel->lower();
}

void MainToolbar::toolbar_MouseMove()
{
    // At 15 twips to the pixel, -500 twips is about -33 pixels, which takes the 24-pixel marker
    // wholly past the left edge.
    if (auto *sel = m_host->ToolStrip()->findChild<QLabel *>(QStringLiteral("sel")))
        sel->move(rf::CInt(-500.0 / rf::kTwipsPerPixel), sel->y());
}

void MainToolbar::DesplegarFuentes()
{
    QMenu *fonts = m_host->MenuBar()->findChild<QMenu *>(QStringLiteral("mFont"));
    QToolButton *b = tool(10);
    if (!fonts || !b)
        return;
    const QPoint at = b->mapToGlobal(QPoint(0, b->height()));
    if (!m_host->Doc().eMenu) {
        // The classic style: a plain pop-up in the normal menu font.
        fonts->setEnabled(true);
        // Blocks until the menu closes. The choice arrives through the signal connected in
        // Install, and the menu is enabled only for this time.
        fonts->exec(at);
        fonts->setEnabled(false);
        return;
    }
    const double per = rf::LeadingNumber(
        ::GS(QStringLiteral("advanced"), QStringLiteral("fontspercol"), QStringLiteral("20")).toString());
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. "12.7" gives 12; zero, a negative number or 100000 gives 0.
    const int perColumn = std::isfinite(per) && per > 0 && per < 100000 ? int(per) : 0;
    m_host->Doc().eMenuCustomFont =
        ::GS(QStringLiteral("advanced"), QStringLiteral("fontpreview"), QStringLiteral("1")).toString()
        == QLatin1String("1");
    // Both lists are filled together, so the popup's index also finds the action; hidden entries
    // are left out of both.
    QStringList names;
    QList<QAction *> items;
    for (QAction *a : fonts->actions())
        if (a->objectName().startsWith(QLatin1String("mDetFont(")) && a->isVisible()) {
            names << a->text();
            items << a;
        }
    FontColumnsPopup popup(names, perColumn, m_host->Doc().eMenuCustomFont, m_host->Window());
    // The popup lives on the stack, so this pointer is valid only during Exec and is cleared right
    // after it.
    m_popup = &popup;
    const int chosen = popup.Exec(at);
    m_popup = nullptr;
    m_host->Doc().eMenuCustomFont = false;
    // An index outside the list applies no font.
    if (chosen >= 0 && chosen < items.size()) {
        const QString n = items[chosen]->objectName();
        mDetFont_Click(n.mid(9, n.size() - 10).toInt());
    }
}

void MainToolbar::mDetFont_Click(int Index)
{
    QMenu *fonts = m_host->MenuBar()->findChild<QMenu *>(QStringLiteral("mFont"));
    if (!fonts)
        return;
    QAction *a = fonts->findChild<QAction *>(QStringLiteral("mDetFont(%1)").arg(Index));
    // An action can be listed in a menu without being its child, so the menu's own list is
    // searched as well.
    if (!a)
        for (QAction *x : fonts->actions())
            if (x->objectName() == QStringLiteral("mDetFont(%1)").arg(Index))
                a = x;
    if (a)
        m_host->AplicarPropiedad(13, a->text());
}

bool MainToolbar::eventFilter(QObject *watched, QEvent *event)
{
    const QString name = watched->objectName();
    // Windows and members may have come since: the buttons follow when the
    // pointer comes onto the strip.
    if (event->type() == QEvent::Enter && watched == m_host->ToolStrip())
        RefreshAvailability();
    // The pointer may leave the strip straight from a button (to the menu
    // bar or the page) without crossing the strip's background: the hover
    // frame goes with it.
    if (event->type() == QEvent::Leave && watched == m_host->ToolStrip())
        toolbar_MouseMove();
    if (event->type() == QEvent::MouseButtonPress && name.startsWith(QLatin1String("tool("))) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Takes what stands between the brackets: "tool(12)" has 8 characters, so 2 are read from
        // position 5, giving 12.
        const int index = name.mid(5, name.size() - 6).toInt();
        const float X = float(me->position().x()) * rf::kTwipsPerPixel;
        const float Y = float(me->position().y()) * rf::kTwipsPerPixel;
        tool_MouseDown(index, ButtonBitOf(me->button()), 0, X, Y);
        return true;  // the action is taken on the press
    }
    // The press was consumed, so the release is kept from the button as well.
    if (event->type() == QEvent::MouseButtonRelease && name.startsWith(QLatin1String("tool(")))
        return true;
    if (event->type() == QEvent::MouseMove) {
        // A move over a button or the marker is theirs alone: it does not
        // reach the strip beneath.
        if (name.startsWith(QLatin1String("tool("))) {
            tool_MouseMove(name.mid(5, name.size() - 6).toInt());
            return true;
        }
        if (name == QLatin1String("sel")) {
            // Over the marker's margin it is moved up out of sight, keeping its x; the next move
            // over a button sets its y back to 4.
            if (auto *sel = qobject_cast<QWidget *>(watched))
                sel->move(sel->x(), rf::CInt(-500.0 / rf::kTwipsPerPixel));
            return true;
        }
        if (watched == m_host->ToolStrip())
            toolbar_MouseMove();
    }
    return QObject::eventFilter(watched, event);
}

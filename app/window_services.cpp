/*
 * Carries out the window's service calls by passing them on to the rf helpers and QProcess, after
 * looking up on the given form the menu items, menus and tool bar they need.
 */
#include "app/window_services.h"

#include "app/command_surface.h"
#include "app/menus.h"
#include "app/recent_menu.h"
#include "app/toolbar.h"
#include "app/toolbar_windows.h"

#include "platform/desktop_open.h"

#include <QAction>
#include <QMenu>
#include <QProcess>

void WindowServices::ActualizarRecientes(Form1 &form)
{
    QList<QAction *> items;
    // An item the form lacks is skipped, so later ones move up in the list.
    for (int i = 0; i < 4; ++i)
        if (QAction *a = form.MenuItem(QStringLiteral("mRa(%1)").arg(i)))
            items << a;
    QAction *reabrir = form.MenuItem(QStringLiteral("mReabrir"));
    rf::ActualizarRecientes(items, reabrir ? reabrir->menu() : nullptr);
}

void WindowServices::SetupToolbars(Form1 &form)
{
    rf::Barras::SetupToolbars(form.barHost());
    if (MenuCommands *m = rf::MenusOf(form))
        m->RefreshAvailability();
    if (MainToolbar *t = rf::ToolbarOf(form))
        t->RefreshAvailability();
}

void WindowServices::SaveToolbars(Form1 &form)
{
    rf::Barras::SaveToolbars(form.barHost());
}

bool WindowServices::AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio)
{
    return rf::Escritorio::Abrir(url, nadaAbrio);
}

bool WindowServices::IniciarPrograma(const QString &program, const QStringList &args)
{
    // True means only that the program started; it runs on independently of this process.
    return QProcess::startDetached(program, args);
}

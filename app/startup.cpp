#include "app/startup.h"

#include "app/main_window.h"
#include "app/toolbar.h"
#include "controls/visual_styles.h"
#include "model/idioma.h"
#include "model/settings.h"

#include <QScreen>

QString CommandLineOf(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

StartRequest StartRequestOf(const QStringList &arguments)
{
    StartRequest r;
    QStringList rest = arguments;
    if (!rest.isEmpty() && rest.first() == QLatin1String(kArgMinimizado)) {
        r.minimised = true;
        rest.removeFirst();
    }
    r.commandLine = CommandLineOf(rest);
    return r;
}

Form1 *Main(const QString &commandLine, FormServices &services, bool minimised)
{
    // Visual styles first: the window and its load handler already draw
    // with them.
    mdXpThemeSupport::InitVisualStyles();
    // A first start begins with the settings delivered with the program.
    InstalarAjustesIniciales();
    Form1 *form = nullptr;
    {
        // The window's texts are looked up by the hundred while it is made
        // and loaded: the language files are found once.
        const modIdioma::NombresFijos nombres;
        form = new Form1(services);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setCommandLine(commandLine);
        if (minimised) {
            // Loaded first, so that the saved window state is taken and the
            // window never shows in it before it is minimised; placed where
            // a normal start would put it, for when it is restored.
            form->Form_Load();
            if (QScreen *s = form->screen())
                form->move(s->availableGeometry().center() - form->rect().center());
            form->setWindowState(form->windowState() | Qt::WindowMinimized);
        }
        form->Show();
        if (minimised)
            form->activateWindow();
    }
    return form;
}

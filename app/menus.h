#pragma once
// The main window's menu tree and its commands. Every item carries its name
// as objectName ("mNuevo", "mFormaCuadro(1)") and its icon number as the
// dynamic property "Tag" (empty for none; the menu style shows the cell of
// the icon strip, app/menu_styles.h). A command reaches the main window
// through CommandHost (app/command_host.h); while the window a command shows
// is not there, its item stays disabled.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QAction>
#include <QVariant>

class CommandHost;
class QMenu;

// An item (or separator) of the menu tree. Its "Tag" (the icon number, or
// the document of a recent-file entry) is a declared property holding any
// value: read and written by name as a property added at run time would be,
// but setting it at start sends no property change event to the item.
class MenuItemAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QVariant Tag READ Tag WRITE setTag)

public:
    using QAction::QAction;

    QVariant Tag() const { return m_tag; }
    void setTag(const QVariant &tag) { m_tag = tag; }

private:
    QVariant m_tag;
};

class MenuCommands : public QObject
{
    Q_OBJECT

public:
    explicit MenuCommands(std::unique_ptr<CommandHost> host);
    ~MenuCommands() override;

    // Fills the menu bar (the top-level menus the window made are reused).
    void Install();

    // The item or submenu of that name (case-insensitive); nullptr if none.
    QAction *Item(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    // Every item name of the tree, in menu order.
    QStringList ItemNames() const;
    // Enables each item whose command can run now.
    void RefreshAvailability();
    // True when the item has a command that can run now.
    bool Available(const QString &name) const;

    // Runs the command of an item, as choosing it does (the item's Index is
    // taken from its name).
    Q_INVOKABLE void Click(const QString &item);

    // Public members of the main window served here.
    Q_INVOKABLE void CheckLineMenu(int LineType);
    Q_INVOKABLE void MenusVisibles(int Val);
    Q_INVOKABLE void BKWait(double HowManySecs);
    // Hands the address to the desktop: 33 when a handler was started, 2
    // when none could be. When nothing opens it (also later, once the
    // handler has given up) a notice that blocks no window and takes no
    // input names the address ("noopen").
    Q_INVOKABLE qint32 Navegar(const QString &URL);
    // The same with the caller's own answer to "nothing opened it":
    // `nadaAbrio` runs then instead of the message, at once (the result is
    // then 2) or later from the event loop.
    qint32 Abrir(const QString &URL, std::function<void()> nadaAbrio);

    // The addresses the help menu opens.
    static QString SitioWeb();
    static QString SitioEjemplos();
    static QString SitioAutor();

private:
    struct Command
    {
        std::function<void(int index)> run;
        std::function<bool()> available;
        // True unless its availability says no.
        bool Available() const { return !available || available(); }
    };
    void DefineCommands();
    void Run(const QString &name);
    QString BaseName(const QString &name, int *index) const;
    // The command of an item name (its base name, the index in brackets
    // given back in `index`), or nullptr.
    const Command *CommandOf(const QString &name, int *index = nullptr) const;
    bool WindowAvailable(const QString &window) const;
    void ShowWindow(const QString &window, int modal, bool ownedByForm);
    void Redraw();

    std::unique_ptr<CommandHost> m_host;
    std::map<QString, Command> m_commands;       // by base name, lower case
    std::map<QString, QPointer<QAction>> m_items;  // by name, lower case
    std::map<QString, QPointer<QMenu>> m_menus;    // by name, lower case
    QStringList m_order;
    // The items whose availability follows their command, in menu order,
    // each with its command (nullptr for none): the availability pass walks
    // these without looking names up.
    struct Refreshed
    {
        QAction *item;
        const Command *command;
    };
    std::vector<Refreshed> m_refreshed;
    QAction *m_grid = nullptr;  // "mActivarCuadricula", off while the magnet is on
    QAction *m_magnet = nullptr;
};

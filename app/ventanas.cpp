/*
 * Keeps two process-wide tables, window makers under lower-cased names and windows already made,
 * and shows windows out of them. Show goes through Load, which asks Find first and calls a factory
 * only when nothing is found; Track then records the result. ShowWindow returns at once for modal
 * 0 and otherwise blocks until the window goes away. The tables have no locking, so they belong to
 * the GUI thread.
 */
#include "app/ventanas.h"


#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace rf::Ventanas {

namespace {

struct Tracked
{
    QString name;
    QPointer<QWidget> window;
};

QHash<QString, Factory> &Factories()
{
    static QHash<QString, Factory> f;
    return f;
}

std::vector<Tracked> &Windows()
{
    static std::vector<Tracked> w;
    return w;
}

QString Key(const QString &name)
{
    return name.toLower();
}

} // namespace

void Register(const QString &name, Factory factory)
{
    Factories().insert(Key(name), std::move(factory));
}

void Unregister(const QString &name)
{
    Factories().remove(Key(name));
}

bool HasFactory(const QString &name)
{
    return Factories().contains(Key(name));
}

QWidget *Find(const QString &name)
{
    auto &w = Windows();
    for (auto it = w.begin(); it != w.end();) {
        if (!it->window) {
            // A destroyed window leaves a null QPointer; it is dropped during the search, and
            // erase gives the next valid iterator.
            it = w.erase(it);
            continue;
        }
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->window;
        ++it;
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return top;
    return nullptr;
}

bool IsLoaded(const QString &name)
{
    return Find(name) != nullptr;
}

void Track(const QString &name, QWidget *window)
{
    // A null from a factory is not recorded, so a later Load tries the factory again.
    if (window)
        Windows().push_back({name, window});
}

QWidget *Load(WindowHost &host, const QString &name, QWidget *owner)
{
    if (QWidget *w = Find(name))
        return w;
    const auto it = Factories().constFind(Key(name));
    if (it == Factories().cend())
        return nullptr;
    QWidget *w = (*it)(host, owner);
    Track(name, w);
    return w;
}

void ShowWindow(QWidget *window, int modal)
{
    if (!window)
        return;
    if (modal == 0) {
        window->show();
        window->raise();
        return;
    }
    if (auto *d = qobject_cast<QDialog *>(window)) {
        d->exec();
        return;
    }
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop loop;
    // Closing, hiding or destroying the window ends the wait.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    struct Watch : QObject
    {
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
                loop->quit();
            return false;
        }
    } watch;
    watch.loop = &loop;
    window->installEventFilter(&watch);
    // quit has no effect before exec, so a window already hidden again by now would leave the loop
    // waiting.
    if (window->isVisible())
        loop.exec();
    if (guard) {
        guard->removeEventFilter(&watch);
        guard->setWindowModality(Qt::NonModal);
    }
}

QWidget *Show(WindowHost &host, const QString &name, int modal, QWidget *owner)
{
    QWidget *w = Load(host, name, owner);
    // A modal show may destroy the window; the guard then gives null instead of a dangling
    // pointer.
    QPointer<QWidget> guard(w);
    ShowWindow(w, modal);
    return guard.data();
}

} // namespace rf::Ventanas

#include "platform/instance.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>

namespace rf {

namespace {

struct State
{
    bool decided = false;
    bool first = true;
    std::unique_ptr<QLockFile> lock;
    // A further instance's name and the lock that says it runs.
    QString name;
    std::unique_ptr<QLockFile> ownLock;
};

QString LockOf(const QString &name)
{
    return Paths::dataFolder() + QStringLiteral("/ramifloxia-") + name + QStringLiteral(".lock");
}

// A name no file of the data folder carries yet, with its lock taken.
void TakeAName(State &s)
{
    const QDir data(Paths::dataFolder());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                             + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                                        QLatin1Char('0'));
        if (!data.entryList({QLatin1Char('*') + name + QLatin1Char('*')}, QDir::AllEntries | QDir::System
                                                                               | QDir::Hidden).isEmpty())
            continue;
        auto lock = std::make_unique<QLockFile>(LockOf(name));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        s.name = name;
        s.ownLock = std::move(lock);
        return;
    }
}

State &Current()
{
    static State s;
    return s;
}

} // namespace

bool Instance::start()
{
    State &s = Current();
    if (s.decided)
        return s.first;
    s.decided = true;
    Paths::removeStaleInstanceFolders();
    s.lock = std::make_unique<QLockFile>(Paths::dataFolder() + QStringLiteral("/ramifloxia.lock"));
    // Stale only when its process is gone, never by age: a run may last days.
    s.lock->setStaleLockTime(0);
    if (s.lock->tryLock(0)) {
        s.first = true;
    } else {
        // Held by a running instance. A lock that cannot be made at all (a
        // read-only data folder) says nothing of others: this is then the
        // first instance as far as anyone can tell.
        s.first = s.lock->error() != QLockFile::LockFailedError;
        s.lock.reset();
    }
    if (!s.first)
        TakeAName(s);
    return s.first;
}

bool Instance::isFirst()
{
    return Current().first;
}

void Instance::release()
{
    State &s = Current();
    if (s.lock)
        s.lock->unlock();
    s.lock.reset();
    if (s.ownLock)
        s.ownLock->unlock();
    s.ownLock.reset();
    s.name.clear();
    s.decided = false;
    s.first = true;
}

QString Instance::name()
{
    return Current().name;
}

bool Instance::isInstanceName(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,10}-[0-9a-f]{16}$"));
    return form.match(text).hasMatch();
}

bool Instance::nameHasForm(const QString &file, QLatin1StringView prefix, QLatin1StringView suffix)
{
    return file.size() >= prefix.size() + suffix.size() && file.startsWith(prefix, Qt::CaseInsensitive)
           && file.endsWith(suffix, Qt::CaseInsensitive);
}

void Instance::claimEnded(const QStringList &more, const std::function<void(const QString &name)> &ended)
{
    claimEnded(more, QDir(Paths::dataFolder()).entryList(QDir::Files | QDir::Hidden), ended);
}

void Instance::claimEnded(const QStringList &more, const QStringList &dataFolderFiles,
                          const std::function<void(const QString &name)> &ended)
{
    QStringList names = more;
    // The locks "ramifloxia-*.lock", matched by hand: a name filter would
    // make a pattern matcher at every call.
    for (const QString &file : dataFolderFiles) {
        if (!nameHasForm(file, QLatin1StringView("ramifloxia-"), QLatin1StringView(".lock")))
            continue;
        const QString n = file.mid(11, file.size() - 11 - 5);
        names << n;
    }
    names.removeDuplicates();
    const QString own = name();
    for (const QString &n : names) {
        if (n == own || !isInstanceName(n))
            continue;
        // Taken only when no running process holds it: a lock whose
        // process is gone is stale at once, never by age.
        QLockFile lock(LockOf(n));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        ended(n);
        lock.unlock();
    }
}

} // namespace rf

#include "platform/instance.h"

#include "platform/paths.h"

#include <QLockFile>

#include <memory>

namespace rf {

namespace {

struct State
{
    bool decided = false;
    bool first = true;
    std::unique_ptr<QLockFile> lock;
};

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
    s.decided = false;
    s.first = true;
}

} // namespace rf

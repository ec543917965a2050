#pragma once
// Which running copy of the program this is. The first instance of a user
// holds a lock file in the per-user data folder while it runs; an instance
// started while another holds it is a further one. The first instance keeps
// the per-user value "Running" and the backup copy "CopiaSeguridad.qzm";
// a further instance touches neither and keeps a backup copy of its own.
// A lock left by a crashed instance is taken over by the next start.
//
// A further instance has a name of its own ("<process id>-<16 hex digits>",
// random) that no other instance, running or ended, has had in the data
// folder, and holds a lock "ramifloxia-<name>.lock" there while it runs.
#include <QString>
#include <QStringList>

#include <functional>

namespace rf {

class Instance
{
public:
    // Decides once per process (later calls give the same answer) and, at
    // that first call, removes the private temporary folders of instances
    // that are no longer running. True for the first instance.
    static bool start();
    // The answer of start(); true before start() was called.
    static bool isFirst();
    // Gives the lock up (a clean exit); the next start is a first instance
    // again.
    static void release();

    // This further instance's name; empty for the first instance.
    static QString name();
    // True for a text of the form of a further instance's name.
    static bool isInstanceName(const QString &text);
    // Calls `ended` with the name of every further instance other than this
    // one that no longer runs (it was killed, crashed, or ended without its
    // clean exit): those whose lock is in the data folder and those `more`
    // names. While `ended` runs, this process holds that instance's lock, so
    // no other start claims it as well; the lock is removed afterwards.
    static void claimEnded(const QStringList &more, const std::function<void(const QString &name)> &ended);
    // The same, with the names of the data folder's files as the caller has
    // just listed them (QDir::Files | QDir::Hidden), for a caller that looks
    // in that folder for names of its own too: the folder is listed once.
    static void claimEnded(const QStringList &more, const QStringList &dataFolderFiles,
                           const std::function<void(const QString &name)> &ended);
    // True when `file` has the form prefix*suffix, letter case aside (the
    // match of a QDir name filter of that form).
    static bool nameHasForm(const QString &file, QLatin1StringView prefix, QLatin1StringView suffix);
};

} // namespace rf

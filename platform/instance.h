#pragma once
// Which running copy of the program this is. The first instance of a user
// holds a lock file in the per-user data folder while it runs; an instance
// started while another holds it is a further one. The first instance keeps
// the per-user value "Running" and the backup copy "CopiaSeguridad.qzm";
// a further instance touches neither and keeps a backup copy of its own.
// A lock left by a crashed instance is taken over by the next start.
#include <QString>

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
};

} // namespace rf

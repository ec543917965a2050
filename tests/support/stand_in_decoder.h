#pragma once
// Stand-ins for the picture-decoding side in tests: a helper program written
// as a shell script, the time limit of a helper that a test holds back, and
// a waiting window that gives up at once.
#include "pictures/picture_batch.h"
#include "pictures/picture_decoder.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace rf::test {

// Writes an executable shell script `name` with `body` into `dir`; returns
// its path, to be handed to the decoder as its helper program.
inline QString StandInHelper(const QTemporaryDir &dir, const char *name, const QByteArray &body)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// For the scope, the program waits as long for a helper's answer as a test
// may take: a stand-in helper that the test holds back (until it opens a
// gate) is then not killed at the program's own limit, however slow the
// machine is, and a test of a hang still ends.
[[nodiscard]] inline ScopedRestore TimeLimitForHeldHelpers()
{
    return ScopedSet(rf::pictures::PictureDecoderTimeoutMs, rf::pictures::SetPictureDecoderTimeout, kHungTestMs);
}

// Cancels the waiting as soon as it is asked to wait.
struct CancelAtOnce : rf::pictures::PictureWaitHost
{
    int waits = 0;
    rf::pictures::PictureWork work;
    rf::pictures::PictureWork &Work() override { return work; }
    int BudgetMs() const override { return 600000; }
    void Wait(rf::pictures::PictureBatch &batch) override
    {
        ++waits;
        batch.Cancel();
    }
};

} // namespace rf::test

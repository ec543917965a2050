#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace rf::Escritorio {

QString Lanzador()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

bool Abrir(const QUrl &url, std::function<void()> nadaAbrio, QObject *context, int watchMs)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString program = Lanzador();
    if (program.isEmpty())
        return QDesktopServices::openUrl(url);

    QObject *owner = context ? context : QCoreApplication::instance();
    QPointer<QObject> guard(owner);
    // Told once, and only to a caller that is still there.
    auto report = std::make_shared<std::function<void()>>(std::move(nadaAbrio));
    auto fail = [report, guard, hasContext = owner != nullptr] {
        if (hasContext && !guard)
            return;
        if (auto f = std::exchange(*report, nullptr))
            f();
    };
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);

    // Nothing to read from us, nothing written to a terminal; the process
    // belongs to the application, so that it outlives the window that asked.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer since;
    since.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail, since, watchMs](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // Past the watch the opener had started a program: its
                         // end is no answer about the opening.
                         if ((status != QProcess::NormalExit || code != 0) && since.elapsed() <= watchMs)
                             fail();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            process->deleteLater();
            fail();
        }
    });
    process->start();
    return true;
}

} // namespace rf::Escritorio

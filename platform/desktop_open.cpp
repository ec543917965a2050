#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace rf::Escritorio {

QString Lanzador()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

bool Abrir(const QUrl &url, std::function<void()> nadaAbrio, QObject *context)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString program = Lanzador();
    if (program.isEmpty())
        return QDesktopServices::openUrl(url);

    QObject *owner = context ? context : QCoreApplication::instance();
    // The process belongs to the application, so that it outlives the
    // window that asked; the answer reaches `context` only while it lives.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    // Nothing to read from us; text-mode programs find no terminal.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    auto report = std::make_shared<std::function<void()>>(std::move(nadaAbrio));
    QPointer<QObject> guard(owner);
    auto fail = [report, guard, hasContext = owner != nullptr] {
        if (hasContext && !guard)
            return;
        if (*report) {
            // Once only, also when both signals come.
            auto f = std::move(*report);
            *report = nullptr;
            f();
        }
    };
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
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

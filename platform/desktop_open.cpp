#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace rf::Escritorio {

namespace {

// How long the desktop may take to name the program for a type before the
// file is handed over without the answer.
constexpr int kAskMs = 10000;

// A helper program of ours: nothing to read from us, nothing written to a
// terminal; it belongs to the application, so that it outlives the window
// that asked.
QProcess *Helper(const QString &program, const QStringList &args)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(args);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    return process;
}

// Starts `program` with the one argument `target`; `fail` runs when it
// could not be started or ended with a failure status.
void StartOpener(const QString &program, const QString &target, const std::function<void()> &fail)
{
    QProcess *process = Helper(program, {target});
    process->setStandardOutputFile(QProcess::nullDevice());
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
}

} // namespace

QString Lanzador()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

QString Consultor()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
}

bool Abrir(const QUrl &url, std::function<void()> nadaAbrio, QObject *context)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString program = Lanzador();
    if (program.isEmpty())
        return QDesktopServices::openUrl(url);

    QObject *owner = context ? context : QCoreApplication::instance();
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
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);

    // A file goes to the program the desktop names for its type. When it
    // names none, nothing will open the file: that is told now, instead of
    // when xdg-open gives up, after trying every browser it knows of.
    const QString asker = url.isLocalFile() ? Consultor() : QString();
    const QString type = asker.isEmpty() ? QString() : QMimeDatabase().mimeTypeForFile(target).name();
    if (type.isEmpty()) {
        StartOpener(program, target, fail);
        return true;
    }
    QProcess *query = Helper(asker, {QStringLiteral("query"), QStringLiteral("default"), type});
    auto answered = std::make_shared<bool>(false);
    // The answer decides once: the program named, or none.
    auto decide = [query, answered, program, target, fail](bool knowsNone) {
        if (*answered)
            return;
        *answered = true;
        query->deleteLater();
        if (knowsNone)
            fail();
        else
            StartOpener(program, target, fail);
    };
    QObject::connect(query, &QProcess::finished, query, [query, decide](int code, QProcess::ExitStatus status) {
        // Only a clean, empty answer says that no program is set for the
        // type; a failed question hands the file over all the same.
        const bool clean = status == QProcess::NormalExit && code == 0;
        decide(clean && query->readAllStandardOutput().trimmed().isEmpty());
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [decide](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            decide(false);
    });
    // A desktop that does not answer holds nothing up.
    QTimer::singleShot(kAskMs, query, [query, decide] {
        query->kill();
        decide(false);
    });
    query->start();
    return true;
}

} // namespace rf::Escritorio

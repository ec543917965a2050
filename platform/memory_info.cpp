#include "platform/memory_info.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <mutex>

namespace rf {

namespace {

// The number of kilobytes of the line `key` of /proc/meminfo, in bytes.
std::optional<qint64> MemInfo(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is a few dozen short lines: read whole.
    const QByteArray all = f.read(64 * 1024);
    for (const QByteArray &line : all.split('\n')) {
        if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 kb = parts.isEmpty() ? 0 : parts[0].toLongLong(&ok);
        if (!ok || kb < 0)
            return std::nullopt;
        return kb * 1024;
    }
    return std::nullopt;
}

bool ReadShort()
{
    // Both lines from one reading of the file.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.read(64 * 1024);
    const auto value = [&all](const QByteArray &key) -> std::optional<qint64> {
        for (const QByteArray &line : all.split('\n')) {
            if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != ':')
                continue;
            const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
            bool ok = false;
            const qint64 kb = parts.isEmpty() ? 0 : parts[0].toLongLong(&ok);
            return ok && kb >= 0 ? std::optional<qint64>(kb * 1024) : std::nullopt;
        }
        return std::nullopt;
    };
    const std::optional<qint64> available = value("MemAvailable");
    if (!available)
        return false;
    constexpr qint64 kLeast = qint64(256) * 1024 * 1024;
    const std::optional<qint64> total = value("MemTotal");
    return *available < kLeast || (total && *available < *total / 20);
}

// The file is read a few times a second at most: a redraw after every key
// asks each time.
bool ShortNow()
{
    constexpr qint64 kFreshMs = 250;
    static std::mutex mutex;
    static QElapsedTimer since;
    static bool last = false;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!since.isValid() || since.elapsed() >= kFreshMs) {
        last = ReadShort();
        since.start();
    }
    return last;
}

} // namespace

std::optional<qint64> AvailableMemory()
{
    return MemInfo("MemAvailable");
}

std::optional<qint64> TotalMemory()
{
    return MemInfo("MemTotal");
}

std::function<bool()> &MemoryShortTest()
{
    static std::function<bool()> test = ShortNow;
    return test;
}

bool MemoryShort()
{
    const std::function<bool()> &test = MemoryShortTest();
    return test && test();
}

} // namespace rf

#include "platform/memory_info.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <mutex>

namespace rf {

namespace {

// The whole of /proc/meminfo (a few dozen short lines); empty when it
// cannot be read.
QByteArray MemInfoText()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// The number of kilobytes of the line `key` of the file's text, in bytes.
std::optional<qint64> MemInfoValue(const QByteArray &all, const QByteArray &key)
{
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

std::optional<qint64> MemInfo(const QByteArray &key)
{
    return MemInfoValue(MemInfoText(), key);
}

bool ReadShort()
{
    // Both lines from one reading of the file.
    const QByteArray all = MemInfoText();
    const std::optional<qint64> available = MemInfoValue(all, "MemAvailable");
    if (!available)
        return false;
    constexpr qint64 kLeast = qint64(256) * 1024 * 1024;
    const std::optional<qint64> total = MemInfoValue(all, "MemTotal");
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

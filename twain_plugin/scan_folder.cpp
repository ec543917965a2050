/*
 * Keeps one scan file in a temporary folder that is reached through open descriptors. Make opens
 * the parent, creates the folder and locks it; Write and Read work relative to the folder's
 * descriptor and fail or return nothing without it. The destructor removes the folder and closes
 * what was opened, also after a Make that failed halfway.
 */
#include "twain_plugin/scan_folder.h"

#include "platform/held_folder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qzmtwain {

namespace {

constexpr const char *kScanName = "scan.bmp";
// No scan file is read beyond this (a picture of the scanner's is far
// smaller).
constexpr qint64 kMaxScanBytes = 256LL * 1024 * 1024;

} // namespace

ScanFolder::~ScanFolder()
{
    // The removal needs the parent and folder descriptors, so it comes before the closing loop;
    // the lock is still held meanwhile.
    if (m_fd >= 0)
        rf::RemoveHeldFolder(m_parent, m_name, m_fd);
    for (int *f : {&m_lock, &m_fd, &m_parent})
        if (*f >= 0)
            ::close(*f);
}

bool ScanFolder::Make()
{
    const QString temp = QDir::tempPath();
    m_parent = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_fd = rf::MakeHeldFolder(m_parent, "qzmtwain-", &m_name);
    if (m_fd < 0)
        return false;
    m_lock = rf::LockHeldFolder(m_fd);
    if (m_lock < 0)
        return false;
    m_path = QDir::cleanPath(temp) + QLatin1Char('/') + QFile::decodeName(m_name) + QLatin1Char('/')
             + QLatin1String(kScanName);
    return true;
}

bool ScanFolder::Write(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    // A new file of its own name, which takes the scan file's place once
    // every byte is out.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = QByteArray(".scan-") + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        // O_EXCL makes the call fail if the name exists, and only that failure leads to another
        // random name.
        fd = ::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    qint64 at = 0;
    bool ok = true;
    while (ok && at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, so the loop goes on from `at`.
        ok = n > 0;
        at += ok ? n : 0;
    }
    // The close stands first so that it runs even after a failed write; its own error also counts
    // as a failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::renameat(m_fd, temp.constData(), m_fd, kScanName) != 0) {
        ::unlinkat(m_fd, temp.constData(), 0);
        return false;
    }
    return true;
}

QByteArray ScanFolder::Read() const
{
    if (m_fd < 0)
        return {};
    // O_NONBLOCK keeps the open from hanging if a FIFO has that name, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = ::openat(m_fd, kScanName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= kMaxScanBytes) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += n;
        }
        // Cuts off the unread rest if the file ended before the size that fstat gave.
        bytes.resize(at);
    }
    ::close(fd);
    return bytes;
}

} // namespace qzmtwain

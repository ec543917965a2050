#pragma once
// Keeps a plug-in library that brings the program down at start from doing so
// at every start. Before the host calls into a library at start (its loading,
// the creation of its object, its `Main`) it marks the library as being
// started in a small file of the user's state folder, and clears the mark when
// the call has returned, however it returned. A mark found at the next start
// means that a run ended inside the library: that start skips the library
// once and says so; the start after it, or any start after the file has
// changed, tries it again.
#include <QString>

namespace rf::plugins {

class StartGuard
{
public:
    // True when the library at `path` is to be skipped at this start: a
    // earlier run ended while starting it and its file is unchanged since.
    // Then records that it was skipped, so that the next start tries it again.
    static bool SkipAtStart(const QString &path);

    // Marks the library at `path` as being started (written before the call
    // into the library); the destructor clears the mark.
    explicit StartGuard(const QString &path);
    ~StartGuard();
    StartGuard(const StartGuard &) = delete;
    StartGuard &operator=(const StartGuard &) = delete;

    // Whether the mark was written. A mark that cannot be written (its path
    // is taken by a device, a FIFO or a folder, or the folder refuses it)
    // could not tell the next start of a crash: the caller then leaves the
    // library out of this start, as after a crash, and the path is left as
    // it is.
    bool Marked() const { return m_marked; }

    // The folder of the marks, one file per library file name.
    static QString MarkFolder();

private:
    QString m_mark;  // the path of this library's mark
    bool m_marked = false;
};

} // namespace rf::plugins

#pragma once
// Scoped guards for the globals a test replaces (a service hook, a mode, an
// environment variable): the old value is put back when the guard goes out
// of scope, however the test ends (a failed ASSERT returns early), so the
// next test of the program starts from the program's own state.
#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <utility>

namespace rf::test {

// Runs `restore` once at the end of the scope.
class ScopedRestore
{
public:
    explicit ScopedRestore(std::function<void()> restore) : m_restore(std::move(restore)) {}
    ~ScopedRestore()
    {
        if (m_restore)
            m_restore();
    }
    ScopedRestore(const ScopedRestore &) = delete;
    ScopedRestore &operator=(const ScopedRestore &) = delete;

private:
    std::function<void()> m_restore;
};

// Replaces a value reached by reference (a global, or the address opener of
// a test window's services).
template <class T, class V>
[[nodiscard]] ScopedRestore ScopedReplace(T &slot, V &&value)
{
    T old = std::exchange(slot, T(std::forward<V>(value)));
    return ScopedRestore([&slot, old = std::move(old)]() mutable { slot = std::move(old); });
}

// Replaces a global behind a getter and a setter (`SetDitherMode`).
template <class Get, class Set, class V>
[[nodiscard]] ScopedRestore ScopedSet(Get get, Set set, V &&value)
{
    auto old = get();
    set(std::forward<V>(value));
    return ScopedRestore([set, old = std::move(old)] { set(old); });
}

// Sets an environment variable; an unset one is unset again at the end.
[[nodiscard]] inline ScopedRestore ScopedEnv(const char *name, const QByteArray &value)
{
    const bool had = qEnvironmentVariableIsSet(name);
    const QByteArray old = qgetenv(name);
    qputenv(name, value);
    return ScopedRestore([name, had, old] {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    });
}

} // namespace rf::test

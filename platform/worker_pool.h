#pragma once
// A small pool of worker threads of our own, on the standard library's
// threads and locks (which a race detector follows; the toolkit's pool
// hands work over under locks it cannot see). Tasks run in the order they
// were started; a thread idle for `idleMs` ends; the destructor drops the
// tasks still queued, waits for those running and joins every thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace rf {

class WorkerPool
{
public:
    // `name` (15 bytes at most) names the threads for the system's tools.
    WorkerPool(int maxThreads, int idleMs, const char *name);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int MaxThreads() const { return m_maxThreads; }
    // Threads alive now, busy or idle.
    int Threads() const;

    // Queues `task`; it runs as soon as a thread is free.
    void Start(std::function<void()> task);
    // Runs `task` at once on a free thread (an idle one or a new one);
    // false, with nothing queued, when every thread is busy.
    bool TryStart(std::function<void()> task);
    // Drops the tasks not begun yet.
    void Clear();
    // Waits until no task is queued or running.
    void WaitForDone();

private:
    struct Worker
    {
        std::thread thread;
        bool ended = false;
    };
    // Under m_lock: a thread for the queue when no idle one is left for it.
    void GrowFor();
    void Run(Worker *self);
    // Under m_lock: joins the threads that ended.
    void JoinEnded();

    const int m_maxThreads;
    const int m_idleMs;
    const char *const m_name;
    mutable std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_queue;
    std::list<Worker> m_workers;
    int m_alive = 0;
    int m_idle = 0;
    int m_running = 0;
    bool m_stopping = false;
};

} // namespace rf

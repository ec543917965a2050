/*
 * Start and TryStart queue a task under m_lock, let GrowFor add a thread when the idle ones do not
 * cover the queue, and wake one thread. Each thread loops in Run, taking tasks from the front and
 * running them with the lock released, until it idles too long or the pool stops. A thread cannot
 * join itself, so it only marks its end under the lock, and a later start or the destructor joins
 * it.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>

namespace rf {

WorkerPool::WorkerPool(int maxThreads, int idleMs, const char *name)
    : m_maxThreads(std::max(1, maxThreads)), m_idleMs(idleMs), m_name(name)
{
}

WorkerPool::~WorkerPool()
{
    std::list<Worker> workers;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_queue.clear();
        m_stopping = true;
        // The joins happen outside m_lock, which the threads need to leave Run. Swapping a list
        // keeps its nodes, so each `self` pointer stays valid.
        workers.swap(m_workers);
    }
    m_work.notify_all();
    for (Worker &w : workers)
        w.thread.join();
}

int WorkerPool::Threads() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_alive;
}

void WorkerPool::JoinEnded()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->ended) {
            // It has left its loop: the join returns at once.
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkerPool::GrowFor()
{
    JoinEnded();
    if (int(m_queue.size()) > m_idle && m_alive < m_maxThreads) {
        Worker &w = m_workers.emplace_back();
        ++m_alive;
        w.thread = std::thread([this, self = &w] { Run(self); });
    }
}

void WorkerPool::Start(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(std::move(task));
        GrowFor();
    }
    m_work.notify_one();
}

bool WorkerPool::TryStart(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Queued tasks already claim idle threads: at the thread limit, 2 idle and 1 queued leave
        // room for one more task, 2 idle and 2 queued leave none.
        if (int(m_queue.size()) >= m_idle && m_alive >= m_maxThreads)
            return false;
        m_queue.push_back(std::move(task));
        GrowFor();
    }
    m_work.notify_one();
    return true;
}

void WorkerPool::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.clear();
    m_done.notify_all();
}

void WorkerPool::WaitForDone()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void WorkerPool::Run(Worker *self)
{
    ::pthread_setname_np(::pthread_self(), m_name);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_idle;
        const bool woken = m_work.wait_for(lock, std::chrono::milliseconds(m_idleMs),
                                           [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        if (m_stopping || !woken)
            break;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        task();
        // What the task captured is destroyed without the lock and before m_running falls, so it
        // is gone when WaitForDone returns.
        task = nullptr;
        lock.lock();
        --m_running;
        m_done.notify_all();
    }
    --m_alive;
    // Joined by the next start or by the destructor.
    self->ended = true;
}

} // namespace rf

#include "copy_worker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "mixer.h"

namespace {

struct CopyWorker {
    std::mutex mutex;
    std::condition_variable wake;  // a sound was queued, or the worker is to stop
    std::condition_variable idle;  // the last queued sound is complete
    std::deque<std::shared_ptr<TSoundData>> waiting;
    std::shared_ptr<TSoundData> current;  // the sound whose copies are being made
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// Made once and never destroyed, like the rest of the audio layer's state: the thread may still
// run while the program's static objects go away.
CopyWorker& Worker() {
    static CopyWorker* worker = new CopyWorker();
    return *worker;
}

// A copy that finds no memory is left unmade: the sound plays from the copies it has.
void MakeCopiesOf(TSoundData& sound, const std::atomic<bool>& stopping) {
    try {
        while (!stopping.load(std::memory_order_relaxed) && MakeNextCopy(sound)) {}
    } catch (const std::bad_alloc&) {}
}

void Run() {
    CopyWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;) {
        worker.wake.wait(lock, [&] { return worker.stopping.load() || !worker.waiting.empty(); });
        if (worker.stopping.load()) return;
        worker.current = std::move(worker.waiting.front());
        worker.waiting.pop_front();
        lock.unlock();
        MakeCopiesOf(*worker.current, worker.stopping);
        lock.lock();
        worker.current.reset();
        if (worker.waiting.empty()) worker.idle.notify_all();
    }
}

bool Known(const CopyWorker& worker, const TSoundData* sound) {
    if (worker.current.get() == sound) return true;
    return std::any_of(worker.waiting.begin(), worker.waiting.end(),
                       [&](const std::shared_ptr<TSoundData>& queued) { return queued.get() == sound; });
}

}  // namespace

void QueueCopies(const std::shared_ptr<TSoundData>& sound) {
    if (!sound || sound->Complete()) return;
    CopyWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    if (Known(worker, sound.get())) return;
    if (!worker.thread.joinable()) {
        try {
            worker.thread = std::thread(Run);
        } catch (const std::system_error&) {
            lock.unlock();
            MakeCopiesOf(*sound, worker.stopping);
            return;
        }
    }
    worker.waiting.push_back(sound);
    lock.unlock();
    worker.wake.notify_one();
}

void FinishCopies() {
    CopyWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    worker.idle.wait(lock, [&] { return worker.waiting.empty() && !worker.current; });
}

void StopCopyWorker() {
    CopyWorker& worker = Worker();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.stopping.store(true);
        worker.waiting.clear();
    }
    worker.wake.notify_all();
    if (worker.thread.joinable()) worker.thread.join();
    worker.stopping.store(false);
}

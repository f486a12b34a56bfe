#include "AnalysisThread.h"

#include "LiveAnalyser.h"

#include <algorithm>

std::shared_ptr<AnalysisThread> AnalysisThread::shared()
{
    static std::mutex creating;
    static std::weak_ptr<AnalysisThread> current;
    const std::lock_guard<std::mutex> guard (creating);
    auto thread = current.lock();
    if (thread == nullptr)
    {
        thread = std::make_shared<AnalysisThread>();
        current = thread;
    }
    return thread;
}

AnalysisThread::AnalysisThread() : thread ([this] { run(); }) {}

AnalysisThread::~AnalysisThread()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void AnalysisThread::add (LiveAnalyser& analyser)
{
    const std::lock_guard<std::mutex> guard (lock);
    analysers.push_back (&analyser);
}

void AnalysisThread::remove (LiveAnalyser& analyser)
{
    // The turns are taken holding the lock, so none is under way once it is had.
    const std::lock_guard<std::mutex> guard (lock);
    analysers.erase (std::remove (analysers.begin(), analysers.end(), &analyser), analysers.end());
}

void AnalysisThread::run()
{
    std::unique_lock<std::mutex> guard (lock);
    while (! stopping)
    {
        const auto now = std::chrono::steady_clock::now();
        bool busy = false;
        for (auto* analyser : analysers)
            busy = analyser->analyse (now) || busy;
        // An offline render fills its ring faster than playback does and waits for room: while
        // there was anything to measure, the next turn comes at once.
        if (busy)
        {
            guard.unlock();
            std::this_thread::yield();
            guard.lock();
        }
        else
            wake.wait_for (guard, period, [this] { return stopping; });
    }
}

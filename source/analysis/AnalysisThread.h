#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LiveAnalyser;

// The one thread that does the live analysis of every plug-in instance in the process: a
// session may hold dozens, and a thread each would crowd the host's own. It gives each
// instance its turn, a few dozen times a second while playback trickles in and one turn after
// another while there is more (an offline render); it runs while any instance needs it.
class AnalysisThread
{
public:
    static constexpr auto period = std::chrono::milliseconds (20);

    // The thread, started for the first instance that asks.
    static std::shared_ptr<AnalysisThread> shared();

    AnalysisThread();
    ~AnalysisThread();

    void add (LiveAnalyser& analyser);
    // Once this returns, the analyser's turn is over and never comes again.
    void remove (LiveAnalyser& analyser);

private:
    void run();

    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<LiveAnalyser*> analysers;
    std::thread thread;
};

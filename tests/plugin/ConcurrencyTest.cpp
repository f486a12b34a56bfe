#include "FileAudit.h"
#include "MessagePump.h"
#include "RealtimeAudit.h"
#include "display/StereoWindow.h"
#include "plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Seconds of stress; a sanitizer run may ask for longer.
    double stressSeconds()
    {
        const char* text = std::getenv ("DAREDO_STRESS_SECONDS");
        return text != nullptr ? std::atof (text) : 2.0;
    }

    // Opens the window, lets its timers run for a few refresh periods and closes it again, over
    // and over for the stress time, calling `look` on the message thread all the while. Gives the
    // number of windows opened.
    int openAndCloseWindows (
        juce::AudioProcessor& processor, const std::function<void()>& look = [] {},
        const std::function<void (juce::AudioProcessorEditor&)>& opened = [] (juce::AudioProcessorEditor&) {})
    {
        int windows = 0;
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (stressSeconds()));
        while (Clock::now() < until)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            if (editor == nullptr)
                return windows;
            opened (*editor);
            MessagePump::run (80, look);
            processor.editorBeingDeleted (editor.get());
            editor.reset();
            MessagePump::run (5, look);
            ++windows;
        }
        return windows;
    }

    // A host's audio thread: blocks of noise at roughly real time, so that the other threads
    // get their share, every callback audited for heap, lock and file calls, every sample
    // checked.
    struct AudioThread
    {
        AudioThread (juce::AudioProcessor& processor, int blockSize, int seed, const std::atomic<bool>& stop)
            : thread ([&processor, blockSize, seed, &stop, this] {
                  juce::AudioBuffer<float> buffer (2, blockSize);
                  juce::MidiBuffer midi;
                  juce::Random random (seed);
                  while (! stop)
                  {
                      for (int c = 0; c < 2; ++c)
                          for (int i = 0; i < blockSize; ++i)
                              buffer.setSample (c, i, random.nextFloat() - 0.5f);
                      {
                          FileAudit::start();
                          RealtimeAudit::Scope audit;
                          processor.processBlock (buffer, midi);
                          violations += audit.counts().allocations + audit.counts().deallocations + audit.counts().locks + FileAudit::stop();
                      }
                      for (int c = 0; c < 2; ++c)
                          for (int i = 0; i < blockSize; ++i)
                              badSamples += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
                      ++blocks;
                      std::this_thread::sleep_for (std::chrono::milliseconds (2));
                  }
              })
        {
        }

        void join() { thread.join(); }

        std::atomic<long> blocks { 0 }, badSamples { 0 }, violations { 0 };
        std::thread thread;
    };

    // Every parameter but the phase mode at `normalised`.
    juce::MemoryBlock stateWith (float normalised)
    {
        StereoProcessor other;
        for (auto* p : other.getParameters())
            if (p != other.apvts.getParameter ("phase"))
                p->setValueNotifyingHost (normalised);
        juce::MemoryBlock blob;
        other.getStateInformation (blob);
        return blob;
    }
}

// Everything a host does at once: audio on its thread, automation from another, state saved and
// restored from a third, and the window opened and closed on the message thread with its timers running.
// The audio stays clean and its callbacks never touch the heap, a lock or a file.
TEST (Concurrency, AudioAutomationStateRestoreAndWindowTogether)
{
    StereoProcessor processor;
    processor.prepareToPlay (48000, 512);
    const juce::MemoryBlock states[] = { stateWith (0.2f), stateWith (0.8f) };

    std::atomic<bool> stop { false };
    AudioThread audio (processor, 512, 21, stop);

    // Phase switches are left out here and in the restored states: the latency notification
    // they cause is the framework's business and is looked at in the validation suite.
    std::thread automation ([&] {
        juce::Random random (22);
        auto& parameters = processor.getParameters();
        const auto* phase = processor.apvts.getParameter ("phase");
        while (! stop)
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            if (p != phase)
                p->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // Hosts save and restore from threads of their own (autosave, undo, preset browsers).
    std::thread restore ([&] {
        juce::MemoryBlock saved;
        for (int n = 0; ! stop; ++n)
        {
            const auto& blob = states[n % 2];
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            processor.getStateInformation (saved);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    const int windows = openAndCloseWindows (processor);
    stop = true;
    audio.join();
    automation.join();
    restore.join();

    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_GT (windows, 5);
    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_EQ (audio.violations.load(), 0);
}

// A phase switch makes the audio thread report a new latency while the window's timer and paint
// read it for the readout. Kept apart from the test above, whose audits would count the lock the
// framework takes to pass the latency on. The framework keeps its latency in a plain int, so the
// window reads the copy the processor publishes atomically.
TEST (Concurrency, PhaseSwitchesWhileTheWindowShowsTheLatency)
{
    StereoProcessor processor;
    processor.prepareToPlay (48000, 512);
    auto* phase = processor.apvts.getParameter ("phase");

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (! stop)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });
    std::thread automation ([&] {
        for (int n = 0; ! stop; ++n)
        {
            phase->setValueNotifyingHost (n % 2 == 0 ? 1.0f : 0.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (7));
        }
    });

    // What the window reads, as it reads it: only ever the latency of one mode or the other.
    std::set<int> latenciesSeen;
    const int windows = openAndCloseWindows (processor, [&] { latenciesSeen.insert (processor.latency.load()); });
    stop = true;
    audio.join();
    automation.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (windows, 5);
    EXPECT_EQ (latenciesSeen, (std::set<int> { 0, StereoImager::linearLatencyFor (StereoImager::blockLengthForRate (48000)) }))
        << "the window follows every switch and never reads anything else";
}

// The history view open while the audio runs at a host's pace: the shared analysis thread
// measures and publishes, the window takes the figures and starts the history again now and
// then, and the audio callbacks still never touch the heap, a lock or a file.
TEST (Concurrency, HistoryViewWhileTheAudioRuns)
{
    StereoProcessor processor;
    processor.prepareToPlay (48000, 256);

    std::atomic<bool> stop { false };
    AudioThread audio (processor, 256, 23, stop);

    int looks = 0;
    auto& live = processor.liveAnalysis();
    const int windows = openAndCloseWindows (
        processor,
        [&] {
            if (++looks % 40 == 0)
                live.reset();
        },
        [] (juce::AudioProcessorEditor& editor) {
            if (auto* window = StereoWindow::within (editor))
                window->showHistory (true);
        });
    stop = true;
    audio.join();

    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_GT (windows, 5);
    EXPECT_GT (live.version(), 0) << "figures were published while the view was open";
    EXPECT_EQ (audio.violations.load(), 0);
}

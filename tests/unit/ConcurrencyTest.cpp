#include "FileAudit.h"
#include "RealtimeAudit.h"
#include "StereoProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace juce
{
    // The framework's own step of its message loop (modal loops are off in this build).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    // Seconds of stress; a sanitizer run may ask for longer.
    double stressSeconds()
    {
        const char* text = std::getenv ("DAREDO_STRESS_SECONDS");
        return text != nullptr ? std::atof (text) : 2.0;
    }

    void pumpMessages (Clock::duration duration)
    {
        const auto until = Clock::now() + duration;
        while (Clock::now() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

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

// Everything a host does at once: audio on its thread, automation from another, state restored
// from a third, and the window opened and closed on the message thread with its timers running.
// The audio stays clean and its callbacks never touch the heap, a lock or a file.
TEST (Concurrency, AudioAutomationStateRestoreAndWindowTogether)
{
    StereoProcessor processor;
    processor.prepareToPlay (48000, 512);
    const juce::MemoryBlock states[] = { stateWith (0.2f), stateWith (0.8f) };

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, badSamples { 0 }, violations { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (21);
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            {
                FileAudit::start();
                RealtimeAudit::Scope audit;
                processor.processBlock (buffer, midi);
                violations += audit.counts().allocations + audit.counts().deallocations + audit.counts().locks + FileAudit::stop();
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    badSamples += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
            ++blocks;
            // Roughly real time, so that the other threads get their share.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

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

    std::thread restore ([&] {
        for (int n = 0; ! stop; ++n)
        {
            const auto& blob = states[n % 2];
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    int windows = 0;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (stressSeconds()));
    while (Clock::now() < until)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        pumpMessages (std::chrono::milliseconds (80)); // a few refresh periods
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (std::chrono::milliseconds (5));
        ++windows;
    }

    stop = true;
    audio.join();
    automation.join();
    restore.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (windows, 5);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (violations.load(), 0);
}

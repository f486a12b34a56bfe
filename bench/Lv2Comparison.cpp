// Our LV2 bundle and an LV2 peer in one process and one host, in interleaved rounds, so that
// the machine's drift touches every contender alike and the ratios hold while the absolute
// figures wander. Run it on one pinned core (scripts/bench does).
#include "CallbackTimes.h"
#include "HeapInUse.h"
#include "Lv2Contender.h"
#include "Lv2Player.h"
#include "OtherThreads.h"
#include "StereoNoise.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int throughputBlock = 512;
    constexpr int spreadBlock = 64;
    constexpr double spreadPeriodMicroseconds = 1.0e6 * spreadBlock / rate;
    // 2.7 s at 48 kHz: a whole number of either block length.
    constexpr std::size_t noiseLength = 1 << 17;
    constexpr int spreadRounds = 4;
    constexpr double spreadRoundSeconds = 5.0;
    constexpr double warmUpSeconds = 1.0;
    constexpr double longRunSeconds = 60.0;

    std::size_t callbacksFor (double seconds, double sampleRate, int blockLength)
    {
        return static_cast<std::size_t> (seconds * sampleRate / blockLength);
    }

    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
    }

    // Found, instantiated, put in its setting and past its first second; null when not found.
    std::unique_ptr<Lv2Player> start (const Lv2Contender& contender, double sampleRate, int blockLength, const StereoNoise& noise)
    {
        auto instance = contender.find (sampleRate, blockLength);
        if (instance == nullptr || ! instance->instantiate())
            return nullptr;
        contender.configure (*instance);
        auto player = std::make_unique<Lv2Player> (std::move (instance), blockLength, noise);
        player->play (callbacksFor (warmUpSeconds, sampleRate, blockLength));
        return player;
    }

    struct Range
    {
        double median, lowest, highest;
    };

    Range rangeOf (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return { values[values.size() / 2], values.front(), values.back() };
    }

    void printRange (const std::string& label, const Range& range)
    {
        std::printf ("  %-22s %9.2f %9.2f %9.2f\n", label.c_str(), range.median, range.lowest, range.highest);
    }

    void throughput (const std::vector<Lv2Contender>& contenders, int rounds, const StereoNoise& noise)
    {
        std::printf ("\nThroughput: realtime factor (audio seconds per CPU second of the audio thread, the plug-ins' other "
                     "threads elsewhere), %.0f kHz, %d-sample blocks, %d interleaved rounds of %.1f s\n",
                     rate / 1000.0, throughputBlock, rounds, static_cast<double> (noiseLength) / rate);
        std::vector<std::unique_ptr<Lv2Player>> players;
        for (const auto& contender : contenders)
            players.push_back (start (contender, rate, throughputBlock, noise));

        // The plug-ins' own threads (ours measures for its History view on one) on the other
        // cores, as a host has them: on the audio thread's core they would take turns with it
        // and leave it caches they filled, which no host's audio thread pays.
        const OtherThreads others;
        if (others.canMoveAway())
            others.moveAway();
        std::vector<std::vector<double>> factors (contenders.size());
        for (int round = 0; round < rounds; ++round)
            for (size_t i = 0; i < players.size(); ++i)
            {
                const auto before = threadCpuSeconds();
                players[i]->play (noiseLength / throughputBlock);
                factors[i].push_back (static_cast<double> (noiseLength) / rate / (threadCpuSeconds() - before));
            }
        if (others.canMoveAway())
            others.moveBack();

        std::printf ("  %-22s %9s %9s %9s\n", "", "median", "min", "max");
        for (size_t i = 0; i < contenders.size(); ++i)
            printRange (contenders[i].name(), rangeOf (factors[i]));
        // The latency each reports tells that the phase mode asked for is the one running.
        std::printf ("  latency reported (samples):");
        for (size_t i = 0; i < contenders.size(); ++i)
            std::printf (" %s %.0f%s", contenders[i].name(), static_cast<double> (players[i]->instance().latency()),
                         i + 1 < contenders.size() ? "," : "\n");

        // Each round's ratio from the same round's figures, so that the drift between rounds cancels.
        const auto peer = std::find_if (contenders.begin(), contenders.end(), [] (const auto& c) { return c.isPeer(); });
        if (peer == contenders.end())
            return;
        const auto& peerFactors = factors[static_cast<size_t> (peer - contenders.begin())];
        for (size_t i = 0; i < contenders.size(); ++i)
        {
            if (contenders[i].isPeer())
                continue;
            std::vector<double> ratios;
            for (size_t round = 0; round < peerFactors.size(); ++round)
                ratios.push_back (factors[i][round] / peerFactors[round]);
            printRange (std::string (contenders[i].name()) + " / peer", rangeOf (ratios));
        }
    }

    void printSpread (const char* layout, const std::vector<Lv2Contender>& contenders, const std::vector<CallbackTimes>& times)
    {
        std::printf ("  %-22s %9s %9s %9s %9s %9s\n", layout, "median us", "p99.5 us", "spread", "worst us", "of period");
        for (size_t i = 0; i < contenders.size(); ++i)
        {
            const auto summary = times[i].summarise();
            std::printf ("  %-22s %9.2f %9.2f %9.2f %9.1f %8.1f%%\n", contenders[i].name(), summary.median,
                         summary.percentile995, summary.spread(), summary.worst, 100.0 * summary.worst / spreadPeriodMicroseconds);
        }
    }

    std::vector<CallbackTimes> timeRounds (const std::vector<std::unique_ptr<Lv2Player>>& players)
    {
        std::vector<CallbackTimes> times (players.size());
        const auto callbacksPerRound = callbacksFor (spreadRoundSeconds, rate, spreadBlock);
        for (auto& playerTimes : times)
            playerTimes.reserve (callbacksPerRound * spreadRounds);
        for (int round = 0; round < spreadRounds; ++round)
            for (size_t i = 0; i < players.size(); ++i)
                for (size_t callback = 0; callback < callbacksPerRound; ++callback)
                    times[i].add (players[i]->timedCallback());
        return times;
    }

    // Timed twice: with the plug-ins' own threads on the other cores, as a host has them, and
    // with every thread of the process on the audio thread's core, where their wake-ups land in
    // the callbacks they interrupt.
    void spread (const std::vector<Lv2Contender>& contenders, const StereoNoise& noise)
    {
        std::printf ("\nCallback spread: each run timed, %.0f kHz, %d-sample blocks (period %.0f us), %d interleaved "
                     "rounds of %.0f s after %.0f s of warm-up; spread = 99.5th percentile / median\n",
                     rate / 1000.0, spreadBlock, spreadPeriodMicroseconds, spreadRounds, spreadRoundSeconds, warmUpSeconds);
        std::vector<std::unique_ptr<Lv2Player>> players;
        for (const auto& contender : contenders)
            players.push_back (start (contender, rate, spreadBlock, noise));

        const OtherThreads others;
        if (others.canMoveAway())
        {
            others.moveAway();
            printSpread ("other threads elsewhere", contenders, timeRounds (players));
            others.moveBack();
        }
        printSpread ("all on the audio core", contenders, timeRounds (players));
    }

    // The heap is the whole process's: a plug-in's own threads count too. Ours runs the framework's
    // timer thread, whose messages in flight to the message thread show as a few hundred bytes
    // either way; its audio thread takes no heap once it runs.
    void memory (const std::vector<Lv2Contender>& contenders, const StereoNoise& noise)
    {
        std::printf ("\nMemory: heap taken by instantiate and activate, by the first second of audio, and over the "
                     "next %.0f s with a crossover (and on ours a width and the stereoize) moving every 100 blocks; "
                     "%d-sample blocks\n",
                     longRunSeconds, throughputBlock);
        std::printf ("  %-22s %9s %12s %12s %14s\n", "", "rate kHz", "instance kB", "1st second B", "long run B");
        for (const auto& contender : contenders)
        {
            if (contender.kind() == Lv2Contender::Kind::oursMinimum)
                continue; // the same instance as ours-linear until it runs
            for (const double sampleRate : { 48000.0, 192000.0 })
            {
                auto instance = contender.find (sampleRate, throughputBlock);
                const auto beforeInstance = heapInUse();
                if (! instance->instantiate())
                    continue;
                const auto instantiated = heapInUse();

                // The host's own heap (the player's buffers, the URIDs of the controls that
                // move) is taken before the plug-in's is measured again.
                contender.configure (*instance);
                contender.move (*instance, 0);
                Lv2Player player (std::move (instance), throughputBlock, noise);
                const auto withPlayer = heapInUse();
                player.play (callbacksFor (1.0, sampleRate, throughputBlock));
                const auto settled = heapInUse();

                const auto blocks = callbacksFor (longRunSeconds, sampleRate, throughputBlock);
                for (size_t block = 0; block < blocks; block += 100)
                {
                    contender.move (player.instance(), static_cast<int> (block / 100) + 1);
                    player.play (std::min<size_t> (100, blocks - block));
                }
                const auto later = heapInUse();

                const auto difference = [] (size_t from, size_t to) { return static_cast<double> (to) - static_cast<double> (from); };
                std::printf ("  %-22s %9.0f %12.1f %12.0f %14.0f\n", contender.name(), sampleRate / 1000.0,
                             difference (beforeInstance, instantiated) / 1024.0, difference (withPlayer, settled),
                             difference (settled, later));
            }
        }
    }
}

int main (int argc, char** argv)
{
    // A round lasts a few tens of milliseconds of CPU: on a virtual machine that the host
    // interrupts, five of them left the ratios wandering by a quarter from run to run; 25 hold
    // them to a few per cent.
    int rounds = 25;
    std::vector<Lv2Contender> contenders;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        if (argument.rfind ("--rounds=", 0) == 0)
            rounds = std::max (1, std::atoi (argument.c_str() + std::strlen ("--rounds=")));
        else if (auto kind = Lv2Contender::kindNamed (argument))
            contenders.emplace_back (*kind);
        else
        {
            std::fprintf (stderr, "usage: %s [--rounds=N] [ours-linear] [ours-minimum] [peer]\n"
                                  "  (every contender when none is named)\n",
                          argv[0]);
            return 1;
        }
    }
    if (contenders.empty())
        contenders = { Lv2Contender (Lv2Contender::Kind::oursLinear), Lv2Contender (Lv2Contender::Kind::oursMinimum),
                       Lv2Contender (Lv2Contender::Kind::peer) };

    for (const auto& contender : contenders)
    {
        if (contender.find (rate, throughputBlock) != nullptr)
            continue;
        if (contender.isPeer())
            std::fprintf (stderr, "The peer, %s, is not installed. It comes with the Debian package %s: "
                                  "apt-get install %s, or run scripts/bench, which installs it and then runs this.\n",
                          Lv2Contender::peerUri, Lv2Contender::peerPackage, Lv2Contender::peerPackage);
        else
            std::fprintf (stderr, "Our bundle (%s) was not found: build it first (scripts/build).\n", DAREDO_LV2_BUNDLE);
        return 2;
    }

    std::printf ("LV2 comparison through lilv, one process:\n");
    for (const auto& contender : contenders)
        std::printf ("  %-14s %s\n", contender.name(), contender.description().c_str());

    const StereoNoise noise (noiseLength);
    throughput (contenders, rounds, noise);
    spread (contenders, noise);
    memory (contenders, noise);
    return 0;
}

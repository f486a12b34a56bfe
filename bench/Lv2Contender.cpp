/*
 * Turns each kind of contender into a label, a plug-in to look up and a set of control values, so
 * that the comparison can treat them alike. An instance from find has to be instantiated by the
 * caller before configure gives it its fixed setting; move then shifts a few controls between
 * stretches of audio. The peer's controls are set once for mid and once for side with equal
 * values, ours once each by parameter id.
 */
#include "Lv2Contender.h"

#include "plugin/ParameterIds.h"

#include <array>
#include <string>

namespace
{
    // The peer's split points: the first three, at our own crossovers, the rest off.
    constexpr int peerSplits = 7;
    constexpr std::array<float, 3> crossovers { 120.0f, 1000.0f, 6000.0f };
    constexpr float linkwitzRiley24 = 1.0f;
    constexpr const char* midAndSide[] = { "m", "s" };
}

std::optional<Lv2Contender::Kind> Lv2Contender::kindNamed (const std::string& name)
{
    // Compares with name() itself, so the words accepted and the labels printed cannot drift
    // apart. A new kind has to be added to this list as well as to the switches.
    for (const auto kind : { Kind::oursLinear, Kind::oursMinimum, Kind::peer })
        if (name == Lv2Contender (kind).name())
            return kind;
    return std::nullopt;
}

const char* Lv2Contender::name() const
{
    switch (which)
    {
        case Kind::oursLinear:
            return "ours-linear";
        case Kind::oursMinimum:
            return "ours-minimum";
        case Kind::peer:
            return "peer";
    }
    return "";
}

std::string Lv2Contender::description() const
{
    switch (which)
    {
        case Kind::oursLinear:
            return DAREDO_LV2_URI ", linear phase, w1 0, w3 130, w4 160, stereoize 30";
        case Kind::oursMinimum:
            return DAREDO_LV2_URI ", minimum phase, w1 0, w3 130, w4 160, stereoize 30";
        case Kind::peer:
            return std::string (peerUri) + ", 4 bands on mid and side, splits 120/1000/6000 Hz, LR4, graphs off";
    }
    return "";
}

std::unique_ptr<Lv2Instance> Lv2Contender::find (double sampleRate, int maxBlockLength) const
{
    auto instance = isPeer() ? std::make_unique<Lv2Instance> ("", peerUri, sampleRate, maxBlockLength)
                             : std::make_unique<Lv2Instance> (DAREDO_LV2_BUNDLE, DAREDO_LV2_URI, sampleRate, maxBlockLength);
    // An instance that was not found is destroyed here, so callers need only test for null.
    return instance->found() ? std::move (instance) : nullptr;
}

void Lv2Contender::configure (Lv2Instance& instance) const
{
    if (isPeer())
    {
        for (const char* channel : midAndSide)
        {
            // Goes through all seven splits, so that 4 to 7 are switched off explicitly whatever
            // they held before; the three in use make four bands.
            for (int split = 1; split <= peerSplits; ++split)
            {
                // Split 2 on mid gives the suffix 2m: frs_2m takes the slope and sf_2m takes
                // crossovers[1], 1000 Hz.
                const auto suffix = std::to_string (split) + channel;
                const bool used = split <= static_cast<int> (crossovers.size());
                instance.setControl ("frs_" + suffix, used ? linkwitzRiley24 : 0.0f);
                if (used)
                    instance.setControl ("sf_" + suffix, crossovers[static_cast<size_t> (split - 1)]);
            }
            // Its spectrum graphs are for its window, which a benchmark has not: only the
            // crossover's own work is compared.
            instance.setControl (std::string ("ife_") + channel, 0.0f);
            instance.setControl (std::string ("ofe_") + channel, 0.0f);
        }
        return;
    }
    // The crossovers and width[1] are not set here, so a call after move leaves those two as move
    // put them.
    setOurs (instance, ParameterIds::width[0], 0.0f);
    setOurs (instance, ParameterIds::width[2], 130.0f);
    setOurs (instance, ParameterIds::width[3], 160.0f);
    setOurs (instance, ParameterIds::stereoize, 30.0f);
    setOurs (instance, ParameterIds::phase, which == Kind::oursLinear ? 0.0f : 1.0f);
}

void Lv2Contender::move (Lv2Instance& instance, int place) const
{
    // Places repeat after ten: place 13 gives step 3, a crossover at 800 Hz and, on ours, width 60
    // and stereoize 30.
    const float step = static_cast<float> (place % 10);
    if (isPeer())
    {
        // From 500 to 1400 Hz, split 2 stays between its neighbours at 120 and 6000 Hz.
        for (const char* channel : midAndSide)
            instance.setControl (std::string ("sf_2") + channel, 500.0f + 100.0f * step);
        return;
    }
    setOurs (instance, ParameterIds::crossover[1], 500.0f + 100.0f * step);
    setOurs (instance, ParameterIds::width[1], 20.0f * step);
    setOurs (instance, ParameterIds::stereoize, 10.0f * step);
}

void Lv2Contender::setOurs (Lv2Instance& instance, const char* id, float value) const
{
    instance.setControl (id, value);
}

#include "DemoSignal.h"

#include <cmath>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Frequencies of a bar-long bass and melody pattern, one note per beat.
    constexpr double bassNotes[] = { 55.0, 55.0, 73.42, 65.41 };
    constexpr double melodyNotes[] = { 440.0, 523.25, 587.33, 659.25, 587.33, 523.25, 493.88, 392.0 };
    // The pad's chord; each side is detuned the other way, which is what makes it wide.
    constexpr double padNotes[] = { 220.0, 277.18, 329.63, 415.3 };

    double decay (double timeInNote, double rate) { return std::exp (-timeInNote * rate); }
}

juce::AudioBuffer<float> DemoSignal::make (double sampleRate, double seconds)
{
    const auto numFrames = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (2, numFrames);
    buffer.clear();

    constexpr double beat = 0.5; // seconds at 120 bpm
    juce::Random noise (20240611);
    double tickLowPass = 0.0;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto t = i / sampleRate;
        const auto beatIndex = static_cast<size_t> (t / beat);
        const auto inBeat = std::fmod (t, beat);
        const auto inHalf = std::fmod (t, beat * 0.5);

        // Centre: bass and melody, identical in both channels.
        const auto bass = 0.35 * std::sin (twoPi * bassNotes[beatIndex % 4] * t) * decay (inBeat, 3.0);
        const auto melodyFreq = melodyNotes[static_cast<size_t> (t / (beat * 0.5)) % 8];
        const auto melody = 0.12 * (std::sin (twoPi * melodyFreq * t) + 0.3 * std::sin (twoPi * 2.0 * melodyFreq * t)) * decay (inHalf, 6.0);
        const auto centre = bass + melody;

        // Sides: the detuned pad, slowly swelling, and noise ticks alternating left and right.
        double padLeft = 0.0, padRight = 0.0;
        for (auto note : padNotes)
        {
            padLeft += std::sin (twoPi * note * 1.004 * t);
            padRight += std::sin (twoPi * note * 0.996 * t + 1.3);
        }
        const auto swell = 0.05 * (0.6 + 0.4 * std::sin (twoPi * 0.25 * t));

        const auto white = noise.nextDouble() * 2.0 - 1.0;
        tickLowPass += 0.5 * (white - tickLowPass);
        const auto tick = 0.25 * (white - tickLowPass) * decay (inHalf, 40.0);
        const bool tickLeft = static_cast<int> (t / (beat * 0.5)) % 2 == 0;

        buffer.setSample (0, i, static_cast<float> (centre + swell * padLeft + (tickLeft ? tick : 0.0)));
        buffer.setSample (1, i, static_cast<float> (centre + swell * padRight + (tickLeft ? 0.0 : tick)));
    }
    return buffer;
}

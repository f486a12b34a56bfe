/*
 * Builds repeatable test signals as float vectors and measures level, delay, difference,
 * correlation, tone amplitude and spectrum. Sums are accumulated in double so that long signals
 * lose little precision. The functions that take two signals run over the length of the first, so
 * the second must be at least as long.
 */
#pragma once

#include "dsp/MathConstants.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

// Test signals and the measurements made on them.
namespace Signals
{
    using Signal = std::vector<float>;

    // The phase is computed afresh from the index, so no rounding error builds up along the
    // signal.
    inline Signal sine (double frequency, double sampleRate, int length, float amplitude = 0.5f)
    {
        Signal s (static_cast<size_t> (length));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = amplitude * static_cast<float> (std::sin (MathConstants<double>::twoPi * frequency * static_cast<double> (i) / sampleRate));
        return s;
    }

    // A position at or past the end gives silence; a negative one is not allowed.
    inline Signal impulse (int length, int at = 0, float amplitude = 1.0f)
    {
        Signal s (static_cast<size_t> (length), 0.0f);
        if (at < length)
            s[static_cast<size_t> (at)] = amplitude;
        return s;
    }

    // Uniform white noise between -amplitude and amplitude; the same seed gives the same noise.
    inline Signal noise (int length, int seed, float amplitude = 0.5f)
    {
        std::mt19937 random (static_cast<std::mt19937::result_type> (seed));
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        Signal s (static_cast<size_t> (length));
        for (auto& x : s)
            x = amplitude * uniform (random);
        return s;
    }

    // Takes its signal by value, so the caller's copy stays as it was.
    inline Signal scaled (Signal s, float gain)
    {
        for (auto& x : s)
            x *= gain;
        return s;
    }

    // Requires from to lie between 0 and the signal's length.
    inline Signal tail (const Signal& s, int from) { return Signal (s.begin() + from, s.end()); }

    inline Signal mid (const Signal& left, const Signal& right)
    {
        Signal m (left.size());
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = (left[i] + right[i]) * 0.5f;
        return m;
    }

    // Mid with the right channel inverted, which is half the difference: 1 and 0.5 give 0.25.
    inline Signal side (const Signal& left, const Signal& right) { return mid (left, scaled (right, -1.0f)); }

    inline double rms (const Signal& s)
    {
        double sum = 0.0;
        for (float x : s)
            sum += static_cast<double> (x) * static_cast<double> (x);
        // Dividing by at least 1 makes an empty signal read 0.
        return std::sqrt (sum / static_cast<double> (std::max<size_t> (s.size(), 1)));
    }

    // The floor turns a gain of zero into -600 dB instead of minus infinity.
    inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-30)); }

    inline float peak (const Signal& s)
    {
        float p = 0.0f;
        for (auto x : s)
            p = std::max (p, std::abs (x));
        return p;
    }

    // Index of the first sample louder than the threshold: the delay of an impulse response.
    inline int onsetOf (const Signal& s, float threshold = 0.1f)
    {
        auto it = std::find_if (s.begin(), s.end(), [threshold] (float x) { return std::abs (x) > threshold; });
        // With no sample above the threshold, this is the signal's length.
        return static_cast<int> (it - s.begin());
    }

    // Largest difference between two signals of equal length.
    inline float maxDifference (const Signal& a, const Signal& b, size_t from = 0)
    {
        // Starting at from lets a test skip a settling stretch at the beginning.
        float d = 0.0f;
        for (size_t i = from; i < a.size(); ++i)
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    }

    // Amplitude of the sinusoid at a known frequency, by a least-squares fit of a sine and a
    // cosine: exact for a steady tone whatever the window length.
    inline double amplitudeAt (const Signal& s, double frequency, double sampleRate)
    {
        double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double phase = MathConstants<double>::twoPi * frequency * static_cast<double> (i) / sampleRate;
            const double si = std::sin (phase), co = std::cos (phase);
            ss += si * si;
            cc += co * co;
            sc += si * co;
            const auto x = static_cast<double> (s[i]);
            xs += x * si;
            xc += x * co;
        }
        // Solves the two normal equations of the fit by Cramer's rule. At a multiple of half the
        // sample rate the sine vanishes at every sample and the determinant with it, so such
        // frequencies cannot be measured.
        const double det = ss * cc - sc * sc;
        const double a = (xs * cc - xc * sc) / det;
        const double b = (xc * ss - xs * sc) / det;
        // Combining both parts removes the phase: 0.3 of sine and 0.4 of cosine give 0.5.
        return std::hypot (a, b);
    }

    // Normalised without removing the mean: 1 for identical signals, -1 for inverted ones, and 0
    // when either is silent, thanks to the floor.
    inline double correlation (const Signal& a, const Signal& b)
    {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            const auto x = static_cast<double> (a[i]), y = static_cast<double> (b[i]);
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        return ab / std::sqrt (std::max (aa * bb, 1e-30));
    }

    // Magnitude in dB of every bin from 0 to half the length (2^order, zero-padded or cut), by
    // FFTW's real transform in double precision.
    inline std::vector<double> magnitudeSpectrumDb (const Signal& s, int order)
    {
        // Order 10 means 1024 samples and 513 bins. Neither window nor scaling is applied, so a
        // unit impulse reads 0 dB in every bin, and a sine of amplitude 0.5 centred on a bin reads
        // about 48 dB.
        const size_t length = size_t (1) << order, bins = length / 2 + 1;
        std::vector<double> samples (length, 0.0);
        std::copy_n (s.begin(), std::min (s.size(), length), samples.begin());
        std::vector<std::complex<double>> spectrum (bins);
        // FFTW_ESTIMATE plans without overwriting the arrays, so the samples can be filled in
        // beforehand. The pointer's deleter destroys the plan on return.
        const std::unique_ptr<fftw_plan_s, decltype (&fftw_destroy_plan)> plan (
            fftw_plan_dft_r2c_1d (static_cast<int> (length), samples.data(), reinterpret_cast<fftw_complex*> (spectrum.data()), FFTW_ESTIMATE),
            &fftw_destroy_plan);
        fftw_execute (plan.get());
        std::vector<double> db (bins);
        for (size_t k = 0; k < bins; ++k)
            db[k] = toDb (std::abs (spectrum[k]));
        return db;
    }
}

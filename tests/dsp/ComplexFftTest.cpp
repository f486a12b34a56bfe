#include "Signals.h"
#include "dsp/ComplexFft.h"
#include "dsp/LinearPhaseSizes.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <complex>
#include <thread>

namespace
{
    // The discrete Fourier transform by its definition, in double: slow, and independent of any FFT.
    std::vector<std::complex<double>> transformByDefinition (const std::vector<std::complex<double>>& x)
    {
        const size_t n = x.size();
        std::vector<std::complex<double>> bins (n);
        for (size_t k = 0; k < n; ++k)
        {
            std::complex<double> sum;
            for (size_t i = 0; i < n; ++i)
                sum += x[i] * std::polar (1.0, -MathConstants<double>::twoPi * static_cast<double> ((k * i) % n) / static_cast<double> (n));
            bins[k] = sum;
        }
        return bins;
    }
}

TEST (ComplexFft, MatchesTheTransformsDefinitionOnAnyBuffersItMade)
{
    constexpr int size = 1 << 11;
    ComplexFft ours (size);

    const auto re = Signals::noise (size, 61), im = Signals::noise (size, 62);
    std::vector<std::complex<double>> x (size);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = { static_cast<double> (re[i]), static_cast<double> (im[i]) };
    const auto expected = transformByDefinition (x);

    // Buffers other than the ones the plans were made on.
    auto in = ComplexFft::makeBuffer (2 * size), out = ComplexFft::makeBuffer (2 * size), back = ComplexFft::makeBuffer (2 * size);
    for (size_t i = 0; i < x.size(); ++i)
    {
        in[2 * i] = re[i];
        in[2 * i + 1] = im[i];
    }
    ours.forward (in.get(), out.get());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        ASSERT_NEAR (out[2 * k], expected[k].real(), 1e-3) << "bin " << k; // bins reach about 30
        ASSERT_NEAR (out[2 * k + 1], expected[k].imag(), 1e-3) << "bin " << k;
    }

    ours.inverse (out.get(), back.get());
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_NEAR (back[2 * i] / size, re[i], 1e-6f) << "sample " << i;
        ASSERT_NEAR (back[2 * i + 1] / size, im[i], 1e-6f) << "sample " << i;
        ASSERT_EQ (in[2 * i], re[i]) << "the input stays as it was";
    }
}

// The host or another plug-in in the same process plans its own transforms on its own threads,
// with FFTW directly, while instances of ours are prepared: every plan must still come out right.
TEST (ComplexFft, PlansRightWhileOthersInTheProcessPlanAtTheSameTime)
{
    ComplexFft first (16); // ours plans first, as a plug-in loaded before the others would

    // An impulse transforms to ones in every bin; count the transforms that do not.
    auto impulseResponseIsFlat = [] (int size, const float* spectrum) {
        for (size_t k = 0; k < static_cast<size_t> (size); ++k)
            if (std::abs (spectrum[2 * k] - 1.0f) > 1e-5f || std::abs (spectrum[2 * k + 1]) > 1e-5f)
                return false;
        return true;
    };
    std::atomic<bool> go { false };
    std::atomic<int> wrong { 0 };
    auto foreignPlanner = [&] (int seed) {
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < 300; ++i)
        {
            const int size = 1 << (5 + (i + seed) % 9);
            auto in = ComplexFft::makeBuffer (2 * static_cast<size_t> (size)), out = ComplexFft::makeBuffer (2 * static_cast<size_t> (size));
            auto* plan = fftwf_plan_dft_1d (size, reinterpret_cast<fftwf_complex*> (in.get()), reinterpret_cast<fftwf_complex*> (out.get()),
                                            FFTW_FORWARD, FFTW_ESTIMATE);
            in[0] = 1.0f;
            fftwf_execute (plan);
            wrong += impulseResponseIsFlat (size, out.get()) ? 0 : 1;
            fftwf_destroy_plan (plan);
        }
    };
    auto ourPlanner = [&] (int seed) {
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < 300; ++i)
        {
            ComplexFft fft (1 << (5 + (i + seed) % 9));
            auto in = ComplexFft::makeBuffer (2 * static_cast<size_t> (fft.getSize())), out = ComplexFft::makeBuffer (2 * static_cast<size_t> (fft.getSize()));
            in[0] = 1.0f;
            fft.forward (in.get(), out.get());
            wrong += impulseResponseIsFlat (fft.getSize(), out.get()) ? 0 : 1;
        }
    };

    std::thread threads[] = { std::thread (foreignPlanner, 0), std::thread (foreignPlanner, 4), std::thread (ourPlanner, 2),
                              std::thread (ourPlanner, 7) };
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}

// Measured plans are taken at build time for every transform the linear-phase split makes; a
// size or direction missed there would leave that split on FFTW's slower estimates.
TEST (ComplexFft, TheLinearSplitsTransformsUseTheMeasuredPlans)
{
    for (int blockLength : LinearPhaseSizes::blockLengths)
    {
        SCOPED_TRACE (blockLength);
        EXPECT_TRUE (ComplexFft (LinearPhaseSizes::transformPoints (blockLength)).usesMeasuredPlans());
        EXPECT_TRUE (ComplexFft (LinearPhaseSizes::designPoints (blockLength)).usesMeasuredPlans());
    }
    EXPECT_FALSE (ComplexFft (1000).usesMeasuredPlans()) << "a size nobody measured is estimated";
}

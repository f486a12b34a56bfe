#pragma once

// FFTW plans measured when the plug-in was built, for every transform size the linear-phase
// split uses, in FFTW's own text form. The source is written at build time by daredo-fft-plans.
namespace FftWisdom
{
    const char* measuredPlans() noexcept;
}

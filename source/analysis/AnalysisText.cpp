/*
 * Turns band indexes, figures and times into text. The decimals are rounded in fixed(), which
 * number() and signedFigure() build on, while the two time functions round to their smallest unit
 * first and then split whole numbers.
 */
#include "AnalysisText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

std::string AnalysisText::bandName (int band)
{
    static constexpr std::array<const char*, 4> names { "Low", "Low Mid", "High Mid", "High" };
    return band >= 0 && band < static_cast<int> (names.size()) ? names[static_cast<size_t> (band)] : "broadband";
}

namespace
{
    std::string fixed (double value, int decimals)
    {
        std::array<char, 64> text {};
        const auto written = std::to_chars (text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
        // A value whose digits overflow the 64 characters is written as "0".
        return written.ec == std::errc() ? std::string (text.data(), written.ptr) : std::string ("0");
    }
}

std::string AnalysisText::number (double value, int decimals)
{
    auto text = fixed (value, decimals);
    // Zeros are dropped only behind a decimal point; without this test 120 at no decimals would
    // become 12.
    if (text.find ('.') != std::string::npos)
    {
        text.erase (text.find_last_not_of ('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // A small negative value such as -0.04 at one decimal comes out of the trimming as "-0".
    return text == "-0" ? "0" : text;
}

std::string AnalysisText::hertz (double frequency)
{
    if (frequency < 1000.0)
        return number (std::round (frequency), 0) + " Hz";
    return number (frequency / 1000.0, frequency >= 10000.0 ? 0 : 1) + " kHz";
}

std::string AnalysisText::signedFigure (double value, int decimals)
{
    auto magnitude = fixed (std::abs (value), decimals);
    // What rounds to zero has no sign to show.
    const bool zero = magnitude.find_first_not_of ("0.") == std::string::npos;
    return (zero ? std::string() : value < 0.0 ? std::string ("\u2212")
                                               : std::string ("+"))
           + magnitude;
}

std::string AnalysisText::minutesSeconds (double seconds)
{
    // Rounding before the split lets the carry reach the minutes: 59.96 is 600 tenths and reads
    // 1:00.0, not 0:60.0. Negative times count as zero.
    const auto tenths = std::llround (std::max (seconds, 0.0) * 10.0);
    const auto minutes = tenths / 600;
    const auto rest = tenths % 600;
    return std::to_string (minutes) + ":" + (rest < 100 ? "0" : "") + std::to_string (rest / 10) + "." + std::to_string (rest % 10);
}

std::string AnalysisText::clockTime (double seconds)
{
    // Here too 59.5 rounds to 60 first and reads 1:00.
    const auto whole = std::llround (std::max (seconds, 0.0));
    const auto rest = whole % 60;
    return std::to_string (whole / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string (rest);
}

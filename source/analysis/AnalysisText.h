#pragma once

#include <optional>
#include <string>

// How the analysis names its bands and writes its figures and times, the same in the verdict's
// reasons, the report and the plot. Numbers are written without the locale's help, so that a
// decimal comma never reaches a report.
namespace AnalysisText
{
    // "Low", "Low Mid", "High Mid", "High", or "broadband" for any other index.
    std::string bandName (int band);

    // A number to at most `decimals` places, trailing zeros dropped: "120", "-0.5", "0.1234".
    std::string number (double value, int decimals);

    // A figure for a reader, signed unless it rounds to zero, with the typographic minus: "+0.50", "−0.93", "0.00".
    std::string signedFigure (double value, int decimals);

    // A frequency for a reader: "120 Hz", "1 kHz", "1.5 kHz", "12 kHz".
    std::string hertz (double frequency);

    // Minutes, seconds and tenths: "0:12.3", "61:05.0".
    std::string minutesSeconds (double seconds);

    // Minutes and whole seconds, for a time axis: "0:00", "2:30".
    std::string clockTime (double seconds);
}

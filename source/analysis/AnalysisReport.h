#pragma once

#include "LoudnessFigures.h"
#include "MonoVerdict.h"
#include "dsp/StereoAnalysis.h"

#include <optional>
#include <string>
#include <vector>

// The analysis of a run of files as a JSON report, schema 1: figures as JSON numbers, null
// where a figure is undefined, never NaN or infinity; text as valid UTF-8 whatever bytes a file
// name holds.
//
// A file that could not be read, analysed or written carries its input, its output when it
// has one, "status": "error" and the message, and nothing else.
class AnalysisReport
{
public:
    static constexpr int schema = 1;

    struct Measures
    {
        StereoAnalysis::Figures stereo;
        LoudnessFigures loudness;
    };

    struct File
    {
        std::string input;                 // as given, or as found in a folder
        std::optional<std::string> output; // when rendered
        std::optional<std::string> error;  // set: the file failed
        double sampleRate = 0.0;
        std::int64_t frames = 0;
        BandSplit::Crossovers crossovers {}; // as the split uses them
        Measures before;
        std::optional<Measures> after; // when processed
        MonoVerdict verdict;           // of the output, when there is one
    };

    static std::string json (const std::vector<File>& files);

    // A JSON string: quotes, backslashes and control characters escaped, bytes that are not
    // UTF-8 replaced by U+FFFD.
    static std::string quoted (const std::string& text);
};

#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

// A one-line progress bar redrawn in place with carriage returns; only worth showing on a
// terminal, so the caller decides whether it is enabled. Besides the bar it says which file is
// being worked on and, once it can tell, how long the rest will take.
class ProgressBar
{
public:
    struct Status
    {
        double fraction = 0.0; // of the whole run
        size_t file = 0;       // the file being worked on, from 1
        size_t files = 1;
        std::string name;
    };

    ProgressBar (std::ostream& stream, bool enabled);
    ~ProgressBar();

    void update (const Status& status);
    // Clears the line, so that other text can be written there; the next update draws it again.
    void hide();
    // Clears the line for good.
    void finish();

    // "3:05 left" from the time taken so far, or nothing while too little is done to tell.
    static std::string timeLeft (double fraction, double secondsSoFar);

private:
    std::ostream& out;
    bool active;
    std::string shown;
    std::optional<std::chrono::steady_clock::time_point> started;
};

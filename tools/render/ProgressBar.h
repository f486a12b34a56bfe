#pragma once

#include <ostream>

// A one-line progress bar redrawn in place with carriage returns; only worth showing on a
// terminal, so the caller decides whether it is enabled.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled);
    ~ProgressBar();

    void update (double fraction);
    void finish();

private:
    std::ostream& out;
    bool active;
    int shownPercent = -1;
};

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
    // Clears the line, so that other text can be written there; the next update draws it again.
    void hide();
    // Clears the line for good.
    void finish();

private:
    std::ostream& out;
    bool active;
    int shownPercent = -1;
};

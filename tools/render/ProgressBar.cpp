/*
 * Redraws the line only when the whole percent changes, so that frequent updates cost little
 * output; shownPercent holds what is on the line, -1 meaning nothing.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

ProgressBar::ProgressBar (std::ostream& stream, bool enabled) : out (stream), active (enabled) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update (double fraction)
{
    if (! active)
        return;

    const auto percent = static_cast<int> (std::floor (std::clamp (fraction, 0.0, 1.0) * 100.0));
    if (percent == shownPercent)
        return;
    shownPercent = percent;

    constexpr int width = 40;
    // Integer division rounds down: 99 percent gives 39 marks, and all 40 appear only at 100.
    const auto filled = static_cast<size_t> (percent * width / 100);
    out << "\r[" << std::string (filled, '#') << std::string (width - filled, ' ') << "] " << percent << " %" << std::flush;
}

void ProgressBar::hide()
{
    if (active && shownPercent >= 0)
        out << "\r" << std::string (60, ' ') << "\r" << std::flush;
    shownPercent = -1;
}

void ProgressBar::finish()
{
    // hide() writes only while the bar is active, so it has to run before the flag is cleared.
    hide();
    active = false;
}

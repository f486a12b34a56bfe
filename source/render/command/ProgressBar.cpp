/*
 * Builds the whole line on each update and compares it with the one on screen, so the stream is
 * written to only when the text changes. The remembered line also tells how much to erase, and
 * once finish() has run further updates do nothing.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cmath>

ProgressBar::ProgressBar (std::ostream& stream, bool enabled) : out (stream), active (enabled) {}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::timeLeft (double fraction, double secondsSoFar)
{
    // Early guesses swing too far to be worth reading.
    if (fraction < 0.02 || secondsSoFar < 1.0)
        return {};
    // Assumes a steady pace: a quarter done in 60 seconds gives 60 * 0.75 / 0.25 = 180, shown as
    // "3:00 left". The test above also keeps a fraction of 0 out of the division.
    const auto seconds = static_cast<long> (std::lround (secondsSoFar * (1.0 - fraction) / fraction));
    const auto rest = seconds % 60;
    return std::to_string (seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string (rest) + " left";
}

void ProgressBar::update (const Status& status)
{
    if (! active)
        return;

    const auto now = std::chrono::steady_clock::now();
    // The clock starts at the first update, so time spent before it does not distort the estimate.
    if (! started)
        started = now;
    const double elapsed = std::chrono::duration<double> (now - *started).count();

    const auto fraction = std::clamp (status.fraction, 0.0, 1.0);
    // Rounded down, so 99.9 % shows as 99 and 100 appears only at the end.
    const auto percent = static_cast<int> (std::floor (fraction * 100.0));
    constexpr int width = 40;
    const auto filled = static_cast<size_t> (percent * width / 100);
    std::string line = "[" + std::string (filled, '#') + std::string (width - filled, ' ') + "] " + std::to_string (percent) + " %  ";
    if (status.files > 1)
        line += "file " + std::to_string (status.file) + " of " + std::to_string (status.files) + " ";
    line += status.name;
    if (const auto left = timeLeft (fraction, elapsed); ! left.empty())
        line += "  " + left;

    if (line == shown)
        return;
    // Whatever the last line held beyond this one is cleared.
    const auto clear = shown.size() > line.size() ? shown.size() - line.size() : 0;
    out << "\r" << line << std::string (clear, ' ') << std::string (clear, '\b') << std::flush;
    shown = line;
}

void ProgressBar::hide()
{
    if (active && ! shown.empty())
        out << "\r" << std::string (shown.size(), ' ') << "\r" << std::flush;
    shown.clear();
}

void ProgressBar::finish()
{
    // Leaves the remembered line empty, so a second call, as from the destructor, writes nothing.
    hide();
    active = false;
}

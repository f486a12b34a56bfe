#pragma once

// The threads of this process other than the calling one: the plug-ins' own (a JUCE plug-in's
// message thread on Linux wakes every millisecond to look for messages). A host runs its
// audio thread on a core those threads do not crowd; a benchmark pinned to one core as a whole
// would time their wake-ups as the plug-in's callbacks.
class OtherThreads
{
public:
    // Remembers the one CPU the calling thread (the audio thread) runs on.
    OtherThreads();

    // Whether another CPU is there for the other threads.
    bool canMoveAway() const { return audioCpu >= 0 && onlineCpus > 1; }

    // Moves every other thread that exists now off the audio thread's CPU, or back onto it.
    void moveAway() const { place (true); }
    void moveBack() const { place (false); }

private:
    void place (bool away) const;

    int audioCpu = -1;
    int onlineCpus = 1;
};

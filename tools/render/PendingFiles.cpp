#include "PendingFiles.h"

#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace
{
    struct Pending
    {
        std::string temporary, message;
    };

    std::mutex lock;
    std::map<juce::uint64, Pending> pending;
    juce::uint64 nextId = 0;
    bool discarded = false;
}

PendingFiles::Entry::Entry (const juce::File& temporary, const juce::File& target)
{
    // The line is made now: the moment it is needed the program is on its way out.
    const auto message = "daredo-render: interrupted: " + target.getFullPathName().quoted() + " was not written\n";
    const std::lock_guard<std::mutex> guard (lock);
    id = nextId++;
    pending[id] = { temporary.getFullPathName().toStdString(), message.toStdString() };
}

PendingFiles::Entry::~Entry()
{
    const std::lock_guard<std::mutex> guard (lock);
    pending.erase (id);
}

int PendingFiles::discardAll (int fd)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (discarded)
        return 0;
    discarded = true;
    // A temporary file already renamed into place, or not yet created, is no longer there: its
    // target was written, or never begun.
    int removed = 0;
    for (const auto& entry : pending)
    {
        if (::unlink (entry.second.temporary.c_str()) != 0)
            continue;
        [[maybe_unused]] const auto written = ::write (fd, entry.second.message.data(), entry.second.message.size());
        ++removed;
    }
    return removed;
}

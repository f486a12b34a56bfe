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

    struct Register
    {
        std::mutex lock;
        std::map<juce::uint64, Pending> pending;
        juce::uint64 nextId = 0;
        bool discarded = false;
    };

    // Never destroyed: a signal may come while the program's statics are being torn down.
    Register& files()
    {
        static auto* const everything = new Register();
        return *everything;
    }
}

PendingFiles::Entry::Entry (const juce::File& temporary, const juce::File& target)
{
    // The line is made now: the moment it is needed the program is on its way out.
    const auto message = "daredo-render: interrupted: " + target.getFullPathName().quoted() + " was not written\n";
    auto& all = files();
    const std::lock_guard<std::mutex> guard (all.lock);
    id = all.nextId++;
    all.pending[id] = { temporary.getFullPathName().toStdString(), message.toStdString() };
}

PendingFiles::Entry::~Entry()
{
    auto& all = files();
    const std::lock_guard<std::mutex> guard (all.lock);
    all.pending.erase (id);
}

int PendingFiles::discardAll (int fd)
{
    auto& all = files();
    const std::lock_guard<std::mutex> guard (all.lock);
    if (all.discarded)
        return 0;
    all.discarded = true;
    // A temporary file already renamed into place, or not yet created, is no longer there: its
    // target was written, or never begun.
    int removed = 0;
    for (const auto& entry : all.pending)
    {
        if (::unlink (entry.second.temporary.c_str()) != 0)
            continue;
        [[maybe_unused]] const auto written = ::write (fd, entry.second.message.data(), entry.second.message.size());
        ++removed;
    }
    return removed;
}

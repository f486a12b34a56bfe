#pragma once

// Counts the file and stream I/O calls (open, read, write, fopen, fread, ...) made by the current
// thread while an audit is open. The calls are replaced in the test executable; they count only
// on a thread with an open audit and otherwise just forward to the C library. Sanitizer builds
// intercept the same calls themselves, so there the audit is absent and `available` is false.
namespace FileAudit
{
    extern const bool available;

    // Opens an audit on the calling thread; stop() closes it and returns the calls it saw.
    void start() noexcept;
    long stop() noexcept;
}

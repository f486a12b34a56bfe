#pragma once

// Makes sure that the first Ctrl+C or SIGTERM ends the program in time, whatever it is doing.
//
// InterruptSignals turns the signal into a request that the renderer acts on between blocks,
// which ends the run cleanly. A run can be stuck where it never gets there: in a decoder that does
// not return, in a read from a file system that does not answer (such a read is resumed after the
// handler, however the handler is installed). A watcher thread gives the run `graceMilliseconds`
// after the first signal to end on its own; then, or at once on a second signal, it removes the
// run's temporary files (PendingFiles) and exits with status 130.
class InterruptDeadline
{
public:
    static void start (int graceMilliseconds);

    static constexpr int exitStatus = 130;
};

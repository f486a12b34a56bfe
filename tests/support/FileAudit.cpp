/*
 * Defines the public I/O functions in the executable itself, so calls to them land here, are
 * counted if the calling thread has an open audit, and go on to the C library. The flag and the
 * counter belong to each thread, so start and stop must run on the thread being measured, and I/O
 * on other threads does not disturb the result.
 */
#include "FileAudit.h"

#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdio>

// The C library's own entry points behind the public names replaced below.
extern "C"
{
    // Forwarding has to use these names: calling the public ones from the replacements would lead
    // back into the replacements and recurse without end.
    int __open (const char*, int, ...);
    int __close (int);
    ssize_t __read (int, void*, size_t);
    ssize_t __write (int, const void*, size_t);
    ssize_t __pread64 (int, void*, size_t, off64_t);
    ssize_t __pwrite64 (int, const void*, size_t, off64_t);
    FILE* _IO_fopen (const char*, const char*);
    int _IO_fclose (FILE*);
    size_t _IO_fread (void*, size_t, size_t, FILE*);
    size_t _IO_fwrite (const void*, size_t, size_t, FILE*);
    int _IO_fflush (FILE*);
}

namespace
{
    thread_local bool auditing = false;
    thread_local long fileCalls = 0;

    // Runs inside every replaced call, so it must do no I/O of its own.
    void countCall() noexcept
    {
        if (auditing)
            ++fileCalls;
    }
}

extern "C"
{
    int open (const char* path, int flags, ...)
    {
        countCall();
        va_list list;
        va_start (list, flags);
        // A mode follows only when the call creates a file.
        const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t> (va_arg (list, int)) : 0;
        va_end (list);
        return __open (path, flags, mode);
    }

    // On 64-bit Linux both names open files the same way.
    int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));

    // The comma operator counts first and then yields the C library's result, so failed calls
    // count too, and errno stays as the library set it.
    int close (int fd) { return countCall(), __close (fd); }
    ssize_t read (int fd, void* data, size_t size) { return countCall(), __read (fd, data, size); }
    ssize_t write (int fd, const void* data, size_t size) { return countCall(), __write (fd, data, size); }
    ssize_t pread64 (int fd, void* data, size_t size, off64_t at) { return countCall(), __pread64 (fd, data, size, at); }
    ssize_t pwrite64 (int fd, const void* data, size_t size, off64_t at) { return countCall(), __pwrite64 (fd, data, size, at); }
    FILE* fopen (const char* path, const char* mode) { return countCall(), _IO_fopen (path, mode); }
    FILE* fopen64 (const char* path, const char* mode) { return countCall(), _IO_fopen (path, mode); }
    int fclose (FILE* stream) { return countCall(), _IO_fclose (stream); }
    size_t fread (void* data, size_t size, size_t count, FILE* stream) { return countCall(), _IO_fread (data, size, count, stream); }
    size_t fwrite (const void* data, size_t size, size_t count, FILE* stream) { return countCall(), _IO_fwrite (data, size, count, stream); }
    int fflush (FILE* stream) { return countCall(), _IO_fflush (stream); }
}

const bool FileAudit::available = true;

// Starting again during an open audit discards the count so far; audits do not nest.
void FileAudit::start() noexcept
{
    fileCalls = 0;
    auditing = true;
}

long FileAudit::stop() noexcept
{
    // The count is kept after closing and is reset only by the next start.
    auditing = false;
    return fileCalls;
}

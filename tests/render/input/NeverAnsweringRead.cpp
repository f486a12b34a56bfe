// Stands in for a file system that stops answering, for the interrupt test: loaded with LD_PRELOAD,
// it lets reads of a file whose name contains "never-answers" go through until its first 64 kB
// have been read, then makes the next read wait for ever. Like a read from a hung network share,
// the wait is resumed after every signal. When the wait begins, a file "reading-blocked" appears
// in the working directory, so that the test knows when to send its signal.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    bool neverAnswers (int fd)
    {
        char link[64], path[PATH_MAX];
        snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);
        const auto length = readlink (link, path, sizeof (path) - 1);
        if (length <= 0)
            return false;
        path[length] = '\0';
        return std::strstr (path, "never-answers") != nullptr && lseek (fd, 0, SEEK_CUR) >= 65536;
    }
}

extern "C" ssize_t read (int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*) (int, void*, size_t);
    static const auto realRead = reinterpret_cast<Read> (dlsym (RTLD_NEXT, "read"));

    if (neverAnswers (fd))
    {
        const auto marker = open ("reading-blocked", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (marker >= 0)
            close (marker);
        for (;;)
            pause();
    }
    return realRead (fd, buffer, count);
}

#include "SafeFileWriter.h"

#include "render/input/PathKind.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    std::atomic<int> probeCount { 0 };
}

SafeFileWriter::SafeFileWriter (const juce::File& targetFile) : target (targetFile),
                                                                temporary (targetFile, juce::TemporaryFile::useHiddenFile),
                                                                pending (temporary.getFile(), targetFile)
{
}

juce::String SafeFileWriter::commit()
{
    // Checked again here: replacing the target deletes whatever is there, even a folder.
    if (auto problem = problemWith (target); problem.isNotEmpty())
        return problem;
    if (! temporary.overwriteTargetFileWithTemporary())
        return cannotWrite();
    return {};
}

juce::String SafeFileWriter::cannotWrite() const
{
    if (auto problem = problemWith (target); problem.isNotEmpty())
        return problem;
    return "cannot write " + target.getFullPathName().quoted() + " (disk full?)";
}

juce::String SafeFileWriter::problemWith (const juce::File& target)
{
    const auto cannotWriteTarget = "cannot write " + target.getFullPathName().quoted();
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return cannotWriteTarget + ": folder " + folder.getFullPathName().quoted() + " does not exist";

    // A folder would be deleted to make room for the file, a pipe or device written into.
    if (const auto kind = PathKind::of (target); kind != PathKind::missing && kind != PathKind::regularFile)
        return cannotWriteTarget + ": it is " + PathKind::describe (kind);

    // access() rather than the framework's check, which takes root for granted even on a
    // read-only file system.
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        return cannotWriteTarget + ": folder " + folder.getFullPathName().quoted() + " is not writable";
    return {};
}

juce::String SafeFileWriter::tryWriting (const juce::File& target)
{
    if (auto problem = problemWith (target); problem.isNotEmpty())
        return problem;
    // A folder can pass every look and still refuse new files (a read-only mount, /proc): a
    // file made and removed there tells, with the system's own reason.
    const auto folder = target.getParentDirectory();
    const auto probe = folder.getChildFile (".daredo-render-probe-" + juce::String (::getpid()) + "-" + juce::String (probeCount++));
    const int descriptor = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0)
        return "cannot write " + target.getFullPathName().quoted() + ": " + juce::String (std::strerror (errno));
    ::close (descriptor);
    ::unlink (probe.getFullPathName().toRawUTF8());
    return {};
}

juce::String SafeFileWriter::write (const std::function<bool (juce::OutputStream&)>& writeContent)
{
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! writeContent (out))
            return cannotWrite();
        out.flush();
        if (out.getStatus().failed())
            return cannotWrite();
    }
    return commit();
}

juce::String SafeFileWriter::writePng (const juce::Image& picture, const juce::File& target)
{
    return SafeFileWriter (target).write ([&picture] (juce::OutputStream& out) { return juce::PNGImageFormat().writeImageToStream (picture, out); });
}

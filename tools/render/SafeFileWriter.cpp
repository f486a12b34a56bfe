/*
 * Writes a file by way of a hidden temporary one, which replaces the target only once the whole
 * content is written, so a failed write leaves an existing target as it was. Failures come back as
 * text, success as an empty string.
 */
#include "SafeFileWriter.h"

SafeFileWriter::SafeFileWriter (const juce::File& targetFile) : target (targetFile),
                                                                temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

juce::String SafeFileWriter::commit()
{
    if (! temporary.overwriteTargetFileWithTemporary())
        return cannotWrite();
    return {};
}

juce::String SafeFileWriter::cannotWrite() const
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return "cannot write " + target.getFullPathName().quoted() + ": folder " + folder.getFullPathName().quoted() + " does not exist";
    if (target.isDirectory())
        return "cannot write " + target.getFullPathName().quoted() + ": it is a folder";
    return "cannot write " + target.getFullPathName().quoted() + " (no permission or disk full?)";
}

juce::String SafeFileWriter::write (const std::function<bool (juce::OutputStream&)>& writeContent)
{
    {
        // The inner block closes this stream before commit replaces the target.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! writeContent (out))
            return cannotWrite();
        // Buffered bytes may reach the disk only here, so a full disk can show up this late.
        out.flush();
        if (out.getStatus().failed())
            return cannotWrite();
    }
    return commit();
}

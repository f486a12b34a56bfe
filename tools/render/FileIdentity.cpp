#include "FileIdentity.h"

#include <filesystem>

bool FileIdentity::same (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    const fs::path pathA (a.getFullPathName().toStdString());
    const fs::path pathB (b.getFullPathName().toStdString());

    std::error_code error;
    if (fs::exists (pathA, error) && fs::exists (pathB, error))
        return fs::equivalent (pathA, pathB, error);

    // A file that does not exist yet can still be reached through a linked folder.
    return fs::weakly_canonical (pathA, error) == fs::weakly_canonical (pathB, error);
}

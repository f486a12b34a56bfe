#include "FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>

bool FileIdentity::same (const juce::File& a, const juce::File& b)
{
    return key (a) == key (b);
}

std::string FileIdentity::key (const juce::File& file)
{
    // An existing file is its device and inode, whatever leads there (hard links included).
    struct stat info
    {};
    const auto path = file.getFullPathName().toStdString();
    if (::stat (path.c_str(), &info) == 0)
        return "inode " + std::to_string (info.st_dev) + ":" + std::to_string (info.st_ino);

    // A file that does not exist yet can still be reached through a linked folder.
    std::error_code error;
    return "path " + std::filesystem::weakly_canonical (std::filesystem::path (path), error).string();
}

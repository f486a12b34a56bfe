/*
 * Builds one list of files from the inputs, in the order given. A folder is replaced by the audio
 * files found in it, anything else is taken as it is, and both go through the same `add`, which
 * drops repeats across all inputs.
 */
#include "InputList.h"

#include "FileIdentity.h"
#include "PathKind.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace
{
    // The file names of the audio files directly inside a folder, in byte order: the same order
    // on every system and in every locale. Hidden files are left out, among them the temporary
    // files of a render writing into the same folder.
    std::vector<std::string> audioFilesIn (const juce::File& folder)
    {
        namespace fs = std::filesystem;
        std::vector<std::string> names;
        std::error_code error;
        // With the error code overloads, a folder that cannot be listed ends the loop instead of
        // throwing.
        for (fs::directory_iterator it (folder.getFullPathName().toStdString(), error), end; ! error && it != end; it.increment (error))
        {
            auto name = it->path().filename().string();
            if (name.empty() || name[0] == '.' || it->is_directory (error))
                continue;
            if (InputList::isAudioName (juce::String::fromUTF8 (name.c_str())))
                names.push_back (std::move (name));
        }
        // Bytes compare without regard to language, so "B.wav" comes before "a.wav".
        std::sort (names.begin(), names.end());
        return names;
    }

    juce::String inFolder (const juce::String& folder, const std::string& name)
    {
        return (folder.endsWith ("/") ? folder : folder + "/") + juce::String::fromUTF8 (name.c_str());
    }
}

bool InputList::isAudioName (const juce::String& name)
{
    // The length test wants something before the extension: "TAKE.WAV" passes, a bare ".wav" does
    // not.
    for (const char* extension : { ".wav", ".aif", ".aiff", ".flac" })
        if (name.endsWithIgnoreCase (extension) && name.length() > juce::String (extension).length())
            return true;
    return false;
}

std::vector<InputList::Entry> InputList::expand (const juce::StringArray& inputs, juce::StringArray& notes)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    std::vector<Entry> entries;
    std::set<std::string> seen;
    auto add = [&] (const juce::String& shown, const juce::File& file) {
        // The first spelling wins: after "a.wav", an input "./a.wav" has the same key and is left
        // out.
        if (seen.insert (FileIdentity::key (file)).second)
            entries.push_back ({ shown, file });
    };

    for (const auto& input : inputs)
    {
        const auto file = here.getChildFile (input);
        // A file named outright is not held to the known extensions, and a missing one stays in
        // the list.
        if (PathKind::of (file) != PathKind::folder)
        {
            add (input, file);
            continue;
        }
        const auto names = audioFilesIn (file);
        if (names.empty())
            notes.add ("folder " + file.getFullPathName().quoted() + " holds no .wav, .aif, .aiff or .flac file");
        for (const auto& name : names)
            add (inFolder (input, name), file.getChildFile (juce::String::fromUTF8 (name.c_str())));
    }
    return entries;
}

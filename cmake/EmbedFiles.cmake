# Writes a C++ table of embedded files: one array per file and lookups by resource name.
# Run in script mode by daredo_add_binary_data:
#   cmake -DOUTPUT_DIR=... -DNAMESPACE=... -DFILES=a|b -P EmbedFiles.cmake
#
# The lookups compare whole names and accept a null or unknown name, answering null and size 0.

string(REPLACE "|" ";" FILES "${FILES}")

set(header "${OUTPUT_DIR}/${NAMESPACE}.h")
set(source "${OUTPUT_DIR}/${NAMESPACE}.cpp")

set(declarations "")
set(arrays "")
set(definitions "")
set(names "")
set(originals "")
set(pointers "")
set(sizes "")

foreach(path IN LISTS FILES)
    get_filename_component(original "${path}" NAME)
    string(MAKE_C_IDENTIFIER "${original}" name)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n            " bytes "${bytes}")

    string(APPEND declarations "    extern const char* ${name};\n    const int ${name}Size = ${size};\n\n")
    # A trailing zero keeps an empty file's array legal; it is not part of the size.
    string(APPEND arrays "        const unsigned char ${name}Bytes[] = {\n            ${bytes} 0 };\n")
    string(APPEND definitions "    const char* ${name} = reinterpret_cast<const char*> (${name}Bytes);\n")
    string(APPEND names "        \"${name}\",\n")
    string(APPEND originals "        \"${original}\",\n")
    string(APPEND pointers "            ${name},\n")
    string(APPEND sizes "            ${name}Size,\n")
endforeach()
list(LENGTH FILES count)

file(WRITE "${header}.tmp" "// Generated from the files in resources/ at build time; do not edit.
#pragma once

namespace ${NAMESPACE}
{
${declarations}    const int namedResourceListSize = ${count};
    extern const char* namedResourceList[];
    extern const char* originalFilenames[];

    // The data and size of the resource with this name; null and 0 for any other name.
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    // The original file name of the resource with this name; null for any other name.
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
")

file(WRITE "${source}.tmp" "// Generated from the files in resources/ at build time; do not edit.
#include \"${NAMESPACE}.h\"

#include <cstring>

namespace ${NAMESPACE}
{
    namespace
    {
${arrays}    }

${definitions}
    const char* namedResourceList[] = {
${names}    };

    const char* originalFilenames[] = {
${originals}    };

    namespace
    {
        int indexOf (const char* name)
        {
            if (name == nullptr)
                return -1;
            for (int i = 0; i < namedResourceListSize; ++i)
                if (std::strcmp (namedResourceList[i], name) == 0)
                    return i;
            return -1;
        }
    }

    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
    {
        const char* data[] = {
${pointers}        };
        const int dataSizes[] = {
${sizes}        };
        const int i = indexOf (resourceNameUTF8);
        dataSizeInBytes = i < 0 ? 0 : dataSizes[i];
        return i < 0 ? nullptr : data[i];
    }

    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
    {
        const int i = indexOf (resourceNameUTF8);
        return i < 0 ? nullptr : originalFilenames[i];
    }
}
")

# Only touch the outputs when they change, so an unchanged logo never triggers a relink.
file(COPY_FILE "${header}.tmp" "${header}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${source}.tmp" "${source}" ONLY_IF_DIFFERENT)
file(REMOVE "${header}.tmp" "${source}.tmp")

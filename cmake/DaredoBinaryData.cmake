# daredo_add_binary_data(target NAMESPACE ns SOURCES files...)
# A static library with the files embedded as byte arrays and looked up by resource name
# (the file name with every character that cannot appear in a C name replaced by "_").
# It takes the place of JUCE's generator, whose name lookup matches by hash (so a stranger
# name can hit a resource) and dereferences a null name.
set(DAREDO_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake")

function(daredo_add_binary_data target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "NAMESPACE" "SOURCES")
    set(outputDir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(inputs "")
    foreach(file IN LISTS ARG_SOURCES)
        get_filename_component(path "${file}" ABSOLUTE)
        list(APPEND inputs "${path}")
    endforeach()
    # A list separator would split the command-line argument; the script splits at "|".
    string(REPLACE ";" "|" fileArgument "${inputs}")

    add_custom_command(
        OUTPUT "${outputDir}/${ARG_NAMESPACE}.h" "${outputDir}/${ARG_NAMESPACE}.cpp"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${outputDir}"
        COMMAND ${CMAKE_COMMAND} "-DOUTPUT_DIR=${outputDir}" "-DNAMESPACE=${ARG_NAMESPACE}" "-DFILES=${fileArgument}"
                -P "${DAREDO_EMBED_SCRIPT}"
        DEPENDS ${inputs} "${DAREDO_EMBED_SCRIPT}"
        COMMENT "Embedding ${ARG_SOURCES}"
        VERBATIM)

    add_library(${target} STATIC "${outputDir}/${ARG_NAMESPACE}.cpp")
    target_include_directories(${target} INTERFACE "${outputDir}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Upstream fixes to the framework that Debian's JUCE 7.0.5 lacks, applied at configure time to
# copies of the affected files from the installed framework, for the targets that need them.
# Each patch in cmake/patches/ says what it mends and when it can go.

find_program(DAREDO_PATCH patch REQUIRED)

# Copies `file` (a path below the framework's modules folder) into `folder`, keeping its path
# below it, and applies `patch` (from cmake/patches/) to the copy. The copy is remade whenever
# this is configured, so a changed patch or framework is never missed.
function(daredo_patched_framework_copy folder file patch)
    set(copy "${folder}/${file}")
    get_filename_component(copy_dir "${copy}" DIRECTORY)
    file(MAKE_DIRECTORY "${copy_dir}")
    file(COPY_FILE "${JUCE_MODULES_DIR}/${file}" "${copy}")
    execute_process(
        COMMAND "${DAREDO_PATCH}" --forward --batch --silent -p1 -d "${folder}"
            -i "${PROJECT_SOURCE_DIR}/cmake/patches/${patch}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake/patches/${patch} does not apply to the installed framework's ${file}:\n${output}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/cmake/patches/${patch}" "${JUCE_MODULES_DIR}/${file}")
endfunction()

# The VST3 wrapper's process call: no copy of a channel mapping, no allocation (fixed in 7.0.6).
# The wrapper includes the header by its path below the modules folder, so a folder of patched
# copies searched before the framework's own takes its place for this target alone.
if(TARGET Daredo_VST3 AND JUCE_VERSION VERSION_LESS 7.0.6)
    set(DAREDO_PATCHED_VST3 "${CMAKE_BINARY_DIR}/framework-patched/vst3")
    daredo_patched_framework_copy("${DAREDO_PATCHED_VST3}"
        juce_audio_processors/format_types/juce_VST3Common.h juce-vst3-channel-mapper-copy.patch)
    target_include_directories(Daredo_VST3 BEFORE PRIVATE "${DAREDO_PATCHED_VST3}")
endif()

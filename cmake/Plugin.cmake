# The plug-in: the processor, its state and host bypass (source/plugin), the window and band
# display (source/display), in every format, around the signal chain and the editor framework.
# JUCE's modules are compiled once, into this shared-code library; everything else links it.

set(DAREDO_LV2_URI "https://quorvane.audio/plugins/daredo")

# The LV2 plug-in has an entry of our own (cmake/Lv2Plugin.cmake), not the framework's.
if(APPLE)
    set(DAREDO_FORMATS AU VST3 Standalone)
else()
    set(DAREDO_FORMATS VST3 Standalone)
endif()

juce_add_plugin(Daredo
    PRODUCT_NAME "QV Daredo"
    COMPANY_NAME "Quorvane Audio"
    COMPANY_WEBSITE "https://quorvane.audio"
    COMPANY_EMAIL "support@quorvane.audio"
    BUNDLE_ID com.quorvane.daredo
    PLUGIN_MANUFACTURER_CODE Qvna
    PLUGIN_CODE Qvdr
    DESCRIPTION "Four-band stereo imager"
    FORMATS ${DAREDO_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Spatial
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_EXPORT_PREFIX QV_StereoAU
    LV2URI "${DAREDO_LV2_URI}")

if(DAREDO_SANITIZE OR DAREDO_FUZZ)
    # The framework links plug-ins with --no-undefined; instrumented ones call into the
    # sanitizer runtime, which the host process provides.
    foreach(format ${DAREDO_FORMATS})
        target_link_options(Daredo_${format} PRIVATE "LINKER:-z,undefs")
    endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DaredoBinaryData.cmake)
daredo_add_binary_data(DaredoBinaryData
    NAMESPACE BinaryData
    SOURCES resources/logo.png)

# The parameter table, without the framework, so that the build-time LV2 description and the
# hosts' tests read the same rows as the processor.
add_library(DaredoParameters STATIC ${PROJECT_SOURCE_DIR}/source/plugin/ParameterTable.cpp)
target_link_libraries(DaredoParameters PUBLIC DaredoDsp)
set_target_properties(DaredoParameters PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
daredo_strict_warnings(DaredoParameters)

file(GLOB DAREDO_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/source/plugin/*.cpp
    ${PROJECT_SOURCE_DIR}/source/display/*.cpp)
list(REMOVE_ITEM DAREDO_PLUGIN_SOURCES ${PROJECT_SOURCE_DIR}/source/plugin/ParameterTable.cpp)
target_sources(Daredo PRIVATE ${DAREDO_PLUGIN_SOURCES})
# The plug-in's files include "plugin/…", "display/…", "dsp/…" and "qv/…"; tools and tests that
# use its code read the same path.
target_include_directories(Daredo PRIVATE ${PROJECT_SOURCE_DIR}/source)
set_source_files_properties(${DAREDO_PLUGIN_SOURCES} PROPERTIES
    COMPILE_OPTIONS "${DAREDO_FRAMEWORK_HEADERS};${DAREDO_WARNINGS}")

target_compile_definitions(Daredo
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=0
        JUCE_DSP_USE_STATIC_FFTW=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JucePlugin_LV2URI="${DAREDO_LV2_URI}")
if(DAREDO_FRAMEWORK_ASSERTIONS)
    # Everything linking the shared code, the plug-in formats included, sees the same
    # definitions, so the framework's classes have one layout throughout.
    target_compile_definitions(Daredo PUBLIC JUCE_FORCE_DEBUG=1 JUCE_LOG_ASSERTIONS=1)
endif()

target_link_libraries(Daredo
    PRIVATE
        DaredoBinaryData
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        DaredoDsp
        DaredoAnalysis
        DaredoParameters
        QvEditor
        PkgConfig::FLAC)
# The framework's recommended flags bring -O3, which would override a sanitizer build's -O1.
if(NOT DAREDO_SANITIZE)
    target_link_libraries(Daredo PRIVATE juce::juce_recommended_config_flags)
endif()

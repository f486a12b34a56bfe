# The LV2 plug-in: the same processor and window behind an entry of our own, whose parameters
# are control ports the host owns (source/plugin/lv2), and its description written at build
# time from the parameter table (tools/lv2ttl). The bundle lands where the other formats land.

set(DAREDO_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Daredo_artefacts/$<CONFIG>/LV2/QV Daredo.lv2")

file(GLOB DAREDO_LV2_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/source/plugin/lv2/*.cpp)
add_library(Daredo_LV2 MODULE ${DAREDO_LV2_SOURCES})
daredo_use_shared_code(Daredo_LV2)
# The framework's message thread for plug-ins talks to the X11 window system by name.
target_compile_definitions(Daredo_LV2 PRIVATE JUCE_GUI_BASICS_INCLUDE_XHEADERS=1)
target_link_libraries(Daredo_LV2 PRIVATE juce::juce_recommended_config_flags)
set_target_properties(Daredo_LV2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME "QV Daredo"
    LIBRARY_OUTPUT_DIRECTORY "${DAREDO_LV2_BUNDLE_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    # Where the tests and benchmarks find the bundle, as they find the framework's formats.
    JUCE_PLUGIN_ARTEFACT_FILE "${DAREDO_LV2_BUNDLE_DIR}")
# Only the two entry points leave the shared object, whatever the linked libraries export.
target_link_options(Daredo_LV2 PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/source/plugin/lv2/Lv2Exports.map"
    "LINKER:--no-undefined")
if(DAREDO_SANITIZE OR DAREDO_FUZZ)
    target_link_options(Daredo_LV2 PRIVATE "LINKER:-z,undefs")
endif()

add_executable(daredo-lv2-ttl ${PROJECT_SOURCE_DIR}/tools/lv2ttl/main.cpp ${PROJECT_SOURCE_DIR}/tools/lv2ttl/Lv2Description.cpp)
target_link_libraries(daredo-lv2-ttl PRIVATE DaredoParameters)
daredo_strict_warnings(daredo-lv2-ttl)

add_custom_command(TARGET Daredo_LV2 POST_BUILD
    COMMAND daredo-lv2-ttl "${DAREDO_LV2_BUNDLE_DIR}" "${DAREDO_LV2_URI}" "QV Daredo.so" "QV Daredo"
        "Quorvane Audio" "https://quorvane.audio" "support@quorvane.audio" "${PROJECT_VERSION}"
    COMMENT "Writing the LV2 bundle's description"
    VERBATIM)
add_dependencies(Daredo_LV2 daredo-lv2-ttl)
add_dependencies(Daredo_All Daredo_LV2)

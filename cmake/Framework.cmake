# JUCE's modules are compiled once, inside the plug-in's shared-code library (cmake/Plugin.cmake),
# with the settings given there; everything else compiles against the same settings, so that the
# framework's classes have one layout throughout, and links that library for the object code.

# JUCE's headers read as system headers, so that the strict warnings stay on our own code.
set(DAREDO_FRAMEWORK_HEADERS -isystem${JUCE_MODULES_DIR})

# A library of ours that uses JUCE but is not the plug-in (the editor framework): the framework's
# headers and settings, no JUCE object code and none of the plug-in's own headers.
function(daredo_use_framework_headers target)
    target_include_directories(${target} SYSTEM PRIVATE ${JUCE_MODULES_DIR})
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Daredo,INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${DAREDO_FRAMEWORK_HEADERS})
endfunction()

# A tool, test or benchmark that uses the plug-in's code: links the shared code without compiling
# JUCE again.
function(daredo_use_shared_code target)
    target_link_libraries(${target} PRIVATE Daredo)
    # The framework's own copy of the LV2 headers serves its hosting code alone; our code that
    # speaks LV2 itself uses the system's (lv2-dev).
    target_include_directories(${target} PRIVATE $<FILTER:$<TARGET_PROPERTY:Daredo,INCLUDE_DIRECTORIES>,EXCLUDE,LV2_SDK>)
    target_compile_options(${target} PRIVATE ${DAREDO_FRAMEWORK_HEADERS} ${DAREDO_WARNINGS})
endfunction()

# Build type, language level, and the special builds: sanitizers, fuzzing, framework checks.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

option(DAREDO_TESTS "Build the tests" ON)
option(DAREDO_BENCHMARKS "Build the benchmarks" ON)

# Sanitizer builds (e.g. -DDAREDO_SANITIZE=address,undefined or thread) instrument JUCE as well
# as our own code, so that races and leaks inside the framework's calls are seen too. They
# need a build directory of their own; scripts/sanitize sets one up.
set(DAREDO_SANITIZE "" CACHE STRING "Comma-separated -fsanitize= list; empty for none")
# Fuzzing builds (clang only) add coverage instrumentation to everything and build the fuzz targets.
option(DAREDO_FUZZ "Build the libFuzzer targets" OFF)
# Checking builds compile the framework's debug checks and log its assertions, which the test
# runner turns into failures: an assertion is how the framework reports misuse.
option(DAREDO_FRAMEWORK_ASSERTIONS "Compile the framework's debug checks and log its assertions" OFF)

if(DAREDO_SANITIZE)
    # -O1 keeps the instrumented code fast enough for the tests and compiles the framework far
    # quicker than -O3; these builds look for faults, not for speed.
    add_compile_options(-fsanitize=${DAREDO_SANITIZE} -fno-omit-frame-pointer -gline-tables-only -O1)
    add_link_options(-fsanitize=${DAREDO_SANITIZE})
endif()
if(DAREDO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

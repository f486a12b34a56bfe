# The libraries the build links: all from the system's packages (scripts/bootstrap installs them).

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# FFTW's planner lock lives in its threads library, which has no pkg-config file of its own.
find_library(FFTW3F_THREADS_LIBRARY fftw3f_threads HINTS ${FFTW3F_LIBRARY_DIRS} REQUIRED)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)

# FFTW's measured plans for the linear-phase split's transforms, taken once at build time on
# this machine and built into the signal processing, so that no instance spends seconds measuring.
# daredo_measure_fft_plans(out_var): the generated source's path in out_var.
function(daredo_measure_fft_plans out_var)
    add_executable(daredo-fft-plans ${PROJECT_SOURCE_DIR}/tools/fftplans/main.cpp)
    target_include_directories(daredo-fft-plans PRIVATE ${PROJECT_SOURCE_DIR}/source)
    target_link_libraries(daredo-fft-plans PRIVATE PkgConfig::FFTW3F)
    daredo_strict_warnings(daredo-fft-plans)

    set(plans ${CMAKE_CURRENT_BINARY_DIR}/generated/FftWisdom.cpp)
    add_custom_command(OUTPUT ${plans}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
        COMMAND daredo-fft-plans ${plans}
        DEPENDS daredo-fft-plans
        COMMENT "Measuring FFT plans for the linear-phase split")
    set(${out_var} ${plans} PARENT_SCOPE)
endfunction()

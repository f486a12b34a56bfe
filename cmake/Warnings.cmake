# Our own sources are held to zero warnings; JUCE's module sources are not ours to fix.
set(DAREDO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wunused -Wcast-align -Wdouble-promotion)

# The warnings on every source of a target of ours.
function(daredo_strict_warnings target)
    target_compile_options(${target} PRIVATE ${DAREDO_WARNINGS})
endfunction()

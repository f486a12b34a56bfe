#include "RenderCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
    std::atomic<bool> interruptRequested { false };

    // Ctrl+C stops between blocks, so the half-written temporary file is removed on the way out.
    void requestInterrupt (int) { interruptRequested.store (true); }
}

int main (int argc, char** argv)
{
    // The processor's parameter tree and the window need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    std::signal (SIGINT, requestInterrupt);
    std::signal (SIGTERM, requestInterrupt);

    RenderCommand command (std::cout, std::cerr);
    command.showProgress = isatty (STDERR_FILENO) != 0;
    command.cancelRequested = &interruptRequested;
    return command.run (juce::StringArray (argv + 1, argc - 1));
}

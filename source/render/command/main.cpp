#include "CommandLine.h"
#include "InterruptDeadline.h"
#include "InterruptSignals.h"
#include "RenderCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    // The plot and the window snapshot draw text: the fonts the bootstrap installs, wherever the
    // system's font configuration points (or when there is none).
    if (std::getenv ("JUCE_FONT_PATH") == nullptr)
        setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);

    // The processor's parameter tree and the window need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    // A second is ample for a clean stop between blocks; past it the run is stuck somewhere.
    InterruptDeadline::start (1000);

    RenderCommand command (std::cout, std::cerr);
    command.showProgress = isatty (STDERR_FILENO) != 0;
    command.cancelRequested = &InterruptSignals::requested();
    return command.run (CommandLine::arguments (argc, argv));
}

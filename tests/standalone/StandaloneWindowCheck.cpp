// Starts the standalone program on the X display it is given, waits for its window, takes a
// screenshot of it, checks that something was drawn, then closes the window as a user would and
// expects the program to quit cleanly.
//
//   standalone-window-check PROGRAM SCREENSHOT.ppm

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
    constexpr const char* windowTitle = "QV Daredo";

    using Clock = std::chrono::steady_clock;

    // Reads a window's title, preferring the UTF-8 _NET_WM_NAME property and falling back to the
    // older WM_NAME. Returns an empty string when neither is set.
    std::string titleOf (Display* display, Window window)
    {
        const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
        const auto netName = XInternAtom (display, "_NET_WM_NAME", False);
        Atom type;
        int format;
        unsigned long count, remaining;
        unsigned char* data = nullptr;
        std::string result;
        // The length limit counts 32-bit units, so 1024 allows up to 4096 bytes of title. A
        // property that is missing or not of type UTF8_STRING still returns Success but brings no
        // text, which leaves the result empty for the fallback below.
        if (XGetWindowProperty (display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) == Success && data != nullptr)
            result.assign (reinterpret_cast<char*> (data), count);
        if (data != nullptr)
            XFree (data);
        if (result.empty())
        {
            char* name = nullptr;
            if (XFetchName (display, window, &name) && name != nullptr)
            {
                result = name;
                XFree (name);
            }
        }
        return result;
    }

    // The framework names the window's class after the program at once; its title may follow later.
    bool isProgramWindow (Display* display, Window window)
    {
        XClassHint hint {};
        bool named = false;
        if (XGetClassHint (display, window, &hint))
        {
            // Either half of the class hint is enough, and Xlib may leave one of them null, so
            // each is tested before it becomes a string.
            named = (hint.res_name != nullptr && std::string (hint.res_name) == windowTitle)
                    || (hint.res_class != nullptr && std::string (hint.res_class) == windowTitle);
            XFree (hint.res_name);
            XFree (hint.res_class);
        }
        return named || titleOf (display, window) == windowTitle;
    }

    // Searches the window tree depth first and returns the first viewable window that belongs to
    // the program, or 0 when there is none. The search has to descend because a window manager may
    // wrap the program's window in a frame of its own, so it need not be a direct child of the
    // root.
    Window findWindow (Display* display, Window parent)
    {
        Window root, parentOut, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (display, parent, &root, &parentOut, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes;
            // A window that is not yet viewable is passed over even if its name matches, since its
            // pixels could not be read for the screenshot. The caller's next poll looks at it
            // again.
            if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
                && isProgramWindow (display, children[i]))
                found = children[i];
            else
                found = findWindow (display, children[i]);
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    // Writes the window's pixels as a binary PPM and returns how many distinct colours it has.
    size_t screenshot (Display* display, Window window, const char* path)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes (display, window, &attributes);
        XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                                   static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
        // No image counts as no colours, so the caller reports a blank window.
        if (image == nullptr)
            return 0;

        std::set<unsigned long> colours;
        std::ofstream file (path, std::ios::binary);
        file << "P6\n"
             << attributes.width << " " << attributes.height << "\n255\n";
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                colours.insert (pixel);
                // Takes eight bits each for red, green and blue from the top down, so pixel
                // 0x336699 is written as the bytes 33, 66, 99. This relies on a visual with that
                // channel layout.
                const char rgb[] = { static_cast<char> ((pixel >> 16) & 0xff), static_cast<char> ((pixel >> 8) & 0xff),
                                     static_cast<char> (pixel & 0xff) };
                file.write (rgb, 3);
            }
        std::printf ("window %dx%d, %zu colours, screenshot %s\n", attributes.width, attributes.height, colours.size(), path);
        XDestroyImage (image);
        return colours.size();
    }

    // Sends the WM_DELETE_WINDOW message a window manager sends when the user clicks the close
    // button. It only asks: the window stays until the program acts on it.
    void closeWindow (Display* display, Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent (display, window, False, NoEventMask, &event);
        // The wait that follows makes no X calls, so without this flush the message could stay in
        // the local buffer and never reach the program.
        XFlush (display);
    }

    // Reports a failure and gives the exit status for main. A positive child is killed and reaped
    // first. Callers pass 0 when nothing was started or the child has already been reaped; the
    // guard matters because kill with pid 0 would signal this program's own process group.
    int fail (const char* message, pid_t child)
    {
        std::fprintf (stderr, "standalone-window-check: %s\n", message);
        if (child > 0)
        {
            kill (child, SIGKILL);
            waitpid (child, nullptr, 0);
        }
        return 1;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: standalone-window-check PROGRAM SCREENSHOT.ppm", 0);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X display (run under xvfb-run -a)", 0);

    // The program keeps its settings in HOME: give it a private one.
    char home[] = "/tmp/daredo-standalone-home-XXXXXX";
    // mkdtemp writes the generated name over the X's, which is why home is a writable array and
    // not a pointer to a literal.
    if (mkdtemp (home) == nullptr)
        return fail ("cannot make a home folder", 0);
    // Set before the fork so that the child inherits it.
    setenv ("HOME", home, 1);
    // Removes the folder on every return from here on. The calls to fail run before this
    // destructor, so a program still running is killed before its home disappears.
    struct RemoveHome
    {
        const char* path;
        ~RemoveHome()
        {
            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }
    } removeHome { home };

    const pid_t child = fork();
    if (child == 0)
    {
        execl (argv[1], argv[1], static_cast<char*> (nullptr));
        // Reached only if execl failed. _exit ends the child at once, so it neither runs on into
        // the parent's code nor removes the shared home folder.
        _exit (127);
    }

    Window window = 0;
    // Polls about every 200 ms for up to 60 seconds, leaving early when the window appears or the
    // program ends.
    for (const auto end = Clock::now() + std::chrono::seconds (60); window == 0 && Clock::now() < end;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        // A match means the child has ended and this call has reaped it, so fail gets 0: the pid
        // must not be signalled or waited for again.
        if (waitpid (child, nullptr, WNOHANG) == child)
            return fail ("the program ended before showing its window", 0);
        window = findWindow (display, DefaultRootWindow (display));
    }
    if (window == 0)
        return fail ("no window of \"QV Daredo\" appeared", child);

    std::this_thread::sleep_for (std::chrono::seconds (2)); // let it paint
    // A window that was only cleared has one colour or very few; eight distinct ones are taken as
    // proof that real content was drawn.
    if (screenshot (display, window, argv[2]) < 8)
        return fail ("the window is blank", child);

    // Ask the way a window manager does; a program without one around may ignore that, so
    // follow with the keyboard break (Ctrl+C), which the framework also turns into a clean quit.
    closeWindow (display, window);
    // Signal 0 marks the request already made by closeWindow, so the first round only waits. Each
    // round has 10 seconds, so SIGINT goes out only if the program is still running after the
    // first.
    const std::pair<int, const char*> requests[] = { { 0, "its window was closed" }, { SIGINT, "it got Ctrl+C" } };
    for (const auto& [signalNumber, how] : requests)
    {
        if (signalNumber != 0)
            kill (child, signalNumber);
        for (const auto end = Clock::now() + std::chrono::seconds (10); Clock::now() < end;)
        {
            int status = 0;
            if (waitpid (child, &status, WNOHANG) == child)
            {
                XCloseDisplay (display);
                // Ending by a signal is a failure too: a program that simply dies of SIGINT has no
                // exit status and does not pass as a clean quit.
                if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
                    return fail ("the program did not quit cleanly", 0);
                std::printf ("the program quit when %s\n", how);
                return 0;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    return fail ("the program did not quit when asked", child);
}

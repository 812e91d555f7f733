/*
 * Reads the lit RandR outputs of an X server into a Layout sorted by output name, renders layouts
 * and monitor placements as text, and rearranges monitors by running xrandr as a child process
 * against the server's display. waitForLayout polls readLayout until the layout equals an expected
 * one, which withMode can derive from a current layout. Two further checks look for atoms the
 * program under test leaves: a marked window among the root's children, and a property on the root
 * window itself.
 */
#include "monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <stdexcept>

#include "child_process.h"

// Only outputs with a CRTC that carries a mode count as lit, and every Xrandr structure obtained
// here is freed before returning.
Layout readLayout(Display* display) {
    Layout layout;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return layout;
    }
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) {
            continue;
        }
        if (output->crtc != None) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
            if (crtc != nullptr && crtc->mode != None) {
                layout.push_back(MonitorState{output->name, crtc->x, crtc->y, static_cast<int>(crtc->width),
                                              static_cast<int>(crtc->height)});
            }
            if (crtc != nullptr) {
                XRRFreeCrtcInfo(crtc);
            }
        }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    // Sorting by name lets two layouts compare equal with == however the server orders its
    // outputs, which waitForLayout relies on.
    std::sort(layout.begin(), layout.end(),
              [](const MonitorState& a, const MonitorState& b) { return a.output < b.output; });
    return layout;
}

std::string describe(const Layout& layout) {
    if (layout.empty()) {
        return "no lit output";
    }
    std::string text;
    for (const MonitorState& monitor : layout) {
        // Each monitor reads as name, then WIDTHxHEIGHT+X+Y, joined by commas, for example "DUMMY0
        // 1024x768+0+0, DUMMY1 1024x768+1024+0".
        text += (text.empty() ? "" : ", ") + monitor.output + " " + std::to_string(monitor.width) + "x" +
                std::to_string(monitor.height) + "+" + std::to_string(monitor.x) + "+" + std::to_string(monitor.y);
    }
    return text;
}

MonitorState monitorNamed(const Layout& layout, const std::string& output) {
    const auto found = std::find_if(layout.begin(), layout.end(),
                                    [&](const MonitorState& monitor) { return monitor.output == output; });
    // A default MonitorState, with an empty name and zeros, marks an output that is not in the
    // layout.
    return found == layout.end() ? MonitorState{} : *found;
}

std::string describe(ProgramMonitor where) {
    switch (where) {
    case ProgramMonitor::Alone:
        return "Alone";
    case ProgramMonitor::Left:
        return "Left";
    case ProgramMonitor::Right:
        return "Right";
    }
    return "?";
}

void runXrandr(const XServer& server, const std::vector<std::string>& arguments) {
    Launch launch;
    launch.arguments = {XRANDR_PATH, "--display", server.displayName()};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    // Without DISPLAY in the environment, only the --display argument picks the server.
    launch.environment = environmentWithoutDisplay();
    launch.stdoutPath = makeTemporaryFile("disctrail-xrandr");
    // Both streams go to one file, so a failure message carries xrandr's errors alongside its
    // output.
    launch.stderrPath = launch.stdoutPath;
    const ExitResult result = waitForExit(startProcess(launch), std::chrono::milliseconds(10000));
    const std::string output = readFile(launch.stdoutPath);
    // The file is removed before the status check, so it goes away on failure too.
    std::remove(launch.stdoutPath.c_str());
    if (!result.exited || result.status != 0) {
        std::string command;
        for (const std::string& argument : arguments) {
            command += " " + argument;
        }
        // The message lists only the caller's arguments, not the binary path or the display.
        throw std::runtime_error("xrandr" + command + " " + result.outcome() + ":\n" + output);
    }
}

void arrangeMonitors(const XServer& server, ProgramMonitor where) {
    if (where == ProgramMonitor::Alone) {
        return;  // the server starts with DUMMY0 alone at 1024x768
    }
    const bool programLeft = where == ProgramMonitor::Left;
    // DUMMY1 gets the 1024x768 mode first, so that the next call's --mode can find it on that
    // output.
    runXrandr(server, {"--addmode", "DUMMY1", "1024x768"});
    // Left puts DUMMY0 at 0x0 and DUMMY1 at 1024x0; Right swaps them, so the screen spans 2048x768
    // either way.
    runXrandr(server, {"--output", "DUMMY0", "--primary", "--mode", "1024x768", "--pos", programLeft ? "0x0" : "1024x0",
                       "--output", "DUMMY1", "--mode", "1024x768", "--pos", programLeft ? "1024x0" : "0x0"});
}

LayoutWait waitForLayout(Display* display, const Layout& expected, std::chrono::milliseconds limit) {
    LayoutWait wait;
    const std::optional<double> seconds = pollUntil(
        [&] {
            wait.seen = readLayout(display);
            return wait.seen == expected;
        },
        limit);
    wait.reached = seconds.has_value();
    // On timeout seconds is the whole limit, for example 10000 ms gives 10.0, and seen keeps the
    // last layout read.
    wait.seconds = seconds.value_or(limit.count() / 1000.0);
    return wait;
}

// Taken by value, so the caller's layout stays unchanged; positions are kept, and a name not in
// the layout changes nothing.
Layout withMode(Layout layout, const std::string& output, int width, int height) {
    for (MonitorState& monitor : layout) {
        if (monitor.output == output) {
            monitor.width = width;
            monitor.height = height;
        }
    }
    return layout;
}

bool leaseStands(Display* display) {
    const Atom mark = XInternAtom(display, "_DISCTRAIL_LEASE", False);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    // Only direct children of the root are searched, stopping at the first one that carries the
    // mark.
    for (unsigned i = 0; i < count && !found; ++i) {
        int properties = 0;
        Atom* names = XListProperties(display, children[i], &properties);
        found = std::find(names, names + properties, mark) != names + properties;
        if (names != nullptr) {
            XFree(names);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool modeRecordStands(Display* display) {
    const Atom record = XInternAtom(display, "_DISCTRAIL_DESKTOP_MODE", False);
    int count = 0;
    Atom* properties = XListProperties(display, DefaultRootWindow(display), &count);
    // Only the property's presence counts; its value is never read.
    const bool found = std::find(properties, properties + count, record) != properties + count;
    if (properties != nullptr) {
        XFree(properties);
    }
    return found;
}

// The palmtop's window as a test on an X display reaches it: found by the
// title every run gives it, closed as a window manager's close button does.
// Include it last: Xlib's macros (None, Status, Bool) would reach the
// headers after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <X11/Xlib.h>

// The palmtop's window once there is one (and it is mapped, with `mapped`),
// within 20 s; 0 when none came.
inline unsigned long FindPalmtopWindow(bool mapped) {
    const char* command =
        mapped ? "timeout 20 xdotool search --sync --onlyvisible --name ' - palmtop - ' 2>/dev/null"
               : "timeout 20 xdotool search --sync --name ' - palmtop - ' 2>/dev/null";
    unsigned long id = 0;
    if (std::FILE* p = popen(command, "r")) {
        if (std::fscanf(p, "%lu", &id) != 1) id = 0;
        pclose(p);
    }
    return id;
}

// The close button of a window manager: WM_DELETE_WINDOW.
inline void CloseWindow(unsigned long window) {
    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &e);
    XCloseDisplay(x);
}

// A window on the root by its exact name (SDL's message boxes name
// themselves in _NET_WM_NAME only, which xdotool's search passes over); 0
// when there is none.
inline unsigned long TopWindowNamed(const std::string& name) {
    ::Display* x = XOpenDisplay(nullptr);
    if (!x) return 0;
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type;
            int format;
            unsigned long length, after;
            unsigned char* title = nullptr;
            if (XGetWindowProperty(x, children[i], XInternAtom(x, "_NET_WM_NAME", False), 0, 256,
                                   False, XInternAtom(x, "UTF8_STRING", False), &type, &format,
                                   &length, &after, &title) == Success &&
                title && name == reinterpret_cast<const char*>(title))
                found = children[i];
            if (title) XFree(title);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

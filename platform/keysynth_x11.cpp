#include "platform/keysynth.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

// Keys are injected through the XTest extension on a connection of our own,
// so they reach the X server's input stream and from there the focused
// window, like a key on the keyboard.
namespace {

class XTestConnection
{
public:
    ~XTestConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // nullptr when there is no X server to talk to (no DISPLAY, a Wayland
    // session without Xwayland) or it lacks XTest.
    Display *display()
    {
        if (m_tried)
            return m_display;
        m_tried = true;
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name)
            return nullptr;
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return nullptr;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        return m_display;
    }

private:
    Display *m_display = nullptr;
    bool m_tried = false;
};

XTestConnection &connection()
{
    static XTestConnection instance;
    return instance;
}

void fakeKey(Display *display, KeyCode code, bool press)
{
    if (!display || code == 0)
        return;
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    // Wait until the server has taken the event, so that the keys of
    // consecutive presses reach the window in the order they were made.
    XSync(display, False);
}

} // namespace

namespace KeySynth {

void pressLetter(int virtualKey, const std::function<void()> &afterEvent)
{
    Display *display = nullptr;
    KeyCode code = 0;
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) {
        display = connection().display();
        if (display)
            code = XKeysymToKeycode(display, KeySym(XK_a + (virtualKey - 0x41)));
    }
    fakeKey(display, code, true);
    if (afterEvent)
        afterEvent();
    fakeKey(display, code, false);
    if (afterEvent)
        afterEvent();
}

} // namespace KeySynth

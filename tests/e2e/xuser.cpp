/*
 * Sends pointer and key input as XTest events, and reads the result back as window properties,
 * geometry and single pixels. The methods share one display connection; the constructor opens it
 * and notes any failure in the problem text, which must be found empty before the other calls, as
 * they use the connection unchecked. Key input all ends in pressKeysym, which looks the symbol up
 * in the server's keyboard map or puts it on a spare key that the destructor clears again. The
 * clipboard alone goes through Qt, so it needs a running QGuiApplication.
 */
#include "tests/e2e/xuser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace {

// Pauses that let the program under test handle one input before the next,
// as a hand would.
constexpr int KeyPauseMs = 15;
constexpr int ClickPauseMs = 80;

// The X key name of a character: Latin-1 keys carry their code point,
// everything else the Unicode form.
KeySym keysymOf(QChar c)
{
    // A line feed lies below 0x20 and would otherwise become a Unicode keysym instead of the
    // Return key.
    if (c == QLatin1Char('\n'))
        return XK_Return;
    const char16_t u = c.unicode();
    if ((u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF))
        return u;
    // For example, U+00E9 is returned above as 0xE9, while U+010D becomes 0x0100010D here.
    return 0x01000000 | u;
}

// Reads one property; empty when the window has none of that type. Items of
// format 32 come as longs, as Xlib hands them out.
QByteArray windowProperty(Display *dpy, Window w, Atom name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QByteArray bytes;
    // The length counts 32-bit units, so at most 4096 bytes of the property are read. Where a long
    // has 8 bytes, one item of format 32 fills 8 bytes here, which is why callers measure the
    // result in sizeof(long).
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, type, &actualType, &format, &items, &after,
                           &data) == Success &&
        data && actualType == type)
        bytes = QByteArray(reinterpret_cast<const char *>(data),
                           int(items * (format == 32 ? sizeof(long) : size_t(format / 8))));
    // Xlib may hand out a buffer even when the type does not match or there are no items, so it is
    // freed whatever the check above said.
    if (data)
        XFree(data);
    return bytes;
}

} // namespace

struct XUser::Private
{
    Display *display = nullptr;
    QString problem;
    std::vector<KeyCode> borrowed; // spare keys given a letter until the end
};

XUser::XUser() : d(std::make_unique<Private>())
{
    d->display = XOpenDisplay(nullptr);
    if (!d->display) {
        d->problem = QStringLiteral("no X display");
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest the connection stays open, and the destructor still closes it.
    if (!XTestQueryExtension(d->display, &event, &error, &major, &minor))
        d->problem = QStringLiteral("the X server has no XTest extension");
}

XUser::~XUser()
{
    if (!d->display)
        return;
    // Spare keys go back to having nothing on them.
    for (KeyCode code : d->borrowed) {
        // The keyboard map belongs to the server and would outlast this connection. Closing the
        // display sends out any requests still queued.
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(d->display, code, 2, none, 1);
    }
    XCloseDisplay(d->display);
}

QString XUser::problem() const
{
    return d->problem;
}

// Looks at the root's direct children, which the server lists from the bottom of the stack up, and
// stops at the first match: of two windows with the same pid and title, the lower one is returned.
unsigned long XUser::findWindow(qint64 pid, const QString &title) const
{
    Display *dpy = d->display;
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);

    Window rootReturn = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &count))
        return 0;

    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window w = children[i];
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, w, &attributes) || attributes.map_state != IsViewable)
            continue;
        const QByteArray pidBytes = windowProperty(dpy, w, pidAtom, XA_CARDINAL);
        // The size is tested first, as a window without the property gives no bytes to read a pid
        // from.
        if (pidBytes.size() < int(sizeof(long)) ||
            *reinterpret_cast<const long *>(pidBytes.constData()) != long(pid))
            continue;
        if (QString::fromUtf8(windowProperty(dpy, w, nameAtom, utf8)) == title)
            found = w;
    }
    if (children)
        XFree(children);
    return found;
}

QRect XUser::geometry(unsigned long window) const
{
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d->display, window, &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    // XGetGeometry gives a position relative to the parent; translating the window's own corner to
    // the root gives the place on the screen.
    XTranslateCoordinates(d->display, window, root, 0, 0, &x, &y, &child);
    return QRect(x, y, int(width), int(height));
}

void XUser::click(QPoint screen, unsigned button)
{
    XTestFakeMotionEvent(d->display, -1, screen.x(), screen.y(), CurrentTime);
    XTestFakeButtonEvent(d->display, button, True, CurrentTime);
    XTestFakeButtonEvent(d->display, button, False, CurrentTime);
    // Sends the queued events and returns once the server has processed them, so the pause below
    // starts after the click.
    XSync(d->display, False);
    // Apart enough that two clicks in one place are not a double click.
    QTest::qWait(ClickPauseMs);
}

void XUser::key(const char *name, bool ctrl)
{
    pressKeysym(XStringToKeysym(name), ctrl ? "Control_L" : nullptr);
}

void XUser::altKey(const char *name)
{
    pressKeysym(XStringToKeysym(name), "Alt_L");
}

void XUser::selectAllIn(QPoint screen)
{
    click(screen);
    // Ctrl+A goes to whatever has the focus, so the click and its pause must come first.
    key("a", true);
}

void XUser::type(const QString &text)
{
    for (const QChar c : text)
        pressKeysym(keysymOf(c), nullptr);
}

// Reads the map afresh for each key, so a letter put on a spare key earlier is found like any
// other: typing the same missing letter twice borrows one key, not two.
void XUser::pressKeysym(unsigned long keysym, const char *modifier)
{
    Display *dpy = d->display;
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    int perCode = 0;
    KeySym *map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);

    // The key and whether Shift reaches the symbol on it.
    KeyCode code = 0;
    bool shift = false;
    KeyCode spare = 0;
    for (int k = minCode; k <= maxCode && !code; ++k) {
        // The map holds perCode symbols for each key, starting at minCode: with minCode 8 and
        // perCode 7, key 10 starts at index 14.
        const KeySym *syms = map + (k - minCode) * perCode;
        bool empty = true;
        for (int level = 0; level < perCode; ++level) {
            if (syms[level] != NoSymbol)
                empty = false;
            // Level 0 is the plain key and level 1 the key with Shift. Symbols on higher levels
            // are passed over, since Shift alone does not reach them.
            if (level < 2 && syms[level] == keysym) {
                code = KeyCode(k);
                shift = level == 1;
                break;
            }
        }
        if (empty)
            spare = KeyCode(k);
    }
    XFree(map);

    // A letter keeps its key until the end: a program may read the keyboard
    // map only when it comes to the key press, and must then still find the
    // letter there.
    if (!code && spare) {
        // The symbol sits on both levels, so the key gives it with or without Shift.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(dpy, spare, 2, both, 1);
        d->borrowed.push_back(spare);
        code = spare;
        // The program reads the new map before the key that uses it.
        settle();
    }
    // With neither a key nor a spare one, nothing is sent and the character is left out.
    if (!code)
        return;

    const KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);
    const KeyCode modifierCode = modifier ? XKeysymToKeycode(dpy, XStringToKeysym(modifier)) : 0;
    // Modifiers go down before the key and come up after it, in reverse order, so that the program
    // sees them held at the key press.
    if (modifierCode)
        XTestFakeKeyEvent(dpy, modifierCode, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
    if (modifierCode)
        XTestFakeKeyEvent(dpy, modifierCode, False, CurrentTime);
    settle();
}

void XUser::askToClose(unsigned long window)
{
    Display *dpy = d->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it has selected.
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XSync(dpy, False);
}

QRgb XUser::pixel(QPoint screen) const
{
    Display *dpy = d->display;
    XImage *image =
        XGetImage(dpy, DefaultRootWindow(dpy), screen.x(), screen.y(), 1, 1, AllPlanes, ZPixmap);
    // This 0 has alpha 0, so it differs from a black pixel that was read, which qRgb makes opaque.
    if (!image)
        return 0;
    const unsigned long value = XGetPixel(image, 0, 0);
    // Scales one colour channel of the visual to 0..255.
    auto channel = [value](unsigned long mask) {
        // Without this the loop below would never find a set bit.
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        // For a mask of 0xF800 the shift is 11 and the top value 31, so a field of 31 gives 255
        // and one of 16 gives 131.
        const unsigned long top = mask >> shift;
        return int(((value & mask) >> shift) * 255 / top);
    };
    const QRgb rgb =
        qRgb(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
    XDestroyImage(image);
    return rgb;
}

QString XUser::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void XUser::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

unsigned long XUser::activeWindow() const
{
    Display *dpy = d->display;
    const QByteArray bytes = windowProperty(
        dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
    return bytes.size() >= int(sizeof(long))
               ? *reinterpret_cast<const unsigned long *>(bytes.constData())
               : 0;
}

QStringList XUser::atoms(unsigned long window, const char *name) const
{
    const QByteArray bytes =
        windowProperty(d->display, window, XInternAtom(d->display, name, False), XA_ATOM);
    QStringList names;
    for (qsizetype i = 0; i + qsizetype(sizeof(long)) <= bytes.size(); i += sizeof(long)) {
        const Atom atom = *reinterpret_cast<const Atom *>(bytes.constData() + i);
        if (char *text = XGetAtomName(d->display, atom)) {
            names << QString::fromLatin1(text);
            XFree(text);
        }
    }
    return names;
}

QMargins XUser::frameExtents(unsigned long window) const
{
    // left, right, top, bottom
    const QByteArray bytes = windowProperty(
        d->display, window, XInternAtom(d->display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    if (bytes.size() < int(4 * sizeof(long)))
        return QMargins();
    const long *e = reinterpret_cast<const long *>(bytes.constData());
    // The property has left, right, top, bottom, but QMargins takes left, top, right, bottom: 1,
    // 2, 30, 4 becomes QMargins(1, 30, 2, 4).
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

bool XUser::asksForNoFrame(unsigned long window) const
{
    // Motif's hints: flags, functions, decorations, input mode, status.
    constexpr long DecorationsGiven = 1 << 1;
    const Atom hints = XInternAtom(d->display, "_MOTIF_WM_HINTS", False);
    const QByteArray bytes = windowProperty(d->display, window, hints, hints);
    if (bytes.size() < int(3 * sizeof(long)))
        return false;
    const long *h = reinterpret_cast<const long *>(bytes.constData());
    // A decorations value of 0 counts only when the flags say it was given: flags 2 with
    // decorations 0 is true, flags 0 with decorations 0 is false.
    return (h[0] & DecorationsGiven) && h[2] == 0;
}

void XUser::settle()
{
    // The sync covers the server only; the program gets its time from the wait after it.
    XSync(d->display, False);
    QTest::qWait(KeyPauseMs);
}

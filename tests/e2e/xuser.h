#pragma once

// A person at the X server: moves the pointer, clicks, types and closes
// windows through the XTest extension and plain X requests, on a connection
// of its own. It sees the screen as pixels and knows nothing of the program
// it drives.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>

class XUser
{
public:
    XUser();
    ~XUser();
    XUser(const XUser &) = delete;
    XUser &operator=(const XUser &) = delete;

    // Empty when the display and XTest are there.
    QString problem() const;

    // The viewable top-level window of a process with this title, or 0.
    unsigned long findWindow(qint64 pid, const QString &title) const;
    // The window's place on the screen.
    QRect geometry(unsigned long window) const;

    // A click of a pointer button: 1 the left, 3 the right one.
    void click(QPoint screen, unsigned button = 1);
    // One key by its X key name ("Return", "space", "a"), with Ctrl held
    // when asked.
    void key(const char *name, bool ctrl = false);
    // One key with Alt held, as for the window manager's own bindings.
    void altKey(const char *name);
    // Selects all text of the field at that place: a click into it, then
    // Ctrl+A.
    void selectAllIn(QPoint screen);
    // Types text as keys; letters missing from the keyboard map are put on
    // spare keys, as input methods do, which keep them until the end.
    void type(const QString &text);

    // What a window manager sends when the close button is clicked.
    void askToClose(unsigned long window);

    QRgb pixel(QPoint screen) const;

    // The text on the clipboard, and text put there.
    QString clipboardText() const;
    void setClipboardText(const QString &text);

    // What the window manager says: the window that has the focus, the
    // names of the atoms in a window's atom-list property (_NET_WM_STATE,
    // _NET_WM_ALLOWED_ACTIONS), and the widths of the frame around it.
    unsigned long activeWindow() const;
    QStringList atoms(unsigned long window, const char *property) const;
    QMargins frameExtents(unsigned long window) const;
    // Whether the window asks the window manager for no frame at all.
    bool asksForNoFrame(unsigned long window) const;

private:
    void pressKeysym(unsigned long keysym, const char *modifier);
    void settle();

    struct Private;
    std::unique_ptr<Private> d;
};

#pragma once

// A person at a Windows desktop: moves the pointer, clicks, types and closes
// windows through SendInput and plain window messages, as XUser does on an X
// server. It sees the screen as pixels and knows nothing of the program it
// drives.

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

class WinUser
{
public:
    WinUser() = default;
    ~WinUser();
    WinUser(const WinUser &) = delete;
    WinUser &operator=(const WinUser &) = delete;

    // A top-level window, by its handle.
    using Window = quintptr;

    // Empty when there is a desktop to send input to.
    QString problem() const;

    // The visible top-level window of a process with this title, or 0. Input
    // then waits until that process has handled what it was given before.
    Window findWindow(qint64 pid, const QString &title);
    // The window's client area on the screen.
    QRect geometry(Window window) const;

    // A click of a pointer button: 1 the left, 3 the right one.
    void click(QPoint screen, unsigned button = 1);
    // One key by its X key name ("Return", "space", "a"), with Ctrl held
    // when asked.
    void key(const char *name, bool ctrl = false);
    // Selects all text of the field at that place: three clicks into it.
    // Ctrl+A would do as well, were it not for Wine, which lets go of a held
    // Ctrl when the X server reports the pointer's move of a click before.
    void selectAllIn(QPoint screen);
    // Types text as keys; a character that no plain key of the layout gives
    // (a capital, a letter with an accent) comes as the character itself, as
    // an input method sends it.
    void type(const QString &text);

    // What the window's close button does.
    void askToClose(Window window);

    QRgb pixel(QPoint screen) const;

    // The text on the clipboard, and text put there, through the plain
    // clipboard of the system: reading another program's copy through OLE
    // can crash under Wine.
    QString clipboardText() const;
    void setClipboardText(const QString &text);

private:
    // Waits, as a hand does, until the program has handled the input it was
    // given: Wine sets held modifier keys back to the X server's own state
    // when a window of the program takes the focus, so Ctrl goes down only
    // once the program is idle.
    void waitUntilIdle();
    // A button pressed and let go at that place.
    void press(QPoint screen, unsigned button);

    void *m_process = nullptr; // the program's process, for waitUntilIdle
};

#pragma once

#include <termios.h>

// Puts a terminal into key-at-a-time input without echo for as long as
// the object lives; Ctrl-C still interrupts. Does nothing when the input
// is no terminal (a pipe or a file).
class KeyboardMode
{
public:
    explicit KeyboardMode(int fd);
    ~KeyboardMode();
    KeyboardMode(const KeyboardMode &) = delete;
    KeyboardMode &operator=(const KeyboardMode &) = delete;

    // Puts the terminal back; safe to call from a signal handler.
    static void restore();

private:
    static int s_fd;
    static termios s_saved;
    static bool s_active;
};

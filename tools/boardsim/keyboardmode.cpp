/*
 * Saves the terminal's settings in static members, so that restore() needs no object; s_active
 * makes a second restore() do nothing.
 */
#include "tools/boardsim/keyboardmode.h"

#include <unistd.h>

int KeyboardMode::s_fd = -1;
termios KeyboardMode::s_saved{};
bool KeyboardMode::s_active = false;

KeyboardMode::KeyboardMode(int fd)
{
    if (!::isatty(fd) || ::tcgetattr(fd, &s_saved) != 0)
        return;
    termios t = s_saved;
    // Without ICANON, Ctrl-D arrives as an ordinary byte 4.
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) == 0) {
        s_fd = fd;
        s_active = true;
    }
}

KeyboardMode::~KeyboardMode()
{
    restore();
}

void KeyboardMode::restore()
{
    if (s_active) {
        ::tcsetattr(s_fd, TCSANOW, &s_saved);
        s_active = false;
    }
}

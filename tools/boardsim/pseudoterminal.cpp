/*
 * Makes the master and device ends of a pseudo terminal and, on request, a link to the device.
 * open() has to succeed before link(), which uses the path it stores. When a step fails, what was
 * already opened stays in the members and the destructor closes it.
 */
#include "tools/boardsim/pseudoterminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    // m_link is set only after the link was made, so a path that link() refused is left alone.
    if (!m_link.empty())
        ::unlink(m_link.c_str());
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(std::string &error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        error = std::string("cannot make a pseudo terminal: ") + std::strerror(errno);
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        error = std::string("cannot name the pseudo terminal: ") + std::strerror(errno);
        return false;
    }
    // Copied, because ptsname may reuse its buffer on the next call.
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        error = "cannot open " + m_slavePath + ": " + std::strerror(errno);
        return false;
    }
    // Raw in both directions: no echo of the reports back to us and no
    // line editing of the commands.
    termios t{};
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    // Non-blocking, so that a write to a full buffer returns instead of halting the simulator.
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    return true;
}

bool PseudoTerminal::link(const std::string &path, std::string &error)
{
    struct stat st
    {
    };
    // lstat looks at the link itself, so a leftover link to a vanished device is found and
    // replaced too.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = path + " exists and is not a symbolic link; not replacing it";
            return false;
        }
        ::unlink(path.c_str());
    }
    if (::symlink(m_slavePath.c_str(), path.c_str()) != 0) {
        error = "cannot make the link " + path + ": " + std::strerror(errno);
        return false;
    }
    m_link = path;
    return true;
}

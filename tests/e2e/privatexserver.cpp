/*
 * Runs a private Xvfb server, and openbox on it when asked, as child processes that live as long
 * as the object. The constructor forks the server, learns its display number through a pipe and
 * exports it as DISPLAY; only then can the window manager start, since both openbox and the check
 * for it find the server through that variable. A failing step records its reason in m_problem and
 * returns without throwing, so the caller has to look at problem() before using the display.
 * Whatever was started by then is still ended by the destructor.
 */
#include "tests/e2e/privatexserver.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 20000;

// In a child just forked: dies with the test, says nothing.
void quietChild()
{
#ifdef __linux__
    // A test that dies takes its server along.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
    }
}

void stop(long long pid)
{
    // The pid stays -1 when nothing was started, and kill() with -1 would signal every process
    // this user may signal.
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    int status = 0;
    ::waitpid(pid_t(pid), &status, 0);
}

// A window manager has taken the screen once it names its check window on
// the root window.
bool windowManagerRuns(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The call also returns Success when the property is missing, with no type and zero items, so
    // type and count decide.
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

PrivateXServer::PrivateXServer(Kind kind)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        m_problem = QStringLiteral("no pipe for Xvfb");
        return;
    }
    // Neither pipe end is close-on-exec, so the write end keeps this number in Xvfb after exec.
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_problem = QStringLiteral("cannot start Xvfb");
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return;
    }
    if (pid == 0) {
        quietChild();
        ::close(pipeFds[0]);
        // Xvfb picks a free display itself and writes its number to the pipe.
        if (kind == Kind::TwoScreensWithWindowManager)
            ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.constData(), "-screen", "0",
                     "1400x900x24", "-screen", "1", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char *>(nullptr));
        else
            ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.constData(), "-screen", "0",
                     "1600x1000x24", "-nolisten", "tcp", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;
    ::close(pipeFds[1]);

    QByteArray number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    // The number may arrive in pieces and is complete at its newline: "99\n" gives DISPLAY ":99".
    // The timeout applies to each wait, not to their sum.
    while (!number.endsWith('\n') && ::poll(&wait, 1, StartTimeoutMs) > 0) {
        char buf[16];
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        // The parent has closed its write end, so a child that exits without writing, as when exec
        // fails, gives end of file here at once rather than a full timeout.
        if (n <= 0)
            break;
        number.append(buf, int(n));
    }
    ::close(pipeFds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        m_problem = QStringLiteral("Xvfb did not start (is it installed?)");
        return;
    }
    qputenv("DISPLAY", ":" + number);

    if (kind != Kind::Bare)
        startWindowManager();
}

void PrivateXServer::startWindowManager()
{
    if (!m_wmHome.isValid()) {
        m_problem = QStringLiteral("no folder for the window manager's settings");
        return;
    }
    const QByteArray home = QFile::encodeName(m_wmHome.path());
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_problem = QStringLiteral("cannot start openbox");
        return;
    }
    if (pid == 0) {
        quietChild();
        // The system's own settings (Alt+F4 closes a window), not those of
        // whoever runs the test.
        ::setenv("XDG_CONFIG_HOME", home.constData(), 1);
        ::setenv("XDG_CACHE_HOME", home.constData(), 1);
        ::setenv("XDG_DATA_HOME", home.constData(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    m_wmPid = pid;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        m_problem = QStringLiteral("cannot open the private display");
        return;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    bool running = false;
    while (!(running = windowManagerRuns(display)) && !deadline.hasExpired()) {
        int status = 0;
        // With WNOHANG this is 0 while openbox runs. Once it has exited it is reaped here, so the
        // pid is forgotten: the destructor must not signal a number the system may reuse.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            m_wmPid = -1;
            break;
        }
        QThread::msleep(10);
    }
    XCloseDisplay(display);
    if (!running)
        m_problem = QStringLiteral("openbox did not take the screen (is it installed?)");
}

PrivateXServer::~PrivateXServer()
{
    // The window manager goes first, while its server still runs.
    stop(m_wmPid);
    stop(m_pid);
}

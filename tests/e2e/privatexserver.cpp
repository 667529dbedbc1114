#include "tests/e2e/privatexserver.h"

#include <QByteArray>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 20000;

} // namespace

PrivateXServer::PrivateXServer()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        m_problem = QStringLiteral("no pipe for Xvfb");
        return;
    }
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_problem = QStringLiteral("cannot start Xvfb");
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return;
    }
    if (pid == 0) {
#ifdef __linux__
        // A test that dies takes its server along.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        ::close(pipeFds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        // Xvfb picks a free display itself and writes its number to the pipe.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.constData(), "-screen", "0", "1600x1000x24",
                 "-nolisten", "tcp", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;
    ::close(pipeFds[1]);

    QByteArray number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    while (!number.endsWith('\n') && ::poll(&wait, 1, StartTimeoutMs) > 0) {
        char buf[16];
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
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
}

PrivateXServer::~PrivateXServer()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    int status = 0;
    ::waitpid(pid_t(m_pid), &status, 0);
}

// boardsim: stands in for the buzzer board. It makes a pseudo terminal
// whose device path goes into the station's port box, turns key presses
// into the board's button reports and shows every command the station
// sends, with a time stamp.

#include "tools/boardsim/boardkeys.h"
#include "tools/boardsim/commandlog.h"
#include "tools/boardsim/keyboardmode.h"
#include "tools/boardsim/pseudoterminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// A type that a signal handler may write while the main loop reads it.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// All three signals only set the flag, so the program leaves through the end of main: the terminal
// is restored and the destructors close the pair and remove the link.
void installSignals()
{
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no restart: the wait below must wake up
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void printHelp()
{
    std::printf("Keys:\n"
                "  1 2 3 4   press button 1..4 of the chosen player (sends e.g. A1 A2 A4 A8)\n"
                "  0         release: sends the player's letter and 0\n"
                "  a .. f    choose player 1..6 (A..F); player A at start\n"
                "  h ?       this help\n"
                "  q Ctrl-D  quit\n\n");
}

// Goes on after a partial write and returns false only on a real error, with errno still set for
// the caller's message. The master end is non-blocking, so a full buffer shows as EAGAIN; the poll
// then waits up to 100 ms for room before the next try.
bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr,
                     "Usage: %s [LINK]\n"
                     "Stands in for the buzzer board on a pseudo terminal. LINK, when given,\n"
                     "is made a symbolic link to the device, so that it has a stable name.\n",
                     argv[0]);
        return 2;
    }

    PseudoTerminal pty;
    std::string error;
    // The order matters: link() points at the device path that open() finds out, and is skipped
    // when open() failed.
    if (!pty.open(error) || (argc == 2 && !pty.link(argv[1], error))) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 1;
    }
    installSignals();
    // Each line appears at once even when the output goes to a pipe or file. This has to come
    // before the first output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("Board stand-in ready. Type this into the station's port box:\n\n    %s\n\n",
                pty.linkPath().empty() ? pty.slavePath().c_str() : pty.linkPath().c_str());
    printHelp();

    KeyboardMode keyboard(STDIN_FILENO);
    BoardKeys keys;
    CommandLog log;
    // Turns false at the end of standard input, for example when a pipe runs dry.
    bool input = true;

    while (!g_stop) {
        pollfd fds[2] = {{pty.masterFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // Without a time limit: the loop sleeps until bytes, a key or a signal arrive. After the
        // end of input only the master is watched, since a closed input would report itself ready
        // every time and keep the loop spinning.
        const int n = ::poll(fds, input ? 2 : 1, -1);
        if (n < 0) {
            // A signal woke the wait; going back to the loop's condition is what notices g_stop.
            if (errno == EINTR)
                continue;
            std::perror("boardsim: poll");
            break;
        }

        if (fds[0].revents & POLLIN) {
            char buf[256];
            const ssize_t got = ::read(pty.masterFd(), buf, sizeof buf);
            if (got > 0) {
                for (const std::string &line :
                     log.feed(buf, std::size_t(got), CommandLog::Clock::now()))
                    std::printf("%s\n", line.c_str());
            }
        }

        // A closed pipe may report only POLLHUP; the read then returns 0 and marks the end of
        // input.
        if (input && (fds[1].revents & (POLLIN | POLLHUP))) {
            char c = 0;
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got <= 0) {
                input = false; // end of input: keep showing commands until Ctrl-C
                continue;
            }
            // 4 is Ctrl-D, which reaches us as a byte in key-at-a-time mode.
            if (c == 'q' || c == 4)
                break;
            if (c == 'h' || c == '?') {
                printHelp();
                continue;
            }
            // press() returns an empty report for a player choice and for an unknown key alike;
            // comparing the player before and after tells them apart. Choosing the current player
            // again prints nothing.
            const char before = keys.player();
            const std::string report = keys.press(c);
            if (!report.empty()) {
                if (writeAll(pty.masterFd(), report))
                    std::printf("              sent %s\n", report.c_str());
                else
                    std::printf("              could not send %s: %s\n", report.c_str(),
                                std::strerror(errno));
            } else if (keys.player() != before) {
                std::printf("              player %c (%d) chosen\n", keys.player(),
                            keys.player() - 'A' + 1);
            }
        }
    }
    // Put back before the last message; the destructor's own call then finds nothing left to do.
    KeyboardMode::restore();
    std::printf("\nboardsim ends.\n");
    return 0;
}

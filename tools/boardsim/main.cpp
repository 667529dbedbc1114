// boardsim: stands in for the buzzer board. It makes a pseudo terminal
// whose device path goes into the station's port box, turns key presses
// into the board's button reports and shows every command the station
// sends, with a time stamp. A script of presses of several players plays
// on a key, or by itself after the station's start and answer signals.

#include "tools/boardsim/boardkeys.h"
#include "tools/boardsim/commandlog.h"
#include "tools/boardsim/keyboardmode.h"
#include "tools/boardsim/options.h"
#include "tools/boardsim/pseudoterminal.h"
#include "tools/boardsim/scriptplayer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
// The signal mask of the waits, which lets the stop signals in.
sigset_t g_waitMask;

void onSignal(int)
{
    g_stop = 1;
}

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
    // The stop signals are held back outside the waits, which take them in
    // as they begin: one that came between the test of g_stop and a wait
    // would otherwise leave the wait asleep for good.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, &g_waitMask);
}

void printHelp(const Options &options)
{
    std::printf("Keys:\n"
                "  1 2 3 4   press button 1..4 of the chosen player (sends e.g. A1 A2 A4 A8)\n"
                "  0         release: sends the player's letter and 0\n"
                "  a .. f    choose player 1..6 (A..F); player A at start\n"
                "  p         play the script\n"
                "  h ?       this help\n"
                "  q Ctrl-D  quit\n\n");
    if (options.script.empty()) {
        std::printf("No script: give one with --script \"A1 @0 ms, C4 @1 ms, B2 @1 ms\".\n\n");
        return;
    }
    std::printf("Script: %s\n", scriptText(options.script).c_str());
    if (options.autoPlay)
        std::printf("It plays by itself %lld ms after each \"44\", \"22\" and \"11\" the station "
                    "sends,\nand stops at \"33\": a whole game runs with nobody at the keys.\n",
                    static_cast<long long>(options.autoDelay.count()));
    std::printf("\n");
}

// How long ppoll may sleep: until the script's next press, or for good.
const timespec *waitFor(const ScriptPlayer &player, timespec &left)
{
    if (!player.isPlaying())
        return nullptr;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(player.nextDue() -
                                                                         ScriptPlayer::Clock::now())
                        .count();
    left.tv_sec = ns > 0 ? time_t(ns / 1000000000) : 0;
    left.tv_nsec = ns > 0 ? long(ns % 1000000000) : 0;
    return &left;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size() && !g_stop) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{fd, POLLOUT, 0};
            const timespec wait{0, 100000000};
            ::ppoll(&p, 1, &wait, &g_waitMask);
        }
    }
    return done == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "boardsim: %s\n\n%s", error.c_str(), usage(argv[0]).c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", usage(argv[0]).c_str());
        return 0;
    }

    PseudoTerminal pty;
    if (!pty.open(error) || (!options.link.empty() && !pty.link(options.link, error))) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 1;
    }
    installSignals();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("Board stand-in ready. Type this into the station's port box:\n\n    %s\n\n",
                pty.linkPath().empty() ? pty.slavePath().c_str() : pty.linkPath().c_str());
    printHelp(options);

    KeyboardMode keyboard(STDIN_FILENO);
    BoardKeys keys;
    CommandLog log;
    ScriptPlayer script(options.script);
    bool input = true;

    while (!g_stop) {
        // The script's presses that are due go first, whatever woke the
        // wait.
        const std::string due = script.takeDue(ScriptPlayer::Clock::now());
        if (!due.empty()) {
            const long long offset = static_cast<long long>(script.lastOffset().count());
            if (writeAll(pty.masterFd(), due))
                std::printf("              sent %s (script, +%lld ms)\n", due.c_str(), offset);
            else
                std::printf("              could not send %s: %s\n", due.c_str(),
                            std::strerror(errno));
        }

        pollfd fds[2] = {{pty.masterFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        timespec left{};
        const int n = ::ppoll(fds, input ? 2 : 1, waitFor(script, left), &g_waitMask);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::perror("boardsim: poll");
            break;
        }

        if (fds[0].revents & POLLIN) {
            char buf[256];
            const ssize_t got = ::read(pty.masterFd(), buf, sizeof buf);
            const auto now = ScriptPlayer::Clock::now();
            if (got > 0) {
                for (const CommandLog::Entry &entry :
                     log.feed(buf, std::size_t(got), CommandLog::Clock::now())) {
                    std::printf("%s\n", entry.line.c_str());
                    if (!options.autoPlay)
                        continue;
                    switch (script.commandArrived(entry.command, now, options.autoDelay)) {
                    case ScriptPlayer::Response::Scheduled:
                        std::printf("              script in %lld ms\n",
                                    static_cast<long long>(options.autoDelay.count()));
                        break;
                    case ScriptPlayer::Response::GivenUp:
                        std::printf("              script given up: end of game\n");
                        break;
                    case ScriptPlayer::Response::None:
                        break;
                    }
                }
            }
        }

        if (input && (fds[1].revents & (POLLIN | POLLHUP))) {
            char c = 0;
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got <= 0) {
                input = false; // end of input: keep showing commands until Ctrl-C
                continue;
            }
            if (c == 'q' || c == 4)
                break;
            if (c == 'h' || c == '?') {
                printHelp(options);
                continue;
            }
            if (c == 'p') {
                if (script.isEmpty()) {
                    std::printf("              no script: start boardsim with --script\n");
                } else {
                    script.playAt(ScriptPlayer::Clock::now());
                    std::printf("              playing the script\n");
                }
                continue;
            }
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
    KeyboardMode::restore();
    std::printf("\nboardsim ends.\n");
    return 0;
}

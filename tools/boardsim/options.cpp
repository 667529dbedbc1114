/*
 * Turns the command line into an Options in one pass over the arguments, and holds the usage text.
 * The pass fills a local Options and hands it to the caller only after the last check, so a failed
 * parse leaves the caller's options as they were. Script text goes through parseScript, whose
 * reason for a fault is passed on behind a prefix.
 */
#include "tools/boardsim/options.h"

#include <cstring>

namespace {

// A whole number of milliseconds, 0 to MaxScriptGapMsecs.
bool parseMsecs(const std::string &text, long long &msecs)
{
    // Seven digits at most keep the sum at or below 9999999, so it cannot overflow. The limit,
    // 600000, has six digits, so one leading zero still fits.
    if (text.empty() || text.size() > 7)
        return false;
    msecs = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        msecs = msecs * 10 + (c - '0');
    }
    return msecs <= MaxScriptGapMsecs;
}

} // namespace

bool parseOptions(int argc, const char *const argv[], Options &options, std::string &error)
{
    Options o;
    bool haveScript = false;
    error.clear();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--name value" or "--name=value".
        auto value = [&](const char *name, std::string &out) {
            // True means that arg is this option, even when its value is missing. The caller tells
            // the two apart by error, which was cleared before the loop.
            const std::size_t n = std::strlen(name);
            if (arg.compare(0, n, name) != 0)
                return false;
            if (arg.size() == n) {
                if (i + 1 >= argc) {
                    error = std::string(name) + " needs a value";
                    return true;
                }
                // Moves the loop's own i, so the value is not read again as an option or as the
                // link. It is taken even if it begins with a dash.
                out = argv[++i];
                return true;
            }
            // "--scripts" shares the prefix of "--script" but has no "=" here, so it ends up as an
            // unknown option.
            if (arg[n] != '=')
                return false;
            out = arg.substr(n + 1);
            return true;
        };
        std::string text;
        if (arg == "-h" || arg == "--help") {
            // Only sets a flag: the loop goes on, so a bad argument after --help still fails the
            // parse.
            o.help = true;
        } else if (value("--script", text)) {
            if (!error.empty())
                return false;
            if (!parseScript(text, o.script, error)) {
                error = "bad script: " + error;
                return false;
            }
            haveScript = true;
        } else if (value("--auto", text)) {
            if (!error.empty())
                return false;
            long long msecs = 0;
            if (!parseMsecs(text, msecs)) {
                error = "--auto takes the milliseconds to wait, 0 to " +
                        std::to_string(MaxScriptGapMsecs) + ", not \"" + text + "\"";
                return false;
            }
            o.autoPlay = true;
            o.autoDelay = std::chrono::milliseconds(msecs);
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (o.link.empty()) {
            o.link = arg;
        } else {
            error = "one link at most; \"" + arg + "\" is one too many";
            return false;
        }
    }
    // Checked after the loop so that --auto may stand before --script.
    if (o.autoPlay && !haveScript) {
        error = "--auto plays a script: give it with --script";
        return false;
    }
    options = std::move(o);
    return true;
}

std::string usage(const char *program)
{
    return std::string("Usage: ") + program +
           " [--script SCRIPT] [--auto MS] [LINK]\n"
           "Stands in for the buzzer board on a pseudo terminal. LINK, when given,\n"
           "is made a symbolic link to the device, so that it has a stable name.\n"
           "\n"
           "  --script SCRIPT  presses of several players with the gaps between them,\n"
           "                   e.g. \"A1 @0 ms, C4 @1 ms, B2 @1 ms\": a player A to F, a\n"
           "                   button 1 to 4 (0 releases), and the time since the press\n"
           "                   before (the first: since the script was played). The\n"
           "                   key p plays it.\n"
           "  --auto MS        plays the script by itself MS milliseconds after each\n"
           "                   start command \"44\" and each \"22\" or \"11\" the station\n"
           "                   sends, and gives it up at \"33\": a whole game, one\n"
           "                   contestant's or a group's, then runs with nobody at the\n"
           "                   keys. 4000 suits the default blink speed (100 ms), whose\n"
           "                   answer flashes take 3 seconds.\n";
}

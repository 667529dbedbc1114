/*
 * Cuts a stream of bytes into pairs and makes a line of text for each. Bytes gather in m_pending
 * across calls, so it does not matter how the reads split the stream. The time of the last command
 * is also kept between calls, and each new line shows its distance from it.
 */
#include "tools/boardsim/commandlog.h"

#include <cstdio>
#include <ctime>

namespace {

std::string timeStamp(CommandLog::Clock::time_point when)
{
    const std::time_t seconds = CommandLog::Clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // std::tm has no field below the second, so the milliseconds come from the time point itself.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() %
        1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, int(ms));
    return text;
}

// Printable form of a command: its characters, or hex for other bytes.
std::string shown(const std::string &command)
{
    std::string text = "\"";
    // Unsigned, so that byte 0xFF prints as \xFF and not as a sign-extended negative int.
    for (unsigned char c : command) {
        if (c >= 0x20 && c < 0x7F) {
            text += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text + "\"";
}

} // namespace

std::string CommandLog::meaning(const std::string &command)
{
    if (command == "44")
        return "start of game";
    if (command == "22")
        return "correct answer";
    if (command == "11")
        return "wrong answer";
    if (command == "33")
        return "end of game";
    if (command == "00")
        return "end of pulse";
    return {};
}

std::vector<CommandLog::Entry> CommandLog::feed(const char *data, std::size_t size,
                                                Clock::time_point when)
{
    std::vector<Entry> entries;
    m_pending.append(data, size);
    while (m_pending.size() >= 2) {
        const std::string command = m_pending.substr(0, 2);
        m_pending.erase(0, 2);
        std::string line = timeStamp(when);
        if (m_haveLast) {
            // Commands completed by one call share its time: in "4422" the second shows +0 ms.
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(when - m_last).count();
            char gap[32];
            std::snprintf(gap, sizeof gap, "  %+7lld ms", static_cast<long long>(ms));
            line += gap;
        } else {
            // As wide as the gap text, 2 + 7 + 3 = 12 characters, to keep the commands in one
            // column.
            line += "            ";
        }
        line += "  " + shown(command);
        const std::string what = meaning(command);
        line += what.empty() ? "  (unknown command)" : "  " + what;
        entries.push_back({command, line});
        m_last = when;
        m_haveLast = true;
    }
    return entries;
}

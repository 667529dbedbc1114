#pragma once

#include <chrono>
#include <string>
#include <vector>

// Splits what the station sends into its two-character commands and
// describes each with a time stamp and the time since the command before.
class CommandLog
{
public:
    using Clock = std::chrono::system_clock;

    struct Entry
    {
        std::string command; // its two bytes
        std::string line;    // what the simulator shows for it
    };

    // The commands that the bytes complete; an incomplete command waits for
    // its second byte.
    std::vector<Entry> feed(const char *data, std::size_t size, Clock::time_point when);

    // What a command means, empty for an unknown one.
    static std::string meaning(const std::string &command);

private:
    std::string m_pending;
    Clock::time_point m_last{};
    bool m_haveLast = false;
};

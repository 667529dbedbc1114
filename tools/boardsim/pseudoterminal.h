#pragma once

#include <string>

// A pseudo-terminal pair: the station opens the device end (slavePath) as
// its serial port, the simulator reads and writes the master end. The
// simulator keeps the device end open itself as well, so that the pair
// survives the station connecting and disconnecting.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Makes the pair; on failure returns false and says why in error.
    bool open(std::string &error);
    // Adds a symbolic link to the device end under a stable name; it is
    // removed again when the pair goes.
    bool link(const std::string &path, std::string &error);

    int masterFd() const { return m_master; }
    const std::string &slavePath() const { return m_slavePath; }
    const std::string &linkPath() const { return m_link; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::string m_link;
};

#pragma once

#include "tools/boardsim/pressscript.h"

#include <chrono>
#include <cstddef>
#include <string>

// Plays a press script: says when its next press is due and hands out the
// reports that are due. Each press is due at the script's start plus the
// gaps up to it, so a press sent late does not push the later ones back.
class ScriptPlayer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ScriptPlayer(PressScript script = {})
        : m_script(std::move(script)), m_next(m_script.size())
    {
    }

    const PressScript &script() const { return m_script; }
    bool isEmpty() const { return m_script.empty(); }

    // Plays the script from its first press, counting from start; a play
    // still going is given up.
    void playAt(Clock::time_point start);
    void cancel() { m_next = m_script.size(); }
    bool isPlaying() const { return m_next < m_script.size(); }
    // When the next press is due; only while playing.
    Clock::time_point nextDue() const { return m_due; }

    // What a command of the station does to a script that plays by itself
    // delay after each start ("44") and each answer signal ("22", "11"):
    // those start it again from its first press, the end of a game ("33")
    // gives a play still waiting up, so that its presses do not check the
    // players in for the next game.
    enum class Response
    {
        None,
        Scheduled,
        GivenUp
    };
    Response commandArrived(const std::string &command, Clock::time_point at,
                            std::chrono::milliseconds delay);

    // The reports of every press due by now, in the script's order.
    std::string takeDue(Clock::time_point now);
    // How far the last press that takeDue handed out is from the start.
    std::chrono::milliseconds lastOffset() const { return m_lastOffset; }

private:
    PressScript m_script;
    std::size_t m_next; // the script's size while not playing
    Clock::time_point m_start;
    Clock::time_point m_due;
    std::chrono::milliseconds m_offset{0}; // the next press's, from the start
    std::chrono::milliseconds m_lastOffset{0};
};

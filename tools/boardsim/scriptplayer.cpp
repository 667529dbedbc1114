/*
 * Steps through a press script by an index, with each due time counted from the start of the play.
 * playAt sets index and times, takeDue moves them on, and commandArrived starts or stops a play.
 */
#include "tools/boardsim/scriptplayer.h"

void ScriptPlayer::playAt(Clock::time_point start)
{
    m_start = start;
    m_next = 0;
    m_offset = m_script.empty() ? std::chrono::milliseconds(0) : m_script.front().gap;
    m_due = m_start + m_offset;
}

ScriptPlayer::Response ScriptPlayer::commandArrived(const std::string &command,
                                                    Clock::time_point at,
                                                    std::chrono::milliseconds delay)
{
    if (m_script.empty())
        return Response::None;
    if (command == "44" || command == "22" || command == "11") {
        playAt(at + delay);
        return Response::Scheduled;
    }
    if (command == "33" && isPlaying()) {
        cancel();
        return Response::GivenUp;
    }
    return Response::None;
}

std::string ScriptPlayer::takeDue(Clock::time_point now)
{
    std::string reports;
    // A late call catches up: with gaps of 0, 1 and 1 ms, a call 2 ms after the start returns all
    // three reports.
    while (isPlaying() && m_due <= now) {
        reports += m_script[m_next].report();
        m_lastOffset = m_offset;
        if (++m_next < m_script.size()) {
            m_offset += m_script[m_next].gap;
            m_due = m_start + m_offset;
        }
    }
    return reports;
}

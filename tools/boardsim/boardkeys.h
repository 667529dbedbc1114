#pragma once

#include <string>

// Turns key presses into the board's reports: a player letter "A".."F"
// followed by a button digit ("1", "2", "4", "8" for buttons 1..4, "0" for
// all released). Letters a..f choose the player whose buttons the digit
// keys 1..4 and 0 press; player A is chosen at start.
class BoardKeys
{
public:
    // The report for a key, empty for a key that makes none (a player
    // choice or an unknown key).
    std::string press(char key);

    char player() const { return m_player; }

private:
    char m_player = 'A';
};

/*
 * Remembers the chosen player between key presses and turns button keys into reports with one bit
 * per button: after b, key 3 gives "B4" and key 4 gives "B8".
 */
#include "tools/boardsim/boardkeys.h"

std::string BoardKeys::press(char key)
{
    if (key >= 'a' && key <= 'f') {
        m_player = char(key - 'a' + 'A');
        return {};
    }
    if (key >= 'A' && key <= 'F') {
        m_player = key;
        return {};
    }
    char digit = 0;
    switch (key) {
    case '1':
        digit = '1';
        break;
    case '2':
        digit = '2';
        break;
    case '3':
        digit = '4';
        break;
    case '4':
        digit = '8';
        break;
    case '0':
        digit = '0';
        break;
    default:
        return {};
    }
    return std::string{m_player, digit};
}

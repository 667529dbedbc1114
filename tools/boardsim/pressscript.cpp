/*
 * Converts between the written form of a script and its list of presses. parseScript cuts the text
 * at the commas and hands each trimmed piece to parsePress, which reads it from left to right with
 * one index: player letter, button, optional gap. parsePress gives only the reason for a fault;
 * parseScript adds the number and text of the press. scriptText goes the other way and undoes the
 * mapping of boardDigit.
 */
#include "tools/boardsim/pressscript.h"

#include <cctype>

namespace {

bool isSpace(char c)
{
    // std::isspace is undefined for negative values other than EOF, which a byte of non-ASCII text
    // can be where char is signed; hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string trimmed(const std::string &text)
{
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && isSpace(text[from]))
        ++from;
    while (to > from && isSpace(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// The board's digit for a button as the simulator's keys name it.
char boardDigit(char button)
{
    // Buttons 1 to 4 become 1, 2, 4 and 8, one bit each. The value 0 means no such button and
    // differs from the character '0', the release.
    switch (button) {
    case '1':
        return '1';
    case '2':
        return '2';
    case '3':
        return '4';
    case '4':
        return '8';
    case '0':
        return '0';
    default:
        return 0;
    }
}

// Reads one press; on a fault says why (without where) in error.
bool parsePress(const std::string &item, ScriptPress &press, std::string &error)
{
    // parseScript has trimmed the item and refused an empty one, so there is a first character.
    const char letter = item[0];
    if (letter >= 'a' && letter <= 'f') {
        press.player = char(letter - 'a' + 'A');
    } else if (letter >= 'A' && letter <= 'F') {
        press.player = letter;
    } else {
        error = std::string("a press begins with a player letter A to F, not \"") + letter + "\"";
        return false;
    }
    // The size is tested first, so item[1] exists when it is read. "A", "A 1" and "A@5" all count
    // as a missing button, not a wrong one.
    if (item.size() < 2 || isSpace(item[1]) || item[1] == '@') {
        error = "the player's letter has no button after it (1 to 4, or 0 for released)";
        return false;
    }
    press.digit = boardDigit(item[1]);
    std::size_t at = 2;
    // A second digit spoils the button: "A12" is refused as button "12" instead of being read as
    // A1 with something after it.
    if (press.digit == 0 || (at < item.size() && isDigit(item[at]))) {
        std::size_t end = 1;
        while (end < item.size() && !isSpace(item[end]) && item[end] != '@')
            ++end;
        error = "the button is one of 1 to 4 (or 0 for released), not \"" +
                item.substr(1, end - 1) + "\"";
        return false;
    }
    if (at < item.size() && !isSpace(item[at]) && item[at] != '@') {
        error = "\"" + item.substr(at) +
                "\" follows the button; a press is a player letter, a button and a gap \"@N ms\"";
        return false;
    }
    while (at < item.size() && isSpace(item[at]))
        ++at;
    press.gap = std::chrono::milliseconds(0);
    if (at == item.size())
        return true;
    if (item[at] != '@') {
        error = "the gap is written \"@N ms\", not \"" + item.substr(at) + "\"";
        return false;
    }
    // Keeps the place of the "@" so that a fault can quote the gap from there.
    const std::size_t sign = at++;
    while (at < item.size() && isSpace(item[at]))
        ++at;
    const std::size_t numberFrom = at;
    long long msecs = 0;
    while (at < item.size() && isDigit(item[at])) {
        // Stops adding digits once the limit is passed, so msecs stays at or below 6000009 however
        // long the number is, while the index still skips the remaining digits.
        if (msecs <= MaxScriptGapMsecs)
            msecs = msecs * 10 + (item[at] - '0');
        ++at;
    }
    if (at == numberFrom) {
        error = "the gap \"" + item.substr(sign) +
                "\" has no whole number of milliseconds after the \"@\"";
        return false;
    }
    if (msecs > MaxScriptGapMsecs) {
        error = "the gap is longer than " + std::to_string(MaxScriptGapMsecs) + " ms (" +
                std::to_string(MaxScriptGapMsecs / 60000) + " minutes)";
        return false;
    }
    press.gap = std::chrono::milliseconds(msecs);
    while (at < item.size() && isSpace(item[at]))
        ++at;
    std::string tail = item.substr(at);
    // The unit may be left out, and counts only as a whole word: "5 msec" keeps its tail and is
    // refused below.
    if (tail.compare(0, 2, "ms") == 0 && (tail.size() == 2 || isSpace(tail[2])))
        tail = trimmed(tail.substr(2));
    if (tail.empty())
        return true;
    std::size_t word = 0;
    while (word < tail.size() && std::isalpha(static_cast<unsigned char>(tail[word])))
        ++word;
    // A lone word is taken for a wrong unit, as in "@5 s". With "@5 ms B2" the tail is "B2", a
    // letter with more after it, so the message points to the missing comma.
    if (word > 0 && trimmed(tail.substr(word)).empty())
        error = "the gap is counted in milliseconds, \"ms\", not \"" + tail.substr(0, word) + "\"";
    else
        error = "\"" + tail + "\" follows the gap; presses are separated by commas";
    return false;
}

} // namespace

bool parseScript(const std::string &text, PressScript &script, std::string &error)
{
    PressScript presses;
    std::size_t from = 0;
    int number = 0;
    // Tested on the whole text first, so that blank input gets an example of the form instead of
    // "press 1 is empty".
    if (trimmed(text).empty()) {
        error = "the script has no presses; write them as \"A1 @0 ms, C4 @1 ms, B2 @1 ms\"";
        return false;
    }
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string item = trimmed(
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        ++number;
        if (item.empty()) {
            error = "press " + std::to_string(number) +
                    " is empty: two commas in a row, or a comma at the start or the end";
            return false;
        }
        ScriptPress press;
        std::string why;
        if (!parsePress(item, press, why)) {
            error = "press " + std::to_string(number) + " (\"" + item + "\"): " + why;
            return false;
        }
        presses.push_back(press);
        if (comma == std::string::npos)
            break;
        // After a trailing comma this equals the text's size, where substr gives an empty string,
        // so "A1," is refused as an empty press 2.
        from = comma + 1;
    }
    script = std::move(presses);
    return true;
}

std::string scriptText(const PressScript &script)
{
    std::string text;
    for (const ScriptPress &p : script) {
        if (!text.empty())
            text += ", ";
        // Stays '0' for a digit that is none of the four below.
        char button = '0';
        switch (p.digit) {
        case '1':
            button = '1';
            break;
        case '2':
            button = '2';
            break;
        case '4':
            button = '3';
            break;
        case '8':
            button = '4';
            break;
        default:
            break;
        }
        text += p.player;
        text += button;
        text += " @" + std::to_string(p.gap.count()) + " ms";
    }
    return text;
}

#pragma once

#include <chrono>
#include <string>
#include <vector>

// Presses of several players at given gaps, written as
//
//     A1 @0 ms, C4 @1 ms, B2 @1 ms
//
// Each press is a player letter A to F (a to f as well) and a button 1 to 4
// as the simulator's keys name them (0: all released), sent as the board's
// report ("A1", "C8", "B2", "A0"); "@N ms" is the gap since the press
// before, for the first press since the script was played. A press without
// a gap follows the one before at once.
struct ScriptPress
{
    char player = 'A';
    char digit = '1'; // the board's digit: "1", "2", "4", "8", or "0"
    std::chrono::milliseconds gap{0};

    std::string report() const { return {player, digit}; }
};

using PressScript = std::vector<ScriptPress>;

// Gaps longer than this are taken for a typing mistake.
constexpr long long MaxScriptGapMsecs = 600000;

// Reads a script; on a fault returns false, leaves script as it was and says
// in error which press is wrong and why.
bool parseScript(const std::string &text, PressScript &script, std::string &error);

// The script written back in its own form: "A1 @0 ms, C4 @1 ms".
std::string scriptText(const PressScript &script);

#pragma once

#include "tools/boardsim/pressscript.h"

#include <chrono>
#include <string>

// What the simulator is told on its command line:
//
//     boardsim [--script SCRIPT] [--auto MS] [LINK]
struct Options
{
    std::string link;      // a symbolic link to the device, when given
    PressScript script;    // played by the key p, and by itself with --auto
    bool autoPlay = false; // play the script after each "44", "22" and "11"
    std::chrono::milliseconds autoDelay{0};
    bool help = false;
};

// Reads the arguments after the program's name; on a fault returns false
// and says why in error.
bool parseOptions(int argc, const char *const argv[], Options &options, std::string &error);

// The usage text, for --help and after a fault.
std::string usage(const char *program);

#include "platform/keysynth.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Keys are injected into the system's input stream, so they reach the
// focused window like a key on the keyboard.
namespace {

void sendKey(WORD virtualKey, bool press)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = 0;
    input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
    input.ki.time = 0;
    input.ki.dwExtraInfo = 0;
    // A refusal (another desktop, a higher-integrity window in front) is
    // not an error for the caller.
    SendInput(1, &input, sizeof(INPUT));
}

} // namespace

namespace KeySynth {

void pressLetter(int virtualKey, const std::function<void()> &afterEvent)
{
    const bool letter = virtualKey >= 0x41 && virtualKey <= 0x5A;
    if (letter)
        sendKey(WORD(virtualKey), true);
    if (afterEvent)
        afterEvent();
    if (letter)
        sendKey(WORD(virtualKey), false);
    if (afterEvent)
        afterEvent();
}

} // namespace KeySynth

#pragma once

#include <functional>

// Presses and releases a letter key in whichever window has the keyboard
// focus, with no modifier. virtualKey is the letter's code, 0x41 (A) to
// 0x5A (Z). afterEvent runs after the press and again after the release
// (the caller processes pending window messages there); it runs even where
// the system refuses to synthesise keys, in which case nothing else happens.
namespace KeySynth {
void pressLetter(int virtualKey, const std::function<void()> &afterEvent);
}

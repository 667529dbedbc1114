// Holds the desktop of the tests' Wine prefix while the tests run:
//   holddesktop.exe
// Wine's desktop program (explorer.exe) closes a second after the last
// program with a window ends, and every Qt program has one, hidden. Each test
// would start it anew (seconds each), and the one that did would wait for its
// end: the desktop program keeps the standard error of the program that
// started it open, and CTest waits for that. Started by the prefix fixture
// before any test, this program keeps the desktop open; the fixture's
// cleanup ends it, and it ends by itself after an hour should no cleanup run
// (an interrupted test run).
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // A window that only takes messages: nothing shows on the screen.
    if (!::CreateWindowExW(0, L"STATIC", L"holddesktop", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           nullptr, nullptr))
        return 1;
    const UINT_PTR hour = ::SetTimer(nullptr, 0, 60 * 60 * 1000, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.wParam == hour)
            break;
        ::DispatchMessageW(&message);
    }
    return 0;
}

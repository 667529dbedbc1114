#include "tests/e2e/winuser.h"

#include <QTest>

#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Pauses that let the program under test handle one input before the next,
// as a hand would.
constexpr int KeyPauseMs = 15;
constexpr int ClickPauseMs = 80;

INPUT keyInput(WORD vk, WORD scan, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    // The key's place on the keyboard too, as a real keyboard reports it.
    input.ki.wScan = vk && !scan ? WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) : scan;
    input.ki.dwFlags = flags;
    return input;
}

void send(std::vector<INPUT> inputs)
{
    SendInput(UINT(inputs.size()), inputs.data(), int(sizeof(INPUT)));
    QTest::qWait(KeyPauseMs);
}

// A virtual key pressed and let go, with Ctrl held around it when asked.
// Ctrl goes down in an input of its own: the program reads it when it comes
// to the key, and must find it still held then.
void pressKey(WORD vk, bool ctrl)
{
    if (ctrl)
        send({keyInput(VK_CONTROL, 0, 0)});
    send({keyInput(vk, 0, 0), keyInput(vk, 0, KEYEVENTF_KEYUP)});
    if (ctrl)
        send({keyInput(VK_CONTROL, 0, KEYEVENTF_KEYUP)});
}

// The key of a character on the keyboard's layout, if a plain key gives
// it: no Shift, which a window's taking the focus can let go under Wine.
bool keyOf(QChar c, WORD &vk)
{
    if (c.unicode() >= 0x80)
        return false;
    const SHORT scan = VkKeyScanW(WCHAR(c.unicode()));
    if (scan == -1 || HIBYTE(scan) != 0)
        return false;
    vk = LOBYTE(scan);
    return true;
}

struct Search
{
    DWORD pid;
    const QString *title;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM param)
{
    Search &search = *reinterpret_cast<Search *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search.pid || !IsWindowVisible(hwnd))
        return TRUE;
    wchar_t text[256] = {};
    const int length = GetWindowTextW(hwnd, text, 256);
    if (QString::fromWCharArray(text, length) != *search.title)
        return TRUE;
    search.found = hwnd;
    return FALSE;
}

} // namespace

WinUser::~WinUser()
{
    if (m_process)
        CloseHandle(m_process);
}

QString WinUser::problem() const
{
    return GetDesktopWindow() ? QString() : QStringLiteral("no desktop");
}

WinUser::Window WinUser::findWindow(qint64 pid, const QString &title)
{
    Search search{DWORD(pid), &title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
        if (m_process)
            CloseHandle(m_process);
        m_process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, DWORD(pid));
    }
    return Window(search.found);
}

void WinUser::waitUntilIdle()
{
    if (m_process)
        WaitForInputIdle(m_process, 5000);
}

QRect WinUser::geometry(Window window) const
{
    const HWND hwnd = reinterpret_cast<HWND>(window);
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin))
        return QRect();
    return QRect(origin.x, origin.y, client.right - client.left, client.bottom - client.top);
}

void WinUser::click(QPoint screen, unsigned button)
{
    waitUntilIdle();
    press(screen, button);
    // Apart enough that two clicks in one place are not a double click.
    QTest::qWait(ClickPauseMs);
}

void WinUser::selectAllIn(QPoint screen)
{
    waitUntilIdle();
    // Well within the double-click time: the second click is a double
    // click, the third one selects everything.
    for (int i = 0; i < 3; ++i) {
        press(screen, 1);
        QTest::qWait(KeyPauseMs);
    }
    QTest::qWait(ClickPauseMs);
}

void WinUser::press(QPoint screen, unsigned button)
{
    // Each input carries the place: a pointer moved on its own first could
    // be moved back by a late motion that the window system still holds.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT &input : inputs) {
        input.type = INPUT_MOUSE;
        // Rounded up, so that the system's own rounding down lands on the pixel.
        input.mi.dx = LONG((qint64(screen.x()) * 65536 + width - 1) / width);
        input.mi.dy = LONG((qint64(screen.y()) * 65536 + height - 1) / height);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    inputs[1].mi.dwFlags |= button == 3 ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= button == 3 ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, int(sizeof(INPUT)));
}

void WinUser::key(const char *name, bool ctrl)
{
    waitUntilIdle();
    static const struct
    {
        const char *name;
        WORD vk;
    } named[] = {{"Return", VK_RETURN}, {"space", VK_SPACE},    {"Tab", VK_TAB},
                 {"Escape", VK_ESCAPE}, {"BackSpace", VK_BACK}, {"F4", VK_F4}};
    for (const auto &k : named) {
        if (std::strcmp(k.name, name) == 0) {
            pressKey(k.vk, ctrl);
            return;
        }
    }
    WORD vk = 0;
    if (std::strlen(name) == 1 && keyOf(QLatin1Char(name[0]), vk))
        pressKey(vk, ctrl);
}

void WinUser::type(const QString &text)
{
    waitUntilIdle();
    for (const QChar c : text) {
        WORD vk = 0;
        if (c == QLatin1Char('\n'))
            pressKey(VK_RETURN, false);
        else if (keyOf(c, vk))
            pressKey(vk, false);
        else
            send({keyInput(0, c.unicode(), KEYEVENTF_UNICODE),
                  keyInput(0, c.unicode(), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)});
    }
}

void WinUser::askToClose(Window window)
{
    PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

QRgb WinUser::pixel(QPoint screen) const
{
    const HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, screen.x(), screen.y());
    ReleaseDC(nullptr, dc);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QString WinUser::clipboardText() const
{
    QString text;
    // Another program may hold the clipboard for a moment.
    for (int tries = 0; tries < 50 && !OpenClipboard(nullptr); ++tries)
        QTest::qWait(10);
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
            // Lines end in CR LF there; a Qt program reads them as LF.
            text = QString::fromWCharArray(chars).replace(QStringLiteral("\r\n"),
                                                          QStringLiteral("\n"));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void WinUser::setClipboardText(const QString &text)
{
    for (int tries = 0; tries < 50 && !OpenClipboard(nullptr); ++tries)
        QTest::qWait(10);
    EmptyClipboard();
    const std::wstring chars = text.toStdWString();
    const SIZE_T bytes = (chars.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(data), chars.c_str(), bytes);
        GlobalUnlock(data);
        if (!SetClipboardData(CF_UNICODETEXT, data))
            GlobalFree(data);
    }
    CloseClipboard();
}

#pragma once

// An X server of the test's own (Xvfb on a free display), so that driving
// the station never moves the pointer of a desktop the test happens to run
// on, and the screen is always the same size. Bare, it has no window
// manager; a desktop also runs openbox, as a projector's desktop would. Two
// screens are a laptop's (1400x900, openbox on it) and a projector's
// (1024x768), each an X screen of its own.

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class PrivateXServer
{
public:
    enum class Kind
    {
        Bare,
        WithWindowManager,
        TwoScreensWithWindowManager
    };

    // Starts the server (and the window manager, which has taken the screen
    // once this returns) and points DISPLAY at it.
    explicit PrivateXServer(Kind kind = Kind::Bare);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // Empty when the server (and the window manager asked for) runs.
    QString problem() const { return m_problem; }

private:
    void startWindowManager();

    long long m_pid = -1;
    long long m_wmPid = -1;
    QTemporaryDir m_wmHome; // the window manager's own settings folder: empty
    QString m_problem;
};

// A test program's main(): the server comes before the application, which
// connects to it.
template <class Test> int execOnPrivateXServer(PrivateXServer::Kind kind, int argc, char *argv[])
{
    PrivateXServer server(kind);
    if (!server.problem().isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(server.problem()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

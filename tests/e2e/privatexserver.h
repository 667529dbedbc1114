#pragma once

// An X server of the test's own (Xvfb on a free display), so that driving
// the station never moves the pointer of a desktop the test happens to run
// on, and the screen is always the same size with no window manager.

#include <QString>

class PrivateXServer
{
public:
    // Starts the server and points DISPLAY at it.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // Empty when the server runs.
    QString problem() const { return m_problem; }

private:
    long long m_pid = -1;
    QString m_problem;
};

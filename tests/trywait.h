#pragma once

// Waits for a condition as QTRY_VERIFY and QTRY_COMPARE do, with their
// report on failure, but looking again after every turn of the event loop
// (at least every 10 ms, QTest::qWaitFor) instead of every 50 ms: a test
// that waits for many small things then takes their time, not 50 ms each.

#include <QTest>

#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                     \
    do {                                                                                           \
        (void)QTest::qWaitFor([&]() -> bool { return bool(expr); }, timeout);                      \
        QVERIFY(expr);                                                                             \
    } while (false)

#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define TRY_VERIFY2(expr, message)                                                                 \
    do {                                                                                           \
        (void)QTest::qWaitFor([&]() -> bool { return bool(expr); }, 5000);                         \
        QVERIFY2(expr, message);                                                                   \
    } while (false)

#define TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                        \
    do {                                                                                           \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, timeout);          \
        QCOMPARE(actual, expected);                                                                \
    } while (false)

#define TRY_COMPARE(actual, expected) TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

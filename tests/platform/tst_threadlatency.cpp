#include "platform/threadlatency.h"

#include <QTest>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int policyOfThisThread()
{
    return ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
}

} // namespace

// The board reader's real-time priority: where it is granted it is the
// asking thread's alone and no program started from it inherits it; where
// it is not, nothing about the thread changes.
class TestThreadLatency : public QObject
{
    Q_OBJECT

private slots:
    void grantedToTheThreadAlone()
    {
        bool granted = false;
        int policy = -1;
        int priority = -1;
        int childPolicy = -1;
        std::thread reader([&] {
            granted = ThreadLatency::askForRealtime();
            policy = policyOfThisThread();
            sched_param param{};
            ::sched_getparam(0, &param);
            priority = param.sched_priority;
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(policyOfThisThread());
            int status = 0;
            if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
                childPolicy = WEXITSTATUS(status);
        });
        reader.join();
        if (!granted)
            QSKIP("this system grants no real-time priority here");
        QCOMPARE(policy, SCHED_FIFO);
        QCOMPARE(priority, ::sched_get_priority_min(SCHED_FIFO));
        QCOMPARE(childPolicy, SCHED_OTHER);
        QCOMPARE(policyOfThisThread(), SCHED_OTHER);
    }

    // A user without the right, as a station usually runs: refused, and the
    // thread as it was.
    void refusedWithoutTheRight()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_RTPRIO, &none) != 0)
                ::_exit(10);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(11);
            const int before = ::getpriority(PRIO_PROCESS, 0);
            if (ThreadLatency::askForRealtime())
                ::_exit(12);
            if (policyOfThisThread() != SCHED_OTHER || ::getpriority(PRIO_PROCESS, 0) != before)
                ::_exit(13);
            ::_exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(TestThreadLatency)
#include "tst_threadlatency.moc"

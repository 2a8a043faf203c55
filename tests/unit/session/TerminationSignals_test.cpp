#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A program whose own thread is stuck in a read that never returns (a hung mount, a
// device) never reaches its event loop again; SIGTERM must end it all the same.
TEST(TerminationSignals, SigtermEndsAProgramWhoseThreadIsStuckInARead) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int argc = 1;
        char name[] = "quilma-test";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        platform::TerminationSignals termination;
        int stuck[2];
        if (::pipe(stuck) != 0)
            ::_exit(2);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
        char byte;
        while (::read(stuck[0], &byte, 1) != 0) { // nobody ever writes
        }
        ::_exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, SIGTERM), 0);

    QElapsedTimer clock;
    clock.start();
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && clock.elapsed() < 5000)
        ::usleep(10'000); // polling the child's end
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "still running 5 s after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_LT(clock.elapsed(), 2000);
}

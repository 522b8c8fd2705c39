/* SPDX-License-Identifier: MIT */
/*
 * drellikctl as a child process with its three standard streams on pipes
 * the test holds, so a test can read the question before it answers and
 * wait for the process to end rather than for time to pass.
 *
 * One interface, two implementations: fork, pipes and poll on POSIX
 * (CtlProcessPosix.cpp), CreateProcess with pipes and a reader thread per
 * output on Windows (CtlProcessWindows.cpp).
 */
#ifndef DRELLIK_TESTS_CTLPROCESS_H
#define DRELLIK_TESTS_CTLPROCESS_H

#include <map>
#include <memory>
#include <string>
#include <vector>

/* What the process wrote, with lines ended by "\n" on every platform. */
struct CtlResult {
    int exitCode = -1; /* -1: did not end normally */
    int killedBy = 0;  /* POSIX: the signal that ended it */
    std::string out;
    std::string err;
};

class CtlProcess {
public:
    /* Who reads the child's standard output: the test, or nobody (a pipe
     * whose reader has gone, as with `drellikctl ... | true`). */
    enum class OutputReader { Test, Nobody };

    /* Starts program with the arguments, and these variables set on top of
     * the test's own environment. */
    CtlProcess(const std::string &program, const std::vector<std::string> &arguments,
               const std::map<std::string, std::string> &environment = {},
               OutputReader outputReader = OutputReader::Test);
    ~CtlProcess();
    CtlProcess(const CtlProcess &) = delete;
    CtlProcess &operator=(const CtlProcess &) = delete;

    bool started() const;
    void write(const std::string &text);
    void closeInput();
    /* Reads standard output until it holds text; false when the output
     * ends first. */
    bool waitForOutput(const std::string &text);
#ifndef _WIN32
    /* Sends the process a signal, as a terminal or a session would. */
    void sendSignal(int signal);
#endif
    /* Reads both streams to their end and waits for the process to end. */
    CtlResult finish();

    /* Runs to the end with the given input, closed afterwards. */
    static CtlResult run(const std::string &program, const std::vector<std::string> &arguments,
                         const std::map<std::string, std::string> &environment = {}, const std::string &input = "");

private:
    struct Child; /* the platform's handles on the process and its pipes */
    std::unique_ptr<Child> child;
};

#endif

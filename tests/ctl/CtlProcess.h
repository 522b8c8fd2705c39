/*
 * drellikctl as a child process with its three standard streams on pipes
 * the test holds, so a test can read the question before it answers and
 * wait for the process to end rather than for time to pass.
 *
 * POSIX only (fork, pipes, poll); a Windows version for the Wine run
 * needs CreateProcess with the same interface.
 */
#ifndef DRELLIK_TESTS_CTLPROCESS_H
#define DRELLIK_TESTS_CTLPROCESS_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct CtlResult {
    int exitCode = -1; /* -1: did not end normally */
    std::string out;
    std::string err;
};

class CtlProcess {
public:
    /* Starts program with the arguments, and these variables set on top of
     * the test's own environment. */
    CtlProcess(const std::string &program, const std::vector<std::string> &arguments,
               const std::map<std::string, std::string> &environment = {});
    ~CtlProcess();
    CtlProcess(const CtlProcess &) = delete;
    CtlProcess &operator=(const CtlProcess &) = delete;

    bool started() const { return child > 0; }
    void write(const std::string &text);
    void closeInput();
    /* Reads standard output until it holds text; false when the output
     * ends first. */
    bool waitForOutput(const std::string &text);
    /* Reads both streams to their end and waits for the process to end. */
    CtlResult finish();

    /* Runs to the end with the given input, closed afterwards. */
    static CtlResult run(const std::string &program, const std::vector<std::string> &arguments,
                         const std::map<std::string, std::string> &environment = {}, const std::string &input = "");

private:
    bool readSome();

    pid_t child = -1;
    int input = -1;
    int output = -1;
    int error = -1;
    std::string out;
    std::string err;
};

#endif

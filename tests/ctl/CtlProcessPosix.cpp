/* SPDX-License-Identifier: MIT */
#include "CtlProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Runs a child process on three pipes with fork and execv, and gathers its output with poll on the
// caller's own thread. Output is read only inside waitForOutput and finish, both through
// Child::readSome, which appends to the texts held in Child, so what was read while waiting is
// still in the result of finish. A descriptor of -1 stands for a closed one, and finish sets the
// pid to -1 so that the process is waited for only once.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

struct CtlProcess::Child {
    /* One poll of both streams; false when both have ended. */
    bool readSome();

    // Positive only from a successful fork until finish has waited; started, sendSignal and finish
    // all go by that.
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int error = -1;
    std::string out;
    std::string err;
};

CtlProcess::CtlProcess(const std::string &program, const std::vector<std::string> &arguments,
                       const std::map<std::string, std::string> &environment, OutputReader outputReader)
    : child(std::make_unique<Child>())
{
    int in[2], outPipe[2], errPipe[2];
    if (::pipe(in) != 0 || ::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return;
    if (outputReader == OutputReader::Nobody)
        closeFd(outPipe[0]);
    // A child that has ended must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    child->pid = ::fork();
    if (child->pid == 0) {
        // As a shell starts it: an ignored SIGPIPE would carry over exec.
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(in[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // The child must drop its copy of in[1] above all: while it held the write end of its own
        // input, that input would never end. An entry of -1 is the read end already closed for
        // OutputReader::Nobody.
        for (int fd : {in[0], in[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                ::close(fd);
        for (const auto &[name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    child->input = in[1];
    child->output = outPipe[0];
    child->error = errPipe[0];
}

CtlProcess::~CtlProcess()
{
    // Comes before finish, which closes the input only after its wait: a child still reading its
    // input would otherwise never end.
    closeInput();
    if (started())
        finish();
}

bool CtlProcess::started() const
{
    return child->pid > 0;
}

void CtlProcess::write(const std::string &text)
{
    std::size_t done = 0;
    while (child->input >= 0 && done < text.size()) {
        const ssize_t n = ::write(child->input, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // With SIGPIPE ignored, a child that no longer reads shows up here as a failed write, and
        // the rest of the text is dropped.
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

void CtlProcess::closeInput()
{
    closeFd(child->input);
}

bool CtlProcess::Child::readSome()
{
    // poll passes over a negative descriptor, so a closed stream can stay in the array.
    pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
    if (output < 0 && error < 0)
        return false;
    if (::poll(fds, 2, -1) < 0)
        return errno == EINTR;
    int *fdOf[2] = {&output, &error};
    std::string *textOf[2] = {&out, &err};
    for (int i = 0; i < 2; ++i) {
        // A hang-up also leads to a read, since the pipe may still hold text; only a read of 0
        // bytes or a real error closes the stream.
        if (*fdOf[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(*fdOf[i], buffer, sizeof buffer);
        if (n > 0)
            textOf[i]->append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            closeFd(*fdOf[i]);
    }
    return true;
}

bool CtlProcess::waitForOutput(const std::string &text)
{
    while (child->out.find(text) == std::string::npos) {
        if (child->output < 0 || !child->readSome())
            return false;
    }
    return true;
}

void CtlProcess::sendSignal(int signal)
{
    if (child->pid > 0)
        ::kill(child->pid, signal);
}

CtlResult CtlProcess::finish()
{
    CtlResult result;
    while (child->readSome()) {}
    if (child->pid > 0) {
        int status = 0;
        while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {}
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.killedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        child->pid = -1;
    }
    closeInput();
    result.out = child->out;
    result.err = child->err;
    return result;
}

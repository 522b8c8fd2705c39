/* SPDX-License-Identifier: MIT */
#include "CtlProcess.h"

#include <windows.h>

#include "WindowsErrorText.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

void closeHandle(HANDLE &handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

/* An inheritable pipe of which only the child's end is inherited: a later
 * child holding this test's end of another child's input would keep that
 * input from ever ending. */
bool makePipe(bool childReads, HANDLE &childEnd, HANDLE &ourEnd)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return false;
    childEnd = childReads ? readEnd : writeEnd;
    ourEnd = childReads ? writeEnd : readEnd;
    return SetHandleInformation(ourEnd, HANDLE_FLAG_INHERIT, 0) != 0;
}

/* One argument as the C run-time's command line parser splits it again:
 * quoted when it holds blanks or quotes, with backslashes doubled only
 * where they stand before a quote. */
std::string quoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

std::string commandLine(const std::string &program, const std::vector<std::string> &arguments)
{
    std::string line = quoted(program);
    for (const std::string &argument : arguments)
        line += " " + quoted(argument);
    return line;
}

bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

/* The test's own environment block with the given variables set; Windows
 * variable names are the same whatever their case. */
std::string environmentBlock(const std::map<std::string, std::string> &environment)
{
    std::string block;
    if (char *own = GetEnvironmentStringsA()) {
        for (const char *entry = own; *entry; entry += std::strlen(entry) + 1) {
            const std::string text(entry);
            // Entries such as "=C:=C:\dir" hold the name's '=' first.
            const std::string name = text.substr(0, text.find('=', 1));
            const bool replaced = std::any_of(environment.begin(), environment.end(),
                                              [&](const auto &variable) { return sameName(variable.first, name); });
            if (!replaced)
                block += text + '\0';
        }
        FreeEnvironmentStringsA(own);
    }
    for (const auto &[name, value] : environment)
        block += name + "=" + value + '\0';
    return block + '\0';
}

/* A Windows program's text with its lines ended as on POSIX, so that one
 * set of expected texts serves both. */
std::string posixLines(const std::string &text)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    }
    return lines;
}

} // namespace

/* Neither anonymous pipe can be waited on together with the other, so a
 * thread per output reads it to its end and this thread waits for what
 * they hand over. */
struct CtlProcess::Child {
    struct Stream {
        HANDLE pipe = nullptr;
        std::string text;
        bool ended = false;
        std::thread reader;
    };

    void read(Stream &stream);
    void startReading(Stream &stream);

    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    Stream out;
    Stream err;
};

void CtlProcess::Child::read(Stream &stream)
{
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(stream.pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        stream.text.append(buffer, got);
        changed.notify_all();
    }
    closeHandle(stream.pipe);
    const std::lock_guard<std::mutex> lock(mutex);
    stream.ended = true;
    changed.notify_all();
}

void CtlProcess::Child::startReading(Stream &stream)
{
    stream.reader = std::thread([this, &stream] { read(stream); });
}

CtlProcess::CtlProcess(const std::string &program, const std::vector<std::string> &arguments,
                       const std::map<std::string, std::string> &environment, OutputReader outputReader)
    : child(std::make_unique<Child>())
{
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    HANDLE childError = nullptr;
    if (makePipe(true, childInput, child->input) && makePipe(false, childOutput, child->out.pipe)
        && makePipe(false, childError, child->err.pipe)) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = childError;
        std::string line = commandLine(program, arguments);
        std::string block = environmentBlock(environment);
        // Under Wine on a loaded machine a start has been seen to fail once
        // with nothing else wrong; a few more tries keep that from failing a
        // test, and every failure is printed so a real one stays in sight.
        for (int attempt = 1; attempt <= 3 && !started(); ++attempt) {
            if (CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, &block[0], nullptr, &startup,
                               &child->process))
                break;
            const DWORD error = GetLastError();
            child->process = PROCESS_INFORMATION{};
            child->err.text += "cannot start " + program + ": " + windowsErrorText(error) + "\n";
            std::fprintf(stderr, "attempt %d: cannot start %s: %s (%lu)\n", attempt, program.c_str(),
                         windowsErrorText(error).c_str(), static_cast<unsigned long>(error));
        }
    }
    // The child holds its ends now; ours must not keep the outputs open.
    closeHandle(childInput);
    closeHandle(childOutput);
    closeHandle(childError);
    if (!started()) {
        closeHandle(child->input);
        closeHandle(child->out.pipe);
        closeHandle(child->err.pipe);
        child->out.ended = child->err.ended = true;
        return;
    }
    closeHandle(child->process.hThread);
    if (outputReader == OutputReader::Nobody) {
        closeHandle(child->out.pipe);
        child->out.ended = true;
    } else
        child->startReading(child->out);
    child->startReading(child->err);
}

CtlProcess::~CtlProcess()
{
    closeInput();
    finish();
}

bool CtlProcess::started() const
{
    return child->process.hProcess != nullptr;
}

void CtlProcess::write(const std::string &text)
{
    std::size_t done = 0;
    while (child->input && done < text.size()) {
        DWORD written = 0;
        if (!WriteFile(child->input, text.data() + done, DWORD(text.size() - done), &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

void CtlProcess::closeInput()
{
    closeHandle(child->input);
}

bool CtlProcess::waitForOutput(const std::string &text)
{
    std::unique_lock<std::mutex> lock(child->mutex);
    const auto holdsText = [&] { return posixLines(child->out.text).find(text) != std::string::npos; };
    child->changed.wait(lock, [&] { return holdsText() || child->out.ended; });
    return holdsText();
}

CtlResult CtlProcess::finish()
{
    CtlResult result;
    for (Child::Stream *stream : {&child->out, &child->err}) {
        if (stream->reader.joinable())
            stream->reader.join();
    }
    if (started()) {
        DWORD code = 0;
        if (WaitForSingleObject(child->process.hProcess, INFINITE) == WAIT_OBJECT_0
            && GetExitCodeProcess(child->process.hProcess, &code))
            result.exitCode = int(code);
        else
            child->err.text += "cannot read the exit code: " + windowsErrorText(GetLastError()) + "\n";
        closeHandle(child->process.hProcess);
    }
    closeInput();
    result.out = posixLines(child->out.text);
    result.err = posixLines(child->err.text);
    return result;
}

/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's standard output, checked: a script that reads a list from
 * a full disk must not take an exit status of 0 for the list. Written
 * through C's stream, it keeps the system's reason for the first write
 * that failed, which the C++ stream's state forgets.
 */
#ifndef DRELLIK_CTL_CHECKEDOUTPUT_H
#define DRELLIK_CTL_CHECKEDOUTPUT_H

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(std::FILE *file) : file(file) {}

    /* Flushes what is held; false with the system's reason for the first
     * write that failed. */
    bool finish(std::string &reason);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *text, std::streamsize count) override;
    int sync() override;

private:
    void keep(int error);

    std::FILE *file;
    int failure = 0;
};

/* The exit status of a command whose output went to output: a lost output
 * is said on err and fails a command that succeeded (ExitBadFile); a
 * failure's own status stands. */
int exitStatusWithOutput(CheckedOutput &output, int status, std::ostream &err);

#endif

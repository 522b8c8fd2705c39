/* SPDX-License-Identifier: MIT */
#include "InputText.h"

// Reads a whole input, from a file or standard input, under a size limit. readInput picks the
// source and returns the platform's result as it is; readInputText adds the fixed limit and turns
// each failure into a message that starts with inputName.
std::string inputName(const std::string &path)
{
    return path == kStandardStreamName ? "standard input" : path;
}

FilePlatform::ReadResult readInput(const std::string &path, const StandardInputReader &readStandardInput,
                                   std::size_t limit)
{
    return path == kStandardStreamName ? readStandardInput(limit) : FilePlatform::readFile(path, limit);
}

std::string cannotBeReadText(const std::string &path, const std::string &reason)
{
    return inputName(path) + ": cannot be read: " + reason;
}

bool readInputText(const std::string &path, const StandardInputReader &readStandardInput, std::string &text,
                   std::string &message)
{
    FilePlatform::ReadResult read = readInput(path, readStandardInput, kMaxInputBytes);
    const std::string name = inputName(path);
    switch (read.outcome) {
    case FilePlatform::ReadOutcome::Failed:
        message = cannotBeReadText(path, read.error);
        return false;
    case FilePlatform::ReadOutcome::TooLarge:
        message = name + ": is larger than " + kMaxInputText + ", the most drellikctl reads";
        return false;
    case FilePlatform::ReadOutcome::Read:
        break;
    }
    // An empty input reads successfully, so it has to be refused separately here.
    if (read.contents.empty()) {
        message = name + ": is empty";
        return false;
    }
    // Reached only on success; on every refusal text keeps its old value.
    text = std::move(read.contents);
    return true;
}

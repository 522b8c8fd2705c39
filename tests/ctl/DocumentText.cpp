/* SPDX-License-Identifier: MIT */
#include "DocumentText.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

/* A macro line's words: quoted ones keep their spaces. */
std::string macroWords(const std::string &arguments, bool alternating)
{
    std::string text;
    // Group 1 is a quoted word without its quotes, group 2 a bare one. The words "a b" and c
    // become "a b c", or "a bc" when alternating.
    const std::regex word(R"x("([^"]*)"|(\S+))x");
    for (std::sregex_iterator it(arguments.begin(), arguments.end(), word), last; it != last; ++it) {
        if (!alternating && !text.empty())
            text += " ";
        text += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    }
    return text;
}

} // namespace

std::string fileText(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string normalized(std::string text)
{
    // Hyphens go before backslashes: \e- has to end as \-, and with the order reversed the new
    // backslash and the hyphen would be taken for an escaped hyphen.
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\e)"), "\\");
    text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
    return std::regex_replace(text, std::regex(R"(^ | $)"), "");
}

std::string renderedTroff(const std::string &source)
{
    // Two-letter names are the alternating macros, which is what the length test below goes by. A
    // macro without arguments matches too and adds an empty line.
    const std::regex fontMacro(R"(^\.(B|I|BR|RB|BI|IB|IR|RI)(?: (.*))?$)");
    std::istringstream lines(source);
    std::string line;
    std::string text;
    while (std::getline(lines, line)) {
        std::smatch macro;
        if (std::regex_match(line, macro, fontMacro))
            text += macroWords(macro[2], macro[1].length() == 2) + "\n";
        else if (line.empty() || line[0] != '.')
            text += line + "\n";
    }
    return normalized(text);
}

std::string manualPageEntry(const std::string &page, const std::string &name)
{
    // The leading line end ties the match to the start of a line, and the trailing one keeps a
    // name from matching a longer one.
    const std::string head = "\n.TP\n.B " + name + "\n";
    const std::size_t start = page.find(head);
    if (start == std::string::npos)
        return std::string();
    const std::size_t body = start + head.size();
    // npos is the largest size_t, so min picks whichever mark was found, or npos when the entry
    // runs to the end of the page.
    const std::size_t next = std::min(page.find("\n.TP\n", body), page.find("\n.SH ", body));
    return page.substr(body, next == std::string::npos ? std::string::npos : next - body);
}

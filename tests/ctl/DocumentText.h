/* SPDX-License-Identifier: MIT */
/*
 * The manual page and the Markdown documents as the docs tests read them:
 * a file's text, words as a reader sees them, and a troff entry rendered
 * to its words.
 */
#ifndef DRELLIK_TESTS_DOCUMENTTEXT_H
#define DRELLIK_TESTS_DOCUMENTTEXT_H

#include <string>

/* Empty when the file cannot be read. */
std::string fileText(const std::string &path);

/* troff's escaped hyphens and backslashes plain, any run of spaces and
 * line ends one space. */
std::string normalized(std::string text);

/* The text of troff source as printed: a font macro's words (.B, .BR and
 * the like, whose alternating words run together), other requests gone,
 * then normalized. */
std::string renderedTroff(const std::string &source);

/* The ".TP / .B name" entry of a manual page, up to the next entry or
 * section; empty when the page has none. */
std::string manualPageEntry(const std::string &page, const std::string &name);

#endif

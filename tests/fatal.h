// What a test expects on standard error when a routine ends the process
// through err(3).
#ifndef CPCACHE_TESTS_FATAL_H
#define CPCACHE_TESTS_FATAL_H

#include <cerrno>
#include <cstring>
#include <string>

// `s` with every character that is special in a regular expression escaped.
inline std::string escape_regex(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (std::strchr(".[]{}()\\*+?^$|", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

// A regular expression for the whole of standard error of a fatal exit:
// "PROGRAM: MESSAGE: ERRNO-TEXT\n", after whatever `before` (itself a
// regular expression) matches.
inline std::string fatal(const std::string &message, int errnum, const std::string &before = "") {
    return "^" + before +
           escape_regex(std::string(program_invocation_short_name) + ": " + message + ": " +
                        std::strerror(errnum) + "\n") +
           "$";
}

#endif

#pragma once
// Opening a page in the user's default web browser. A finder gives the
// browser's command text (a quoted program path and options); the program
// named between its first two double quotes is started with the page address
// as its only argument, without a shell.
#include <string>
#include <string_view>

namespace pelorin {

class BrowserCommandFinder {
  public:
    virtual ~BrowserCommandFinder() = default;
    // The default browser's command text, e.g. "\"/usr/bin/firefox\" %1";
    // empty when there is none.
    virtual std::string CommandText() = 0;
};

class Launcher {
  public:
    virtual ~Launcher() = default;
    // Starts `program` (a file-system path) with the one argument `url`
    // (code page 1254) and does not wait for it. The outcome is not reported.
    virtual void Launch(const std::string& program, const std::string& url) = 0;
};

// The text after the first double quote up to the next one; all of it when
// there is no first quote, and empty when no second quote follows.
std::string ProgramFromCommand(std::string_view commandText);

// False, launching nothing, when the finder has no command text; otherwise
// launches the command's program with `url` and returns true, even when the
// program is empty or fails to start.
bool BrowseURL(const std::string& url, BrowserCommandFinder& finder, Launcher& launcher);

}  // namespace pelorin

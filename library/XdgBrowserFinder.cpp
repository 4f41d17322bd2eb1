#include "library/XdgBrowserFinder.h"

#include <cstdlib>
#include <sstream>

#include "settings/Text.h"

namespace pelorin {
namespace {

// Blanks, tabs and line ends off both ends of a desktop file's line or name.
std::string Trim(std::string_view text) { return std::string(TrimAnyOf(text, " \t\r\n")); }

// The escapes of a desktop file's string values: \s \n \t \r \\.
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char c = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The first argument of an Exec value: a double-quoted word (with \" \` \$
// \\ inside) or the text up to the first blank.
std::string FirstArgument(std::string_view exec) {
    if (exec.empty() || exec.front() != '"') return std::string(exec.substr(0, exec.find(' ')));
    std::string out;
    for (std::size_t i = 1; i < exec.size(); ++i) {
        if (exec[i] == '"') return out;
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        out += exec[i];
    }
    return {};  // no closing quote
}

std::vector<std::filesystem::path> SplitDirs(const char* value, const char* fallback) {
    std::vector<std::filesystem::path> dirs;
    std::istringstream list(value && *value ? value : fallback);
    std::string dir;
    while (std::getline(list, dir, ':')) {
        if (!dir.empty()) dirs.emplace_back(dir);
    }
    return dirs;
}

}  // namespace

XdgEnvironment XdgEnvironment::FromProcess() {
    XdgEnvironment env;
    if (const char* path = std::getenv("PATH")) env.path = path;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
        env.dataDirs.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user && *user) {
        env.dataDirs.push_back(std::filesystem::path(user) / ".local/share");
    }
    for (auto& dir : SplitDirs(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share")) {
        env.dataDirs.push_back(std::move(dir));
    }
    return env;
}

std::string DesktopEntryProgram(std::string_view desktopFile) {
    std::istringstream lines{std::string(desktopFile)};
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inEntry || eq == std::string::npos || Trim(line.substr(0, eq)) != "Exec") continue;
        return FirstArgument(UnescapeValue(Trim(line.substr(eq + 1))));
    }
    return {};
}

std::string XdgBrowserFinder::HandlerProgram() {
    const auto answer = runner_.Run({"xdg-mime", "query", "default", "x-scheme-handler/http"});
    if (!answer) return {};
    const std::string id = Trim(answer->substr(0, answer->find('\n')));
    if (id.empty() || id.find('/') != std::string::npos) return {};
    for (const auto& dir : env_.dataDirs) {
        const auto file = dir / "applications" / id;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // The first entry found wins, as in the desktop's own lookup.
        return FindProgram(DesktopEntryProgram(ReadWholeFile(file).value_or("")), env_.path);
    }
    return {};
}

std::string XdgBrowserFinder::CommandText() {
    // A double quote inside the path would end it early in the command text.
    const auto usable = [](const std::string& p) { return p.find('"') == std::string::npos; };
    std::string program = HandlerProgram();
    if (program.empty() || !usable(program)) program = FindProgram("xdg-open", env_.path);
    if (program.empty() || !usable(program)) return {};
    return "\"" + program + "\" %1";
}

}  // namespace pelorin

#include "library/desktop/XdgBrowserFinder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "settings/text/Text.h"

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

// One argument of an Exec value, with its quoting undone; `address` marks
// the field code that stands for the address (%u %U %f %F).
struct ExecWord {
    std::string text;
    bool address = false;
};

// Characters that an unquoted argument may not hold.
constexpr std::string_view kReserved = "\t\n\"'\\><~|&;$*?#()`";

// The rest of a double-quoted argument from `at` (after the opening quote):
// \" \` \$ \\ stand for the character; anything else after a backslash, or
// no closing quote, makes the line unusable.
std::optional<std::string> QuotedArgument(std::string_view exec, std::size_t& at) {
    std::string out;
    while (at < exec.size()) {
        const char c = exec[at++];
        if (c == '"') return out;
        if (c == '\\') {
            if (at == exec.size() ||
                std::string_view("\"`$\\").find(exec[at]) == std::string_view::npos) {
                return std::nullopt;
            }
            out += exec[at++];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// An unquoted argument with each %% read as %; none when it holds a
// reserved character or any other field code.
std::optional<std::string> UnquotedArgument(std::string_view raw) {
    if (raw.find_first_of(kReserved) != std::string_view::npos) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && (i + 1 == raw.size() || raw[++i] != '%')) return std::nullopt;
        out += raw[i];
    }
    return out;
}

bool IsAddressCode(std::string_view raw) {
    return raw == "%u" || raw == "%U" || raw == "%f" || raw == "%F";
}

// The deprecated field codes: they stand for nothing.
bool IsDroppedCode(std::string_view raw) {
    return raw.size() == 2 && raw[0] == '%' && std::string_view("dDnNvm").find(raw[1]) != raw.npos;
}

// The arguments of an Exec value as the desktop entry rules read it; none
// when it breaks them, or holds a field code that stands for something
// other than the address (%i %c %k) or in the middle of an argument.
std::optional<std::vector<ExecWord>> ExecWords(std::string_view exec) {
    std::vector<ExecWord> words;
    std::size_t at = 0;
    while (at < exec.size()) {
        if (exec[at] == ' ') {
            ++at;
            continue;
        }
        std::optional<std::string> text;
        if (exec[at] == '"') {
            text = QuotedArgument(exec, ++at);
            if (at < exec.size() && exec[at] != ' ') return std::nullopt;
        } else {
            const std::size_t end = std::min(exec.find(' ', at), exec.size());
            const std::string_view raw = exec.substr(at, end - at);
            at = end;
            if (IsDroppedCode(raw)) continue;
            if (IsAddressCode(raw)) {
                words.push_back({{}, true});
                continue;
            }
            text = UnquotedArgument(raw);
        }
        if (!text) return std::nullopt;
        words.push_back({std::move(*text), false});
    }
    return words;
}

// The program of an Exec line that is the program, options if any, and the
// address last: started with the address alone, it still opens it. Any
// other argument may be what makes the command work (`env NAME=value
// browser %u`, `flatpak run id %u`): such a line has no program here.
std::string ProgramTakingTheAddress(const std::vector<ExecWord>& words) {
    if (words.size() < 2 || words.front().address || !words.back().address) return {};
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i].address || !words[i].text.starts_with('-')) return {};
    }
    return words.front().text;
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
        const auto words = ExecWords(UnescapeValue(Trim(line.substr(eq + 1))));
        return words ? ProgramTakingTheAddress(*words) : std::string();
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

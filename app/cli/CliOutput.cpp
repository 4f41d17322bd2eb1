/*
 * Writes result rows and messages as UTF-8 text that a terminal or another tool can read line by
 * line. Fields arrive in code page 1254; the tab-separated form converts and escapes them with
 * Escaped, while the JSON form leaves the escaping to the JSON library and adds only DEL. Both
 * PrintOutcome overloads close a run: they print the rows, then the errors or the status text, and
 * return the exit status for the process.
 */
#include "app/cli/CliOutput.h"

#include <nlohmann/json.hpp>

#include "app/cli/CliOptions.h"
#include "app/cli/ResolveCommand.h"
#include "settings/Codec.h"
#include "settings/Text.h"

namespace pelorin::cli {

// The source names come from the sources' table: parse lists the result-page sources alone, search
// the API sources too, and resolve those that have a player.
void PrintUsage(std::ostream& out) {
    out << "usage: pelorin-cli parse --source " << SourceChoices(false) << " [--ini FILE] FILE...\n"
        << "       pelorin-cli search --source " << SourceChoices(true)
        << " [--ini FILE] [--json]\n"
           "                  [--sort relevance|views|date] [--date "
           "any|hour|today|week|month|year]\n"
           "                  [--duration any|short|medium|long] TEXT\n"
        << "       pelorin-cli resolve --source " << ResolveSourceChoices()
        << " [--quality Q|audio] [--ini FILE] ID\n"
        << "       pelorin-cli resolve --url ADDRESS [--quality Q|audio] [--ini FILE]\n"
        << "       pelorin-cli subscribe --source SOURCE [--title TEXT] CHANNELID\n"
           "       pelorin-cli unsubscribe --source SOURCE CHANNELID\n"
           "       pelorin-cli subscriptions | import FILE | export FILE | feed [--json]\n"
           "       pelorin-cli --help | --version\n"
           "\n"
           "parse   runs the source's parser on saved result pages, in order, as the\n"
           "        pages of one search, and prints the result rows.\n"
           "search  runs a search on the source's web host and prints the result rows,\n"
           "        tab-separated or, with --json, one JSON object a line. --sort, --date\n"
           "        and --duration order and filter a live source's search.\n"
           "resolve asks the download tool for a video's streams and prints them:\n"
           "        title, duration, video, audio, subtitle and header lines.\n"
           "subscribe, unsubscribe, subscriptions, import, export, feed\n"
           "        follow channels, list them, read or write them as a file (OPML or\n"
           "        YouTube's CSV), print their latest videos; each takes --db FILE (the\n"
           "        library, default: the program's) and --ini FILE.\n"
           "--ini   the settings file for the status texts (default: the program's,\n"
           "        pelorin.Ini beside pelorin-cli or, installed, the user's).\n";
}

std::string Escaped(std::string_view cp1254) { return EscapedUtf8(codec::Utf8FromCp1254(cp1254)); }

std::string EscapedUtf8(std::string_view utf8) {
    // Text from pages may carry terminal control sequences: every control
    // byte is written out, never sent raw. In UTF-8 the bytes below 0x20 and
    // 0x7F only stand for themselves, so the text is scanned byte by byte.
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
            // The backslash itself is doubled to keep the escapes unambiguous: a TAB comes out as
            // \t, while a backslash followed by the letter t comes out as \\t.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                AppendShown(out, c);
        }
    }
    return out;
}

void PrintRows(std::ostream& out, const ResultTable& table) {
    for (int i = 0; i < table.RowCount(); ++i) {
        const ResultRow& row = table.Row(i);
        out << Escaped(row.VIDEO) << '\t' << Escaped(row.BASLIK) << '\t' << Escaped(row.SURE)
            << '\t' << Escaped(row.TANIM) << '\t' << Escaped(row.TAGS) << '\t' << row.HIT << '\t'
            << Escaped(row.RESIM) << '\t' << Escaped(row.SOURCE) << '\n';
    }
    // Flushed here because the status and errors follow on another stream; where both streams
    // reach one terminal, the rows then come first.
    out.flush();
}

void PrintJsonRows(std::ostream& out, const ResultTable& table) {
    const auto text = [](const std::string& cp1254) { return codec::Utf8FromCp1254(cp1254); };
    for (int i = 0; i < table.RowCount(); ++i) {
        const ResultRow& row = table.Row(i);
        // ordered_json keeps the keys in the order they are added below; the plain json type would
        // sort them by name and change the printed order.
        nlohmann::ordered_json line;
        line["video"] = text(row.VIDEO);
        line["title"] = text(row.BASLIK);
        line["duration"] = text(row.SURE);
        line["description"] = text(row.TANIM);
        line["tags"] = text(row.TAGS);
        line["views"] = row.HIT;
        line["picture"] = text(row.RESIM);
        line["source"] = text(row.SOURCE);
        line["watch"] = text(row.IZLE);
        line["channel"] = text(row.KANAL);
        line["channelId"] = text(row.KANALID);
        line["published"] = text(row.YAYIN);
        // The bytes below 0x20 come out as \u escapes; DEL too, so that no
        // control byte reaches a terminal. It stands only inside strings.
        const std::string dumped =
            line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        // The dump was made without indentation, so the object stays on one line. Bytes that are
        // not valid UTF-8 were replaced by U+FFFD; with the default handler dump would throw and
        // the remaining rows would be lost.
        for (const char c : dumped) {
            if (c == '\x7F') {
                out << "\\u007f";
            } else {
                out << c;
            }
        }
        out << '\n';
    }
    out.flush();
}

// RunPages passes k counted from 1. std::endl flushes, so each page's line shows as soon as the
// page is done.
void PrintPage(std::ostream& err, int k, bool more) {
    err << "page " << k << ": " << (more ? "true" : "false") << std::endl;
}

void PrintStatus(std::ostream& err, std::string_view status) {
    if (status.empty()) return;  // nothing to say, not an empty line
    err << "status: " << Escaped(status) << std::endl;
}

// The message must be code page 1254, since Escaped converts it. Text that is UTF-8 already, such
// as a channel id from the command line, has to be converted back first, or its non-ASCII letters
// come out wrong.
void PrintError(std::ostream& err, std::string_view message) {
    err << "error: " << Escaped(message) << std::endl;
}

// The rows go out even when the run failed, so what was stored before the error still reaches the
// user. A failure leaves the status text unprinted.
int PrintOutcome(std::ostream& out, std::ostream& err, const ResultTable& table,
                 const std::optional<std::string>& failure, std::string_view status,
                 RowFormat format) {
    if (format == RowFormat::Json) {
        PrintJsonRows(out, table);
    } else {
        PrintRows(out, table);
    }
    if (failure) {
        PrintError(err, *failure);
        return kExitError;
    }
    PrintStatus(err, status);
    return 0;
}

// Without failures the call passes std::nullopt, which only the single-failure overload accepts,
// so this function does not call itself. With two failures the output is the rows, then two error
// lines, and the exit status is 1; the status text is left out.
int PrintOutcome(std::ostream& out, std::ostream& err, const ResultTable& table,
                 const std::vector<std::string>& failures, std::string_view status,
                 RowFormat format) {
    if (failures.empty()) return PrintOutcome(out, err, table, std::nullopt, status, format);
    if (format == RowFormat::Json) {
        PrintJsonRows(out, table);
    } else {
        PrintRows(out, table);
    }
    for (const std::string& failure : failures) PrintError(err, failure);
    return kExitError;
}

}  // namespace pelorin::cli

#include "app/cli/CliOutput.h"

#include "app/cli/CliOptions.h"
#include "app/cli/ResolveCommand.h"
#include "settings/Codec.h"
#include "settings/Text.h"

namespace pelorin::cli {

void PrintUsage(std::ostream& out) {
    out << "usage: pelorin-cli parse --source " << SourceChoices(false) << " [--ini FILE] FILE...\n"
        << "       pelorin-cli search --source " << SourceChoices(true) << " [--ini FILE] TEXT\n"
        << "       pelorin-cli resolve --source " << ResolveSourceChoices()
        << " [--quality Q|audio] [--ini FILE] ID\n"
        << "       pelorin-cli resolve --url ADDRESS [--quality Q|audio] [--ini FILE]\n"
        << "       pelorin-cli --help | --version\n"
           "\n"
           "parse   runs the source's parser on saved result pages, in order, as the\n"
           "        pages of one search, and prints the result rows.\n"
           "search  runs a search on the source's web host and prints the result rows.\n"
           "resolve asks the download tool for a video's streams and prints them:\n"
           "        title, duration, video, audio, subtitle and header lines.\n"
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
    out.flush();
}

void PrintPage(std::ostream& err, int k, bool more) {
    err << "page " << k << ": " << (more ? "true" : "false") << std::endl;
}

void PrintStatus(std::ostream& err, std::string_view status) {
    if (status.empty()) return;  // nothing to say, not an empty line
    err << "status: " << Escaped(status) << std::endl;
}

void PrintError(std::ostream& err, std::string_view message) {
    err << "error: " << Escaped(message) << std::endl;
}

int PrintOutcome(std::ostream& out, std::ostream& err, const ResultTable& table,
                 const std::optional<std::string>& failure, std::string_view status) {
    PrintRows(out, table);
    if (failure) {
        PrintError(err, *failure);
        return kExitError;
    }
    PrintStatus(err, status);
    return 0;
}

int PrintOutcome(std::ostream& out, std::ostream& err, const ResultTable& table,
                 const std::vector<std::string>& failures, std::string_view status) {
    if (failures.empty()) return PrintOutcome(out, err, table, std::nullopt, status);
    PrintRows(out, table);
    for (const std::string& failure : failures) PrintError(err, failure);
    return kExitError;
}

}  // namespace pelorin::cli

#pragma once
// What pelorin-cli prints. The output is a contract for users and other
// tools: rows on stdout, progress, status and errors on stderr, all UTF-8.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "search/ResultTable.h"

namespace pelorin::cli {

constexpr int kExitError = 1;  // the run ended with an error; rows stored before it were printed
constexpr int kExitUsage = 2;  // bad arguments or an input file that cannot be read

void PrintUsage(std::ostream& out);

// Code page 1254 text as UTF-8, with backslash, TAB, LF and CR written as
// \\, \t, \n and \r, so that a field never breaks a line or a column, and
// every other byte below 0x20 and 0x7F as \xHH (upper-case hex), so that no
// control sequence from a page reaches the terminal.
std::string Escaped(std::string_view cp1254);
// The same for text that is UTF-8 already (a tool's JSON answer).
std::string EscapedUtf8(std::string_view utf8);

// One line per row in table order: VIDEO, BASLIK, SURE, TANIM, TAGS, HIT,
// RESIM, SOURCE, separated by TAB.
void PrintRows(std::ostream& out, const ResultTable& table);

// One JSON object per row in table order, a line each (UTF-8, control
// characters escaped), with the keys video, title, duration, description,
// tags, views (a number), picture, source, watch, channel, channelId and
// published, in that order.
void PrintJsonRows(std::ostream& out, const ResultTable& table);

enum class RowFormat { Tabs, Json };

void PrintPage(std::ostream& err, int k, bool more);           // "page K: true|false"
void PrintStatus(std::ostream& err, std::string_view status);  // "status: ..."
void PrintError(std::ostream& err, std::string_view message);  // "error: ..."

// The end of a run: its rows, then the error that ended it (exit status
// kExitError) or its status text (exit status 0).
int PrintOutcome(std::ostream& out, std::ostream& err, const ResultTable& table,
                 const std::optional<std::string>& failure, std::string_view status,
                 RowFormat format = RowFormat::Tabs);
// The same with the errors of several sources that searched together: one
// error line each; none is a run that ended well.
int PrintOutcome(std::ostream& out, std::ostream& err, const ResultTable& table,
                 const std::vector<std::string>& failures, std::string_view status,
                 RowFormat format = RowFormat::Tabs);

}  // namespace pelorin::cli

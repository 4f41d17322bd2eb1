/*
 * Renders a fixed set of search result pages through the page builders and saves each under its
 * own file name. DumpPages builds all the pages first, then hands them one by one to Write and
 * combines the results into a single answer.
 */
#include "demo/DumpPages.h"

#include <filesystem>
#include <fstream>

#include "demo/SearchPages.h"

namespace pelorin::demo {
namespace {

// A fixed host goes into the pages' absolute addresses, so they don't depend on where the program
// runs.
constexpr std::string_view kHost = "127.0.0.1:8461";

bool Write(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps the pages' line ends as they are on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

bool DumpPages(const Catalog& catalog, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With ec this doesn't throw; a folder that could not be made shows up as failed writes below.
    fs::create_directories(folder, ec);
    const fs::path dir(folder);
    // Full pages, the short last page, a page past the end, Turkish letters,
    // and a query without matches.
    const std::pair<std::string, std::string> pages[] = {
        {"youtube-1.html", YoutubeResultsPage(catalog, "kedi", 1, kHost)},
        {"youtube-2.html", YoutubeResultsPage(catalog, "kedi", 2, kHost)},
        {"youtube-4.html", YoutubeResultsPage(catalog, "kedi", 4, kHost)},
        {"youtube-5.html", YoutubeResultsPage(catalog, "kedi", 5, kHost)},
        {"youtube-turkish.html", YoutubeResultsPage(catalog, "İSTANBUL", 1, kHost)},
        {"google-1.html", GoogleResultsPage(catalog, "kedi", 0, kHost)},
        {"google-2.html", GoogleResultsPage(catalog, "kedi", 10, kHost)},
        {"google-end.html", GoogleResultsPage(catalog, "kedi", 60, kHost)},
        {"google-turkish.html", GoogleResultsPage(catalog, "köpek", 0, kHost)},
        {"milliyet-1.html", MilliyetResultsPage(catalog, "kedi", 1, kHost)},
        {"milliyet-7.html", MilliyetResultsPage(catalog, "kedi", 7, kHost)},
        {"milliyet-turkish.html", MilliyetResultsPage(catalog, "çorba", 1, kHost)},
        {"milliyet-none.html", MilliyetResultsPage(catalog, "zzzz", 1, kHost)},
    };
    bool ok = true;
    // Write stands before ok so that the remaining pages are still written after one has failed.
    for (const auto& [name, bytes] : pages) ok = Write(dir / name, bytes) && ok;
    return ok;
}

}  // namespace pelorin::demo

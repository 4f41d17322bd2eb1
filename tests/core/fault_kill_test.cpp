// A program killed (SIGKILL) in the middle of a settings write or a
// favourites add never leaves a damaged file: a worker process writes both in
// a loop and is killed at random moments, and after every kill both files are
// checked whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "library/FavoritesFile.h"
#include "library/FavoritesStore.h"
#include "settings/IniFile.h"
#include "tests/core/FaultProcess.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

const fs::path kSchema = fs::path(PELORIN_SOURCE_DIR) / "library/schema/favorites.sql";

// A settings file large enough that a write takes a while.
std::string BigSettingsFile() {
    std::string text = "[LANG]\r\nLANGUAGE=TR\r\n\r\n[FILL]\r\n";
    for (int i = 0; i < 4000; ++i)
        text += "Key" + std::to_string(i) + "=" + std::string(50, 'v') + "\r\n";
    return text;
}

// The counter the file holds: -1 before the first write, -2 when the file is
// anything but the original followed by one [KILL] section with a number.
int CounterIn(const std::string& text, const std::string& original) {
    if (text == original) return -1;
    const std::string head = original + "[KILL]\r\nCounter=";
    if (text.compare(0, head.size(), head) != 0 || !text.ends_with("\r\n")) return -2;
    const std::string number = text.substr(head.size(), text.size() - head.size() - 2);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -2;
    return std::stoi(number);
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
        result = sqlite3_step(s) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

TEST(FaultKill, KillDuringWritesNeverDamagesTheFiles) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    const std::string original = BigSettingsFile();
    test::WriteFileBytes(ini.Path(), original);
    const fs::path db = folder / "Tarvesk.sys";
    const auto made = CreateFavoritesFile(kSchema, db);
    ASSERT_TRUE(made == FavoritesFileResult::Created) << made.Error();

    std::mt19937 random(1254);
    int next = 0;  // the counter value the next worker writes first
    int kills = 0;
    int rows = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::KillableWorker worker([&](const test::KillableWorker::Step& step) {
            FavoritesStore store;
            store.Open(db);
            for (int i = next;; ++i) {
                ini.WriteIni("KILL", "Counter", std::to_string(i));
                step();
                ResultRow row;
                row.BASLIK = std::to_string(store.RowCount());
                row.SOURCE = "Youtube";
                row.IMG = std::string(2000, 'j');
                store.Add(row);
                step();
            }
        });
        ASSERT_TRUE(worker.Started());
        // A few writes done, then a kill at some moment of the next ones.
        const int steps = 1 + static_cast<int>(random() % 4);
        ASSERT_TRUE(worker.WaitForSteps(steps));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kills += worker.Kill();

        const int counter = CounterIn(test::ReadFileBytes(ini.Path()), original);
        ASSERT_NE(counter, -2) << "damaged settings file";
        // Every write and add that had returned is in the files.
        ASSERT_GE(counter, next + (steps + 1) / 2 - 1) << "a written value was lost";
        next = counter + 1;

        ASSERT_EQ(IntegrityCheck(db), "ok");
        FavoritesStore store;
        ASSERT_NO_THROW(store.Open(db));
        ASSERT_GE(store.RowCount(), rows + steps / 2) << "an added favourite was lost";
        rows = store.RowCount();
        for (int i = 0; i < rows; ++i) ASSERT_EQ(store.Row(i).caption, std::to_string(i));
    }
    EXPECT_EQ(kills, 30) << "a worker ended by itself";
    // What a kill can leave: temporary settings files that were never renamed
    // into place (each one a write cut short), and the database's journal.
    int cutShort = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        cutShort += name.starts_with(".pelorin.Ini.");
        EXPECT_TRUE(name == "pelorin.Ini" || name == "Tarvesk.sys" ||
                    name == "Tarvesk.sys-journal" || name.starts_with(".pelorin.Ini."))
            << name;
    }
    std::cout << "[ counts   ] " << next << " settings writes (" << cutShort << " cut short), "
              << rows << " favourites\n";
}

}  // namespace
}  // namespace pelorin

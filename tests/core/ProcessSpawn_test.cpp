// What a program this one starts gets of it: descriptors 0-2 alone, the
// environment it is given, and a parent that waits for it once it ends.
#include "library/desktop/ProcessSpawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/core/ProcessInfo.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using test::Eventually;

TEST(ProcessSpawn, ALaunchedProgramGetsOnlyWhatItIsGivenAndIsReaped) {
    test::TempFolder folder;
    // Descriptors without close-on-exec, as the browser engine holds some.
    const int file = ::open((folder / "open-file").c_str(), O_CREAT | O_RDWR, 0600);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ASSERT_GE(file, 0);
    const Environment environment = {"PELORIN_GIVEN=1", "PATH=/usr/bin:/bin"};
    const std::string sleep = FindProgram("sleep", "/usr/bin:/bin");
    ASSERT_NE(sleep, "");

    SpawnLauncher launcher(environment);
    launcher.Launch(sleep, "61.5");  // the address is its one argument
    pid_t pid = -1;
    ASSERT_TRUE(Eventually([&] { return (pid = test::ChildRunning({sleep, "61.5"})) > 0; }));
    std::vector<int> descriptors;
    for (const auto& [fd, target] : test::OpenDescriptors(pid)) descriptors.push_back(fd);
    EXPECT_EQ(descriptors, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(test::EnvironmentOf(pid), environment);

    ::kill(pid, SIGKILL);
    EXPECT_TRUE(Eventually([&] { return !test::ProcessExists(pid); })) << "left a zombie";
    ::close(file);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace pelorin

#include "platform/CoreDumps.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string procFile(const char *name)
{
    std::ifstream file(std::string("/proc/self/") + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The soft and hard limit of one line of /proc/self/limits ("Max core file size  0  0  bytes").
std::string limitValues(const std::string &limits, const std::string &name)
{
    std::istringstream lines(limits);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name, 0) == 0) {
            std::istringstream fields(line.substr(name.size()));
            std::string soft;
            std::string hard;
            fields >> soft >> hard;
            return soft + " " + hard;
        }
    }
    return "(missing)";
}

// In a child process (the test program itself stays dumpable): the start-up step, then what the
// kernel says of the process. Exits 0 when no core file can be written.
[[noreturn]] void checkAfterStartUpStep()
{
    const bool done = KeepSecretsOutOfCoreDumps();
    // The kernel's word on dumpability (its status file has no line for it).
    const std::string dumpable = std::to_string(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
    const std::string core = limitValues(procFile("limits"), "Max core file size");
    std::fprintf(stderr, "done=%d Dumpable=%s core=%s\n", int(done), dumpable.c_str(), core.c_str());
    std::exit(done && dumpable == "0" && core == "0 0" ? 0 : 1);
}

} // namespace

TEST(CoreDumps, TheProcessWritesNoCoreFile)
{
    // Before the step the test program is an ordinary, dumpable process.
    ASSERT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkAfterStartUpStep(), testing::ExitedWithCode(0), "done=1 Dumpable=0 core=0 0");
}

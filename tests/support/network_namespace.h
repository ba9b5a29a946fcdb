#pragma once
// A network of the test's own in which this machine also has a public address: the test runs
// again, alone, inside a fresh network namespace whose loopback device carries kPublicAddress
// as well as 127.0.0.1, so a server there stands for a host on the internet.
//
//   TEST(Suite, Name) {
//       if (!in_public_network()) return run_in_public_network();  // this test, in there
//       LoopbackHttp internet(kPublicAddress);
//       ...
//   }

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A documentation address: public to every check, routed nowhere outside the namespace.
inline constexpr const char* kPublicAddress = "203.0.113.7";

namespace network_namespace_detail {
inline constexpr const char* kMarker = "SHIFTBOT_TEST_PUBLIC_NETWORK";
inline int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace network_namespace_detail

// True inside the namespace, with its addresses set up.
inline bool in_public_network() {
    if (!std::getenv(network_namespace_detail::kMarker)) return false;
    const int up = network_namespace_detail::shell(std::string("ip link set lo up && ip addr add ") + kPublicAddress +
                                                   "/32 dev lo");
    if (up != 0) ADD_FAILURE() << "cannot give the namespace's loopback device " << kPublicAddress;
    return up == 0;
}

// Runs the current test in the namespace and fails with its output if it fails there.
// Where namespaces can't be made (no privilege), the test is skipped and says why.
inline void run_in_public_network() {
    using network_namespace_detail::shell;
    // Root makes the namespace itself; anyone else needs a user namespace around it.
    const std::string unshare = getuid() == 0 ? "unshare -n" : "unshare -rn";
    if (shell(unshare + " true 2>/dev/null") != 0 || shell("command -v ip >/dev/null") != 0)
        GTEST_SKIP() << "no network namespace can be made here (" << unshare << ", ip)";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string output = ::testing::TempDir() + "/public-network-" + std::to_string(getpid()) + ".txt";
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const int code = shell(std::string(network_namespace_detail::kMarker) + "=1 " + unshare + " '" + self +
                           "' --gtest_filter='" + test->test_suite_name() + "." + test->name() + "' >'" + output +
                           "' 2>&1");
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(output.c_str());
    EXPECT_EQ(code, 0) << "in its own network namespace the test failed:\n" << text.str();
}

// Tests that need a second process start this test program again, running
// one test of its own that plays the child's part (POSIX only).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ovtest {

// Starts this program running only `test` (a Google Test name), with this
// process's environment less the variables that begin with `dropPrefix`,
// plus `vars` ("NAME=value"); its output goes to `output`, appended or
// from an empty file. false when it could not be started.
inline bool SpawnSelf(const std::string& test, const std::string& dropPrefix, const std::vector<std::string>& vars,
                      const std::string& output, bool append, pid_t& pid)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, dropPrefix.c_str(), dropPrefix.size()) != 0) {
            env.emplace_back(*e);
        }
    }
    env.insert(env.end(), vars.begin(), vars.end());
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC),
                                       0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const bool spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// The exit status of a child (128 + the signal when one ended it), or -1
// when it did not end within the limit; it is then killed.
inline int ReapChild(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace ovtest

// Running another program from a test and waiting for it (POSIX): its arguments, this
// process's environment with some variables set in place of the inherited ones, its standard
// input from /dev/null, its output into a file (or discarded), its errors into a file of their
// own or beside the output, in a folder of its own.
//
// Example: RunProgram({.program = "/bin/sh", .arguments = {"-c", "echo $A; exit 3"},
//                      .environment = {"A=1"}, .folder = "/tmp", .output = "/tmp/out"})
//   -> 3, and /tmp/out holds "1\n"
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

struct ProgramRun {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // "NAME=value": set, replacing any inherited variable of that name.
    std::vector<std::string> environment;
    std::filesystem::path folder;
    std::filesystem::path output;  // empty: discarded
    std::filesystem::path errors;  // empty: into the output
};

// The program's exit code, or -1 if it could not start or did not exit by itself.
inline int RunProgram(const ProgramRun& run) {
    std::vector<std::string> variables = run.environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view inherited(*variable);
        const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : run.environment) replaced |= own.starts_with(name);
        if (!replaced) variables.emplace_back(inherited);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    std::vector<std::string> words = {run.program.string()};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string output = run.output.empty() ? "/dev/null" : run.output.string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string errors = run.errors.string();
    if (errors.empty()) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const std::string folder = run.folder.string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid;
    int exitCode = -1;
    if (posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environment.data()) ==
        0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return exitCode;
}

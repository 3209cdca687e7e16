/*
 * Spawns one child process, blocks until it ends and folds its wait status into a single number.
 */
#include "ZProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

bool ZPlatformRunAndWait(const std::string& program, const std::string& folder, int* exitCode)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (!folder.empty() && posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // argv needs writable characters, so the path is copied; the copy must last until posix_spawn
    // returns.
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    pid_t waited;
    // A signal arriving here can interrupt the wait; without the retry the child would be left
    // unreaped.
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child)
        return false;
    // glibc reports a failed exec of the child (a missing or unrunnable file) as exit status 127.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A caller that needs no status may pass null.
    if (exitCode)
        *exitCode = code;
    return true;
}

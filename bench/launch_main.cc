// kwazzle_launch PEAKFILE PROGRAM ARGS...: runs PROGRAM with this process's standard input,
// output and error, waits for it, writes its peak resident memory in KiB to PEAKFILE and exits
// with its exit code (128 + the signal when a signal ended it).
//
// The kernel counts a process's peak memory from its fork, so a program forked straight from
// the benchmark driver would be charged the driver's memory; forked from this small process
// it is charged only its own. Only system calls are used here, so this stays small.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const pid_t child = ::fork();
  if (child < 0) return 126;
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // the program goes when the driver kills this one
    ::execv(argv[2], argv + 2);
    ::_exit(127);
  }
  // The program alone holds the pipes now, so their ends are seen when it ends.
  ::close(0);
  ::close(1);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const int peak = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%ld\n", usage.ru_maxrss);
  if (peak < 0 || ::write(peak, text, static_cast<std::size_t>(length)) != length) return 125;
  ::close(peak);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

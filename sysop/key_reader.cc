#include "sysop/key_reader.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace kwazzle {

KeyReader StreamKeyReader(std::istream& in) {
  return [&in] { return in.get() != std::istream::traits_type::eof(); };
}

namespace {

// The terminal being waited on, for the signal handlers; only one wait runs at a time.
volatile sig_atomic_t raw_fd = -1;
struct termios saved_mode;
struct termios raw_mode;

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction former_ending[4];
struct sigaction former_stop;

void OnEndingSignal(int signal_number) {
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_mode);
  // End as the signal would have ended the program without us.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void OnStopSignal(int) {
  int saved_errno = errno;
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_mode);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until continued
  struct sigaction again {};
  again.sa_handler = OnStopSignal;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &raw_mode);
  errno = saved_errno;
}

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndingSignal;
  for (int i = 0; i < 4; ++i) sigaction(kEndingSignals[i], &action, &former_ending[i]);
  action.sa_handler = OnStopSignal;
  sigaction(SIGTSTP, &action, &former_stop);
}

void RemoveHandlers() {
  for (int i = 0; i < 4; ++i) sigaction(kEndingSignals[i], &former_ending[i], nullptr);
  sigaction(SIGTSTP, &former_stop, nullptr);
}

bool ReadTerminalKey(int fd) {
  if (tcgetattr(fd, &saved_mode) != 0) {
    // Not a terminal after all: take one byte as it comes.
    unsigned char byte;
    ssize_t n;
    do n = read(fd, &byte, 1); while (n < 0 && errno == EINTR);
    return n == 1;
  }
  raw_mode = saved_mode;
  raw_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw_mode.c_cc[VMIN] = 1;
  raw_mode.c_cc[VTIME] = 0;
  InstallHandlers();
  raw_fd = fd;
  tcsetattr(fd, TCSANOW, &raw_mode);
  // A key such as an arrow sends several bytes at once; one read takes them all, so none is
  // left over to become part of the next typed answer.
  unsigned char key[16];
  ssize_t n;
  do n = read(fd, key, sizeof key); while (n < 0 && errno == EINTR);
  tcsetattr(fd, TCSANOW, &saved_mode);
  raw_fd = -1;
  RemoveHandlers();
  return n > 0;
}

}  // namespace

KeyReader TerminalKeyReader(int fd) {
  return [fd] { return ReadTerminalKey(fd); };
}

}  // namespace kwazzle

#include "door/kit/stdio_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kwazzle {
namespace {

// Shared with the signal handlers, so plain globals of async-signal-safe types.
volatile sig_atomic_t g_hangup_signal = 0;
int g_wake_read = -1;
int g_wake_write = -1;
int g_tty_fd = -1;
volatile sig_atomic_t g_tty_raw = 0;
termios g_tty_saved{};
bool g_atexit_set = false;

constexpr int kHangupSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_hangup[4];
struct sigaction g_old_fatal[5];
struct sigaction g_old_pipe;

void RestoreTerminalNow() {
  if (g_tty_raw) {
    ::tcsetattr(g_tty_fd, TCSANOW, &g_tty_saved);
    g_tty_raw = 0;
  }
}

void DieOf(int sig) {
  RestoreTerminalNow();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnHangupSignal(int sig) {
  if (g_hangup_signal != 0) {
    // Asked twice: the door did not end by itself, so end it now.
    DieOf(sig);
    return;
  }
  int saved_errno = errno;
  g_hangup_signal = sig;
  if (g_wake_write >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_wake_write, "", 1);
  }
  errno = saved_errno;
}

void OnFatalSignal(int sig) { DieOf(sig); }

void Install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked write or lock wait returns on a hang-up
  ::sigaction(sig, &action, old);
}

void DrainWakePipe() {
  char sink[64];
  while (::read(g_wake_read, sink, sizeof sink) > 0) {
  }
}

int PollTimeout(KitClock::time_point deadline) {
  if (deadline == KitClock::time_point::max()) return -1;
  auto left = deadline - KitClock::now();
  if (left <= KitClock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 3600000 ? 3600000 : static_cast<int>(ms);
}

}  // namespace

StdioLine::StdioLine(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

StdioLine::~StdioLine() { Stop(); }

void StdioLine::Start() {
  if (started_) return;
  started_ = true;
  g_hangup_signal = 0;
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    g_wake_read = wake[0];
    g_wake_write = wake[1];
  }
  if (::isatty(in_fd_) && ::tcgetattr(in_fd_, &g_tty_saved) == 0) {
    g_tty_fd = in_fd_;
    termios raw = g_tty_saved;
    ::cfmakeraw(&raw);
    g_tty_raw = 1;
    if (::tcsetattr(in_fd_, TCSANOW, &raw) != 0) g_tty_raw = 0;
  }
  for (int i = 0; i < 4; ++i) Install(kHangupSignals[i], OnHangupSignal, &g_old_hangup[i]);
  for (int i = 0; i < 5; ++i) Install(kFatalSignals[i], OnFatalSignal, &g_old_fatal[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &g_old_pipe);
  if (!g_atexit_set) {
    g_atexit_set = true;
    std::atexit(RestoreTerminalNow);
  }
}

void StdioLine::Stop() {
  if (!started_) return;
  started_ = false;
  RestoreTerminalNow();
  g_tty_fd = -1;
  for (int i = 0; i < 4; ++i) ::sigaction(kHangupSignals[i], &g_old_hangup[i], nullptr);
  for (int i = 0; i < 5; ++i) ::sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
  ::sigaction(SIGPIPE, &g_old_pipe, nullptr);
  if (g_wake_read >= 0) ::close(g_wake_read);
  if (g_wake_write >= 0) ::close(g_wake_write);
  g_wake_read = g_wake_write = -1;
}

bool StdioLine::HungUp() {
  if (g_hangup_signal != 0) gone_ = true;
  if (gone_) return true;
  if (next_ < pending_.size()) return false;
  pollfd in{in_fd_, POLLIN, 0};
  if (::poll(&in, 1, 0) == 1) {
    // A hang-up with keys still to read is reported once they are read.
    if ((in.revents & POLLNVAL) || ((in.revents & (POLLHUP | POLLERR)) && !(in.revents & POLLIN))) {
      gone_ = true;
    }
  }
  return gone_;
}

LineRead StdioLine::ReadByte(KitClock::time_point deadline) {
  for (;;) {
    if (g_hangup_signal != 0) gone_ = true;
    if (gone_) return {LineEvent::kHangup, 0};
    if (next_ < pending_.size())
      return {LineEvent::kByte, static_cast<std::uint8_t>(pending_[next_++])};
    int timeout = PollTimeout(deadline);
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {g_wake_read, POLLIN, 0}};
    int ready = ::poll(fds, g_wake_read >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      gone_ = true;
      continue;
    }
    if (ready == 0) {
      if (timeout >= 0 && KitClock::now() >= deadline) return {LineEvent::kTimeout, 0};
      continue;
    }
    if (fds[1].revents != 0) DrainWakePipe();
    if (fds[0].revents & POLLNVAL) {
      gone_ = true;
      continue;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[512];
      ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.assign(buffer, static_cast<std::size_t>(n));
        next_ = 0;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        gone_ = true;  // end of input or a read error: the carrier is lost
      }
    }
  }
}

bool StdioLine::WaitWritable() {
  pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {g_wake_read, POLLIN, 0}};
  for (;;) {
    if (g_hangup_signal != 0) return false;
    int ready = ::poll(fds, g_wake_read >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (fds[1].revents != 0) {
      DrainWakePipe();
      continue;
    }
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    if (fds[0].revents & POLLOUT) return true;
  }
}

void StdioLine::Send(std::string_view bytes) {
  std::size_t done = 0;
  for (;;) {
    // Checked before every write: a signal that cuts a write short leaves a partial count,
    // not EINTR, and the next blocking write would wait for a reader that is gone.
    if (g_hangup_signal != 0) output_gone_ = true;
    if (output_gone_ || done >= bytes.size()) break;
    ssize_t n = ::write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (g_hangup_signal != 0) output_gone_ = true;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitWritable()) output_gone_ = true;
    } else {
      output_gone_ = true;  // a broken pipe or a dead terminal: the caller is gone
    }
  }
  if (output_gone_) gone_ = true;
}

void StdioLine::Drain() {
  if (output_gone_ || g_hangup_signal != 0) return;
  if (::isatty(out_fd_)) {
    while (::tcdrain(out_fd_) != 0 && errno == EINTR && g_hangup_signal == 0) {
    }
  }
}

}  // namespace kwazzle

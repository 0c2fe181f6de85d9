#include "testing/live_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kwazzle::testing {

LiveProcess::LiveProcess(const ProcessRun& run) {
  pid_ = StartProcess(run, in_fd_, out_fd_, err_fd_);
}

LiveProcess::~LiveProcess() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_fd_, out_fd_, err_fd_}) {
    if (fd >= 0) close(fd);
  }
}

bool LiveProcess::ReadSome(std::chrono::milliseconds wait) {
  pollfd fds[2];
  nfds_t n = 0;
  if (out_fd_ >= 0) fds[n++] = {out_fd_, POLLIN, 0};
  if (err_fd_ >= 0) fds[n++] = {err_fd_, POLLIN, 0};
  if (n == 0) return false;
  if (poll(fds, n, static_cast<int>(wait.count())) <= 0) return true;
  char buffer[65536];
  for (nfds_t i = 0; i < n; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const bool is_out = fds[i].fd == out_fd_;
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      (is_out ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(got));
    } else {
      close(fds[i].fd);
      (is_out ? out_fd_ : err_fd_) = -1;
    }
  }
  return true;
}

bool LiveProcess::WaitFor(std::string_view text, std::chrono::seconds limit) {
  return WaitForSince(text, seen_, limit);
}

bool LiveProcess::WaitForSince(std::string_view text, std::size_t from,
                               std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (result_.out.find(text, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(left)) return false;
  }
  return true;
}

void LiveProcess::Type(std::string_view keys) {
  seen_ = result_.out.size();
  std::size_t sent = 0;
  while (in_fd_ >= 0 && sent < keys.size()) {
    const ssize_t put = write(in_fd_, keys.data() + sent, keys.size() - sent);
    if (put <= 0) return;
    sent += static_cast<std::size_t>(put);
  }
}

void LiveProcess::HangUp() {
  if (in_fd_ >= 0) close(in_fd_);
  in_fd_ = -1;
}

ProcessResult LiveProcess::Finish(std::chrono::seconds limit, bool end_input) {
  if (end_input) HangUp();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid_, SIGKILL);
      result_.timed_out = true;
      break;
    }
    ReadSome(left);
  }
  HangUp();
  int status = 0;
  waitpid(pid_, &status, 0);
  ended_ = true;
  result_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result_;
}

}  // namespace kwazzle::testing

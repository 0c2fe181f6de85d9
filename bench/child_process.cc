#include "bench/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kwazzle::bench {

Child::Child(const std::string& launch, const std::vector<std::string>& argv,
             const std::string& folder)
    : peak_path_(folder + "/peak.txt") {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string error_path = folder + "/stderr.txt";
  std::vector<char*> args = {const_cast<char*>(launch.c_str()),
                             const_cast<char*>(peak_path_.c_str())};
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int error_fd = ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(folder.c_str()) != 0 || ::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 ||
        error_fd < 0 || ::dup2(error_fd, 2) < 0) {
      ::_exit(126);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  in_fd_ = in[1];
  out_fd_ = out[0];
  ::signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
  if (!finished_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (in_fd_ >= 0) ::close(in_fd_);
  if (out_fd_ >= 0) ::close(out_fd_);
}

bool Child::ReadSome(int wait_ms) {
  if (out_ended_) return false;
  pollfd ready{out_fd_, POLLIN, 0};
  if (::poll(&ready, 1, wait_ms) <= 0) return true;
  char buffer[65536];
  const ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    out_ended_ = true;
  }
  return !out_ended_;
}

void Child::Type(std::string_view keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    pollfd fds[2] = {{in_fd_, POLLOUT, 0}, {out_fd_, out_ended_ ? short{0} : short{POLLIN}, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (fds[1].revents != 0) ReadSome(0);
    if (fds[0].revents & (POLLERR | POLLHUP)) throw std::runtime_error("program stopped reading");
    if (fds[0].revents & POLLOUT) {
      const ssize_t n = ::write(in_fd_, keys.data() + done, keys.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      if (n < 0 && errno != EINTR && errno != EAGAIN) throw std::runtime_error("write failed");
    }
  }
}

void Child::WaitFor(std::string_view text, std::chrono::seconds limit) {
  const BenchClock::time_point give_up = BenchClock::now() + limit;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = output_.find(text, from);
    if (at != std::string::npos) {
      output_.erase(0, at + text.size());
      return;
    }
    // No match starts before `from`; what lies before it is of no more use.
    from = output_.size() >= text.size() ? output_.size() - text.size() + 1 : 0;
    if (from > (1u << 20)) {
      output_.erase(0, from);
      from = 0;
    }
    if (BenchClock::now() > give_up) {
      throw std::runtime_error("no \"" + std::string(text) + "\" in time");
    }
    if (!ReadSome(1000)) {
      throw std::runtime_error("the program ended before \"" + std::string(text) + "\"");
    }
  }
}

void Child::CloseInput() {
  if (in_fd_ >= 0) ::close(in_fd_);
  in_fd_ = -1;
}

ChildEnd Child::Finish() {
  if (finished_) return end_;
  CloseInput();
  while (ReadSome(-1)) output_.clear();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  finished_ = true;
  // The launcher passes the program's exit code on; above 125 it or the program failed.
  end_.exit_code = WIFEXITED(status) && WEXITSTATUS(status) <= 125 ? WEXITSTATUS(status) : -1;
  std::ifstream peak(peak_path_);
  peak >> end_.peak_kb;
  return end_;
}

pid_t Child::ProgramPid() const {
  std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                         "/children");
  pid_t program = -1;
  children >> program;
  return program;
}

std::uint64_t Child::CpuNanoseconds() const {
  std::ifstream stat("/proc/" + std::to_string(ProgramPid()) + "/schedstat");
  std::uint64_t on_cpu = 0;
  stat >> on_cpu;
  return on_cpu;
}

std::uint64_t Child::WakeUps() const {
  std::ifstream status("/proc/" + std::to_string(ProgramPid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("voluntary_ctxt_switches:")) {
      return std::stoull(line.substr(line.find(':') + 1));
    }
  }
  return 0;
}

}  // namespace kwazzle::bench

#include "server/caller_connection.h"

#include <libtelnet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kwazzle {
namespace {

// The negotiation is the server's own (libtelnet in proxy mode parses and reports it), since
// the library's own answering reports no refusal of what the server asked for, and the
// server waits for those answers: it does ECHO and SUPPRESS-GO-AHEAD, asks for TERMINAL-TYPE
// and NAWS, and refuses everything else once per option.
constexpr unsigned char kWeDo[] = {TELNET_TELOPT_ECHO, TELNET_TELOPT_SGA};
constexpr unsigned char kWeAsk[] = {TELNET_TELOPT_TTYPE, TELNET_TELOPT_NAWS};

bool In(const unsigned char (&options)[2], unsigned char option) {
  return options[0] == option || options[1] == option;
}

// Keys held unread at most; a flood beyond it is dropped, not stored.
constexpr std::size_t kKeysMax = 4096;
// Output held for a caller who does not read; beyond it he counts as gone.
constexpr std::size_t kOutputMax = 64 * 1024;
constexpr std::size_t kTerminalTypeMax = 40;

int PollTimeout(ServerClock::time_point deadline) {
  auto left = deadline - ServerClock::now();
  if (left <= ServerClock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 60 * 60 * 1000 ? 60 * 60 * 1000 : static_cast<int>(ms);
}

}  // namespace

CallerConnection::CallerConnection(int socket_fd, int stop_fd) : fd_(socket_fd), stop_fd_(stop_fd) {
  telnet_ = telnet_init(nullptr, &CallerConnection::OnEvent, TELNET_FLAG_PROXY, this);
  if (telnet_ == nullptr) gone_ = true;
}

CallerConnection::~CallerConnection() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void CallerConnection::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<CallerConnection*>(self)->Handle(*event);
}

void CallerConnection::Refuse(unsigned char command, unsigned char option) {
  std::bitset<256>& refused = command == TELNET_DONT ? refused_his_ : refused_ours_;
  if (refused[option]) return;  // a client that insists gets no answer loop
  refused[option] = true;
  telnet_negotiate(telnet_, command, option);
}

void CallerConnection::Handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      if (skipping_subnegotiation_) break;
      for (std::size_t i = 0; i < event.data.size && keys_.size() < kKeysMax; ++i) {
        keys_.push_back(static_cast<std::uint8_t>(event.data.buffer[i]));
      }
      break;
    case TELNET_EV_SEND:
      if (out_.size() + event.data.size > kOutputMax) {
        gone_ = true;  // he has not read for a long while: give up on him
      } else {
        out_.append(event.data.buffer, event.data.size);
      }
      break;
    case TELNET_EV_WILL:
      if (!In(kWeAsk, event.neg.telopt)) {
        Refuse(TELNET_DONT, event.neg.telopt);
      } else if (event.neg.telopt == TELNET_TELOPT_TTYPE && !type_asked_) {
        type_asked_ = true;
        telnet_ttype_send(telnet_);
      }
      break;
    case TELNET_EV_WONT:
      if (event.neg.telopt == TELNET_TELOPT_TTYPE) type_settled_ = true;
      if (event.neg.telopt == TELNET_TELOPT_NAWS) size_settled_ = true;
      break;
    case TELNET_EV_DO:
      if (!In(kWeDo, event.neg.telopt)) Refuse(TELNET_WONT, event.neg.telopt);
      break;
    case TELNET_EV_TTYPE:
      if (event.ttype.cmd == TELNET_TTYPE_IS && !type_settled_) {
        terminal_type_.clear();
        // Kept only as far as it can be a terminal's name, and only in printable ASCII, since
        // it goes into the log.
        for (const char* c = event.ttype.name; c != nullptr && *c != '\0'; ++c) {
          if (terminal_type_.size() >= kTerminalTypeMax) break;
          if (*c > ' ' && *c < 127) terminal_type_ += *c;
        }
        type_settled_ = true;
      }
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (event.sub.telopt == TELNET_TELOPT_NAWS && event.sub.size == 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(event.sub.buffer);
        columns_ = b[0] << 8 | b[1];
        rows_ = b[2] << 8 | b[3];
        size_settled_ = true;
      }
      break;
    case TELNET_EV_WARNING:
      // A sub-negotiation beyond the library's buffer is cut off there, and the library then
      // passes the rest of it on as data; that rest is dropped up to its IAC SE.
      if (event.error.msg != nullptr && std::strstr(event.error.msg, "buffer size limit")) {
        skipping_subnegotiation_ = true;
      }
      break;
    case TELNET_EV_IAC:
      if (event.iac.cmd == TELNET_SE) skipping_subnegotiation_ = false;
      break;
    case TELNET_EV_ERROR:
      gone_ = true;  // the library cannot go on with this connection
      break;
    default: break;  // other commands change nothing
  }
}

void CallerConnection::Negotiate(ServerClock::time_point deadline) {
  if (gone_) return;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  SendQueued();
  while (!(type_settled_ && size_settled_) && !gone_ && !stopping_) {
    if (!Pump(deadline)) break;
  }
}

void CallerConnection::Send(std::string_view bytes) {
  if (gone_) return;
  telnet_send(telnet_, bytes.data(), bytes.size());
  SendQueued();
}

void CallerConnection::SendQueued() {
  while (!out_.empty() && !gone_) {
    ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      out_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      gone_ = true;
    }
  }
}

bool CallerConnection::Pump(ServerClock::time_point deadline) {
  pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0},
                   {stop_fd_, POLLIN, 0}};
  // Once the stop is seen it is not watched again, so a last message can still be flushed.
  bool watch_stop = stop_fd_ >= 0 && !stopping_;
  int ready = ::poll(fds, watch_stop ? 2 : 1, PollTimeout(deadline));
  if (ready < 0) {
    if (errno != EINTR) gone_ = true;
    return true;
  }
  if (ready == 0) return ServerClock::now() < deadline;
  if (watch_stop && fds[1].revents != 0) stopping_ = true;
  if (fds[0].revents & POLLOUT) SendQueued();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      gone_ = true;
    }
  }
  return true;
}

bool CallerConnection::Flush(ServerClock::time_point deadline) {
  while (!out_.empty() && !gone_) {
    if (!Pump(deadline)) return false;
  }
  return out_.empty() && !gone_;
}

CallerKey CallerConnection::ReadKey(ServerClock::time_point deadline) {
  for (;;) {
    if (stopping_) return {CallerKey::kStop};
    if (!keys_.empty()) {
      std::uint8_t byte = keys_.front();
      keys_.pop_front();
      return {CallerKey::kKey, byte};
    }
    if (gone_) return {CallerKey::kGone};
    if (!Pump(deadline)) return {CallerKey::kTimeout};
  }
}

}  // namespace kwazzle

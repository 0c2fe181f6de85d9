// One caller's telnet connection while the server itself talks to him: the negotiation, his
// keys with every telnet command taken out, and what the server sends, with byte 255 doubled.
// (While the door runs, the door has the connection; this side keeps away from it.)
//
// Nothing here blocks: reads and writes never wait on the socket itself (the socket stays in
// blocking mode for the door, so each call asks for no waiting instead), and every wait is a
// poll that also watches `stop_fd`, which turns readable when the server is going down.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace kwazzle {

using ServerClock = std::chrono::steady_clock;

struct CallerKey {
  enum Kind { kKey, kTimeout, kGone, kStop } kind = kTimeout;
  std::uint8_t byte = 0;
};

class CallerConnection {
 public:
  // `socket_fd` stays the caller's: it is not closed here. `stop_fd` may be -1.
  CallerConnection(int socket_fd, int stop_fd);
  ~CallerConnection();
  CallerConnection(const CallerConnection&) = delete;
  CallerConnection& operator=(const CallerConnection&) = delete;

  // Offers ECHO and SUPPRESS-GO-AHEAD, asks for the terminal type and the window size, and
  // waits for the answers until `deadline` (a client that does not speak telnet never gives
  // them).
  void Negotiate(ServerClock::time_point deadline);
  const std::string& TerminalType() const { return terminal_type_; }
  int Columns() const { return columns_; }  // 0 when the client did not say
  int Rows() const { return rows_; }

  // Queues `bytes` as data (a 255 goes out doubled) and sends what the socket takes now.
  void Send(std::string_view bytes);
  // Waits until everything queued has gone out (also while the server is stopping, for the
  // last message); false when the caller is gone or `deadline` came first.
  bool Flush(ServerClock::time_point deadline);
  // The caller's next key (telnet commands never reach here), or why there is none.
  CallerKey ReadKey(ServerClock::time_point deadline);

  bool Gone() const { return gone_; }
  bool Stopping() const { return stopping_; }

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);
  // Answers an offer the server does not take (DONT for WILL, WONT for DO), once per option.
  void Refuse(unsigned char command, unsigned char option);
  void SendQueued();
  // One poll for input (and for output when some is queued); false on time-out.
  bool Pump(ServerClock::time_point deadline);

  int fd_;
  int stop_fd_;
  telnet_t* telnet_ = nullptr;
  std::string out_;  // queued for the socket
  std::deque<std::uint8_t> keys_;
  bool gone_ = false;
  bool stopping_ = false;
  std::string terminal_type_;
  bool type_asked_ = false;
  bool type_settled_ = false;  // the type came, or the client will not give one
  bool size_settled_ = false;
  int columns_ = 0;
  int rows_ = 0;
  std::bitset<256> refused_his_;   // options he offered that were refused
  std::bitset<256> refused_ours_;  // options he asked of the server that were refused
  bool skipping_subnegotiation_ = false;
};

}  // namespace kwazzle

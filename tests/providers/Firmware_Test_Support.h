// What the firmware tests share: images the simulated adapter flashes and an
// HTTP server on 127.0.0.1 that serves one, holds a client without answering,
// floods past any limit or redirects to a local file.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim/FirmwareImage.h"
#include "tests/providers/Service_Test_Support.h"

namespace service_test {

using Bytes = std::vector<uint8_t>;

inline constexpr const char* kNicPort = "0090FA5C2E100000";  // the first NIC function of the sample's TV-5202C
inline constexpr const char* kModel = "TV-5202C";

inline Bytes image(const std::string& version, const char* model = kModel) {
  return nrvsim::firmware::encode(model, version, std::string(3000, 'f'));
}

// An HTTP server on 127.0.0.1 for one request: it serves `body`, holds the
// connection without answering, floods past any limit, or redirects to a
// local file.
class Http_Server {
 public:
  enum class Mode { kServe, kSilent, kFlood, kRedirect };
  explicit Http_Server(Mode mode, Bytes body = {}) : mode_(mode), body_(std::move(body)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 4);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Http_Server() {
    finish();
    close(listener_);
  }
  // Ends the connection (a flood once the client has cut it off).
  void finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/fw.img"; }
  bool connected() const { return connected_; }
  bool cut_off() const { return cut_off_; }

 private:
  bool wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_)
      if (poll(&p, 1, 50) > 0) return true;
    return false;
  }
  void send_all(int fd, const std::string& text) { send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
  void serve() {
    if (!wait_readable(listener_)) return;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && wait_readable(fd)) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    connected_ = true;
    if (mode_ == Mode::kServe) {
      send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n");
      send_all(fd, std::string(body_.begin(), body_.end()));
    } else if (mode_ == Mode::kRedirect) {
      send_all(fd, "HTTP/1.1 302 Found\r\nLocation: file:///etc/shadow\r\nContent-Length: 0\r\n\r\n");
    } else if (mode_ == Mode::kFlood) {
      send_all(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      const std::string chunk(4096, 'x');
      for (int i = 0; i < 4096 && !cut_off_; ++i)
        cut_off_ = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0;
    }
    while (mode_ == Mode::kSilent && wait_readable(fd) && recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
  }

  Mode mode_;
  Bytes body_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, connected_{false}, cut_off_{false};
};

}  // namespace service_test

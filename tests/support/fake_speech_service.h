/*
 * A background thread polls with a 20 ms timeout, first on the listening socket and then on the
 * accepted client, splits what it reads into CRLF-terminated lines and answers each one. The
 * recorded texts, stops and events are read through accessors that copy them under the mutex. The
 * destructor sets done_ and joins, so the loop ends within about one poll timeout.
 */
#pragma once
// A fake speech service for tests: speaks the speech service's text protocol (SSIP) on a
// private unix socket, answers as the service does, and keeps what it was asked: each text
// with the language set when it came, and each order to stop. Serves one client at a time.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vxtest {

class FakeSpeechService {
 public:
  explicit FakeSpeechService(const std::filesystem::path& socket_path) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is cut short to fit sun_path, leaving at least its last byte as the zeroed
    // terminator from the value-initialised address.
    socket_path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    // bound() reports whether bind and listen both succeeded; the thread is started either way.
    bound_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
             ::listen(listener_, 4) == 0;
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSpeechService() {
    done_ = true;
    thread_.join();
    ::close(listener_);
  }

  struct Said {
    std::string text;
    std::string language;
    bool operator==(const Said&) const = default;
  };
  std::vector<Said> said() {
    std::lock_guard lock(mutex_);
    return said_;
  }
  int stops() {
    std::lock_guard lock(mutex_);
    return stops_;
  }
  bool bound() const { return bound_; }
  // What happened, in order: "say[LANGUAGE]:TEXT" and "stop".
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void serve() {
    int client = -1;
    std::string in;
    bool receiving = false;
    std::string text;
    std::string language;
    while (!done_) {
      // Only one descriptor is polled at a time, so further connections wait in the listen backlog
      // until the current client closes.
      pollfd p{client < 0 ? listener_ : client, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) {
        continue;
      }
      if (client < 0) {
        client = ::accept(listener_, nullptr, nullptr);
        continue;
      }
      char buffer[512];
      const ssize_t n = ::read(client, buffer, sizeof(buffer));
      // End of stream or a read error drops the client and goes back to accepting.
      if (n <= 0) {
        ::close(client);
        client = -1;
        continue;
      }
      in.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = in.find("\r\n")) != std::string::npos;) {
        std::string line = in.substr(0, end);
        in.erase(0, end + 2);
        std::string reply;
        // Inside SPEAK, lines up to a lone "." build the text, joined with newlines; a line
        // starting ".." loses one leading dot, so "..x" is kept as ".x".
        if (receiving) {
          if (line == ".") {
            receiving = false;
            std::lock_guard lock(mutex_);
            said_.push_back({text, language});
            events_.push_back("say[" + language + "]:" + text);
            reply = "225-1\r\n225 OK MESSAGE QUEUED\r\n";
          } else {
            // Appended piece by piece: GCC 12 at -O3 warns falsely on `"\n" + std::string`.
            if (!text.empty()) {
              text += '\n';
            }
            text.append(line, line.rfind("..", 0) == 0 ? 1 : 0);
          }
        } else {
          // Commands match case-insensitively, but the language is taken from the original line
          // after the 18-character "SET SELF LANGUAGE " prefix.
          std::string upper = line;
          for (char& c : upper) {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
          }
          if (upper == "SPEAK") {
            receiving = true;
            text.clear();
            reply = "230 OK RECEIVING DATA\r\n";
          } else if (upper.rfind("SET SELF LANGUAGE ", 0) == 0) {
            language = line.substr(18);
            reply = "201 OK LANGUAGE SET\r\n";
          } else if (upper.rfind("CANCEL", 0) == 0 || upper.rfind("STOP", 0) == 0) {
            std::lock_guard lock(mutex_);
            ++stops_;
            events_.push_back("stop");
            reply = "210 OK CANCELED\r\n";
          } else if (upper == "QUIT") {
            reply = "231 HAPPY HACKING\r\n";
          } else if (upper.rfind("HISTORY GET CLIENT_ID", 0) == 0) {
            reply = "245-1\r\n245 OK CLIENT ID SENT\r\n";
          } else {
            reply = "208 OK\r\n";
          }
        }
        // A failed write leaves the rest of the buffered lines unanswered until the next read.
        if (!reply.empty() && ::write(client, reply.data(), reply.size()) < 0) {
          break;
        }
      }
    }
    if (client >= 0) {
      ::close(client);
    }
  }

  int listener_ = -1;
  bool bound_ = false;
  std::thread thread_;
  std::atomic<bool> done_ = false;
  std::mutex mutex_;
  std::vector<Said> said_;
  std::vector<std::string> events_;
  int stops_ = 0;
};

}  // namespace vxtest

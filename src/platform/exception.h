// The error classes raised by the platform layers and the core.
#pragma once

#include <exception>
#include <string>

namespace horalink {

// Base of every error the programs raise; the message is UTF-8 text that
// the application's error handler shows as it stands.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Transport and time-zone errors of the SNTP client.
class EIdException : public Exception {
 public:
  using Exception::Exception;
};

// An error of the network itself: a name that does not resolve, no network,
// a socket that fails, a port no datagram can go to.
class EIdSocketError : public EIdException {
 public:
  using EIdException::EIdException;
};

// Removes trailing blanks, control characters and full stops from a
// system message, as they are shown inside longer texts.
std::string TrimSystemMessage(std::string text);

}  // namespace horalink

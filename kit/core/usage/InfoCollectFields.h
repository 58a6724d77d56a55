#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace pellora {

class NimbException;

// Texts that the usage-event builders put into their fields.

// A reading of the monotonic clock in milliseconds (the clock the task echo times tasks with):
// the start of a step whose duration an event reports.
int64_t clockReadingMs();
// Whole milliseconds since the reading.
int64_t elapsedMs(int64_t startMs);

// What kind of failure: a service's own result text, else the transport failure's kind, else the
// exception's class name while the network is alive, else "offline".
std::string errorClass(const NimbException& exception);
// The same for any exception; one that is no kit exception is named by its class or "offline".
std::string errorClass(const std::exception& exception);
// The exception's message, at most its first 100 (UTF-8) characters; "fail detail is null !" when
// empty.
std::string errorDetail(const std::exception& exception);
// scheme + "://" + host of the URL.
std::string urlSchemeHost(const std::string& url);

// The lower-case hex MD5 of a local path: events never carry the path itself.
std::string pathField(const std::string& path);
// The size of the file at path in decimal (0 when there is none).
std::string fileSizeField(const std::string& path);
std::string flagField(bool flag);
// "true" when a proxy address was used.
std::string proxyField(const std::string& proxyAddress);

}  // namespace pellora

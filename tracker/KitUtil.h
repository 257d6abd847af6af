#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qf::tracker {

class AuidStore;

// Process-wide values of the kit. Written at start-up or session start on the
// caller's thread, read by the upload queues: every access is synchronised.
std::string kitVersion();
std::string kitSessionId();
void setKitSessionId(std::string value);
std::string kitRegion();
void setKitRegion(std::string value);
int32_t kitArea();
// "host", "host:port", "[v6]:port" or a bare IPv6 address.
std::string kitCollectorHost();
std::string kitStartId();
void setKitStartId(std::string value);
std::string kitDeviceModel();
void setKitDeviceModel(std::string value);

// Stores the area and the collector host configured for it.
void setArea(int32_t area);

// The device identifier without dashes (32 hex characters).
std::string getAuid();
// Upper case with dashes, 36 characters.
std::string createUUID();
std::string replaceAll(std::string text, std::string_view pattern, std::string_view replacement);
// Milliseconds since 1970 on the main loop's wall clock.
int64_t getCurrentTimeMs();
std::string getDocumentsPath();
// Creates every missing directory along `path`; returns the last mkdir result.
int makeDirs(const std::string& path, mode_t mode);
// -1 none, 0 mobile data, 1 Wi-Fi.
int32_t getNetworkStatus();

// "[tag] message" and untagged lines, printf-formatted.
void logWithTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logPlain(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Receives every finished log line; null restores standard error.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// The log-to-file switch: sends standard output and error to a new file
// "<Documents>/Log/YYYY-MM-DD HH:MM:SS.log", removing earlier runs' files of
// that name shape and nothing else. Does nothing (false) on a simulator,
// when standard output is a terminal or when no log folder of the client's
// can be had (Documents a link).
bool redirectOutputToLogFile(std::string_view deviceModel);

// Replaces where the device identifier is kept (null: the keychain).
void setAuidStore(std::shared_ptr<AuidStore> store);
// Back to the values of a fresh process: tests simulate a new start with it.
void resetKitValues();

}  // namespace qf::tracker

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/ui/Image.h"

namespace qf::web::chat {

// A chat picture sent to the chat server's media upload: one multipart
// file part of JPEG bytes. It goes straight through the transport, outside
// the backend request core (none of its headers, signatures or pinning);
// an https base is checked against the system trust store.
class ZQRChatImageUpload {
 public:
  static constexpr const char* kField = "Images";
  static constexpr const char* kContentType = "image/png";
  static constexpr double kFirstQuality = 0.1;
  static constexpr double kResendQuality = 1.0;

  // Called on the main thread with whether the server took the picture.
  using Completion = std::function<void(bool success)>;

  // "<base>/appchat/media/upload?sid=<sid>&type=image" with what a URL
  // cannot hold percent-encoded.
  static std::string uploadUrl(const std::string& base, const std::string& sessionId);
  // The local time of the wall clock as "yyyyMMddHHmmss.png".
  static std::string partFileName();
  // A reply succeeds when its body is a JSON object holding "media_id".
  static bool isSuccess(const platform::HttpOutcome& outcome);

  // What carries the picture's JPEG bytes to the base the chat engine uses,
  // with the engine's session id; it stops at the request time limit.
  static platform::HttpRequest request(std::vector<uint8_t> jpeg);
  // Sends the picture to the base the chat engine uses, with the engine's
  // session id; nothing goes out (and nothing is reported) for a picture
  // that does not encode.
  static std::shared_ptr<platform::HttpTask> upload(const uikit::Image& picture, double quality, Completion completion);

  // A CA bundle trusted instead of the system store (tests hand in theirs).
  static void setTrustedCaBundle(std::optional<std::filesystem::path> bundle);
};

}  // namespace qf::web::chat

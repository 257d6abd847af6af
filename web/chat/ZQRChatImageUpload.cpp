/*
 * Turns a chat picture into one multipart POST and the server's answer into a yes or no. upload()
 * encodes the picture, request() wraps the bytes with the address and session id the chat engine
 * holds at that moment, and isSuccess() judges the reply for the completion. The optional CA
 * bundle is the one piece of shared state, guarded by a mutex.
 */
#include "web/chat/ZQRChatImageUpload.h"

#include <mutex>

#include "foundation/NSDateCommon.h"
#include "network/ZQRNetworkManager.h"
#include "platform/media/ImageCodec.h"
#include "platform/net/PercentEncoding.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/RunLoop.h"
#include "web/chat/ZQRJSObjectManagement.h"

namespace qf::web::chat {
namespace {

// What may stand in a URL as it is; everything else is escaped.
constexpr std::string_view kUploadUrlMarks = "-._~:/?#[]@!$&'()*+,;=";

// The server answers with a small object; anything longer is no answer.
constexpr size_t kUploadReplyMaxBytes = 64 * 1024;

std::mutex gUploadCaMutex;
std::optional<std::filesystem::path> gUploadCaBundle;  // guarded by gUploadCaMutex

}  // namespace

std::string ZQRChatImageUpload::uploadUrl(const std::string& base, const std::string& sessionId) {
  // The whole address is escaped in one pass, so the base must come unescaped: "%" is not among
  // the marks, and "%20" would become "%2520".
  return platform::percentEncode(base + "/appchat/media/upload?sid=" + sessionId + "&type=image", kUploadUrlMarks);
}

std::string ZQRChatImageUpload::partFileName() {
  return foundation::stringWithDateFormat(platform::RunLoop::main().wallNow(), "yyyyMMddHHmmss") + ".png";
}

bool ZQRChatImageUpload::isSuccess(const platform::HttpOutcome& outcome) {
  // The body alone decides, and the key's presence is enough: {"media_id":null} passes, while an
  // array or an empty body fails.
  if (outcome.body.empty()) return false;
  auto reply = platform::BoundedJson::parse(outcome.bodyText());
  return reply && reply->is_object() && reply->contains("media_id");
}

platform::HttpRequest ZQRChatImageUpload::request(std::vector<uint8_t> jpeg) {
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  platform::HttpRequest request;
  request.method = "POST";
  request.url = uploadUrl(engine->baseAddress(), engine->sessionId().value_or(""));
  request.bodyKind = platform::HttpRequest::BodyKind::Multipart;
  platform::MultipartPart part;
  part.field = kField;
  part.fileName = partFileName();
  part.contentType = kContentType;
  part.bytes = std::move(jpeg);
  request.parts.push_back(std::move(part));
  request.maxBodyBytes = kUploadReplyMaxBytes;
  // A silent server ends as a failed upload, as any other request would.
  request.timeout = network::ZQRNetworkManager::requestTimeout();
  {
    // The request takes its own copy under the lock, so a later change of the bundle does not
    // reach it.
    std::lock_guard<std::mutex> lock(gUploadCaMutex);
    request.caBundle = gUploadCaBundle;
  }
  return request;
}

std::shared_ptr<platform::HttpTask> ZQRChatImageUpload::upload(const uikit::Image& picture, double quality,
                                                               Completion completion) {
  auto bytes = platform::media::ImageCodec::shared().encodeJPEG(picture, quality);
  // The null return is the caller's only sign of this failure, since the completion is dropped
  // uncalled.
  if (bytes.empty()) return nullptr;
  return platform::HttpTransport::shared().send(request(std::move(bytes)), [completion = std::move(completion)](
                                                                               const platform::HttpOutcome& outcome) {
    if (completion) completion(isSuccess(outcome));
  });
}

void ZQRChatImageUpload::setTrustedCaBundle(std::optional<std::filesystem::path> bundle) {
  std::lock_guard<std::mutex> lock(gUploadCaMutex);
  gUploadCaBundle = std::move(bundle);
}

}  // namespace qf::web::chat

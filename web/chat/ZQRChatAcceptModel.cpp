#include "web/chat/ZQRChatAcceptModel.h"

#include <filesystem>
#include <optional>

#include "foundation/NSDateCommon.h"
#include "model/ZQRModelMap.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RandomSource.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Image.h"

namespace qf::web::chat {

namespace {

constexpr int64_t kTimeOutSteps = 15;
constexpr double kJpegQuality = 0.1;

// The pictures' folder, reached from the sandbox's root without following a
// link.
std::optional<platform::OwnFolder> imageFolder(platform::OwnFolder::Open how) {
  return platform::OwnFolder::inSandbox(platform::Sandbox::shared().caches() / ZQRChatAcceptModel::kImageFolder, how);
}

std::string randomHexSuffix() {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 8; ++i) text += digits[platform::RandomSource::below(16)];
  return text;
}

// The pretty-printed form with its line breaks dropped: two-blank indents
// and " : " stay, as the chat server has always read them.
std::string prettyOneLine(const nlohmann::ordered_json& object) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : object.items()) {
    if (!first) out += ",";
    first = false;
    out += "  " + nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + " : " +
           value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  out += "}";
  return out;
}

}  // namespace

std::shared_ptr<ZQRChatAcceptModel> ZQRChatAcceptModel::make() { return std::make_shared<ZQRChatAcceptModel>(); }

std::shared_ptr<ZQRChatAcceptModel> ZQRChatAcceptModel::initWithDic(const nlohmann::json& dictionary) {
  auto model = make();
  if (dictionary.is_object()) model->initWithDictionary(dictionary);
  return model;
}

std::shared_ptr<ZQRChatAcceptModel> ZQRChatAcceptModel::initWithTiming() {
  auto model = make();
  model->countSeconds_ = kTimeOutSteps;
  model->timingWithSeconds();
  return model;
}

void ZQRChatAcceptModel::describe(model::ZQRModelMap& map) {
  ZQRChatModel::describe(map);
  map.beginClass();
  map.field("type", type);
  map.field("number", number);
  map.field("consumerId", consumerId);
  map.field("consumerName", consumerName);
  map.field("content", content_);
  map.field("sessionId", sessionId);
  map.field("channelConnectId", channelConnectId);
  map.field("param", param);
  map.field("agentName", agentName);
  map.field("time", time);
  map.field("channelType", channelType);
  map.field("agentId", agentId);
  map.field("clientMsgId", clientMsgId);
}

std::optional<std::string> ZQRChatAcceptModel::content() const {
  if (content_ && content_->empty()) return std::string(" ");
  return content_;
}

void ZQRChatAcceptModel::setSendSucessState(int64_t state) {
  sendSucessState_ = state;
  if (state == 0 && countSeconds_ <= 0) {
    countSeconds_ = kTimeOutSteps;
    timingWithSeconds();
  }
}

void ZQRChatAcceptModel::timingWithSeconds() {
  if (sendSucessState_ != 0) return;
  const int64_t left = countSeconds_;
  if (!timeOutHeld_) countSeconds_ = left - 1;
  if (timeOutHeld_ || left >= 0) {
    // The step holds the model, so a message in flight outlives its owners.
    auto self = weak_from_this().lock();
    if (!self) return;
    platform::RunLoop::main().postAfter(1.0, [self] { self->timingWithSeconds(); });
    return;
  }
  sendSucessState_ = 2;
  platform::NotificationCenter::defaultCenter().post(kTimeOutNotification);
}

std::string ZQRChatAcceptModel::getJsonString() const {
  nlohmann::ordered_json object;
  object["sessionId"] = sessionId.value_or("");
  object["content"] = content().value_or("");
  object["consumerId"] = consumerId.value_or("");
  object["type"] = kTypeCustomer;
  object["consumerName"] = consumerName.value_or("APP_iOS-user");
  object["clientMsgId"] = clientMsgId ? nlohmann::ordered_json(*clientMsgId) : nlohmann::ordered_json(nullptr);
  try {
    return prettyOneLine(object);
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> ZQRChatAcceptModel::imagePath(const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
      fileName.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return (platform::Sandbox::shared().caches() / kImageFolder / fileName).string();
}

void ZQRChatAcceptModel::saveData(const std::shared_ptr<uikit::Image>& picture) {
  if (!picture) return;
  const auto size = picture->size();
  iamgeIsShu = size.width < size.height;
  // Milliseconds and a random tail: two pictures of one second must not
  // share a file.
  const auto now = platform::RunLoop::main().wallNow();
  strURl = foundation::stringWithDateFormat(now, "yyyyMMddHHmmssSSS") + "-" + randomHexSuffix();
  // A link put at the folder's name gives way to a folder of the client's:
  // the picture never goes where it pointed, where it could not be removed.
  const auto folder = imageFolder(platform::OwnFolder::Open::kCreate);
  if (!folder) return;
  const auto bytes = platform::media::ImageCodec::shared().encodeJPEG(*picture, kJpegQuality);
  if (bytes.empty()) return;
  platform::AtomicFile::write(folder->path() / *strURl,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600, false);
}

std::shared_ptr<uikit::Image> ZQRChatAcceptModel::cacheData() const {
  if (!strURl) return nullptr;
  auto path = imagePath(*strURl);
  if (!path) return nullptr;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return nullptr;
  return platform::media::ImageCodec::shared().decodeFile(*path);
}

void ZQRChatAcceptModel::removeImageData(const std::string& fileName) {
  if (!imagePath(fileName)) return;
  // By its name in the client's folder: a link there, or on the way to it,
  // leads to nothing of the client's.
  if (const auto folder = imageFolder(platform::OwnFolder::Open::kExisting)) folder->removeFile(fileName);
}

}  // namespace qf::web::chat

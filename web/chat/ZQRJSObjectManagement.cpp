#include "web/chat/ZQRJSObjectManagement.h"

#include "accountkit/service/RQUserModel.h"
#include "foundation/NSDateCommon.h"
#include "model/ZQRModelMap.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/RunLoop.h"
#include "platform/settings/AppSettings.h"
#include "platform/web/WKFrameInfo.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQRConstant.h"
#include "web/ScriptLiteral.h"
#include "web/chat/ZQRChatAcceptModel.h"
#include "web/chat/ZQRJSOCInteraction.h"
#include "web/chat/dataManager.h"

namespace qf::web::chat {

namespace {

// A chat message is a small object; anything larger is not one.
constexpr size_t kMaxMessageBytes = 1u << 20;

std::shared_ptr<ZQRJSObjectManagement>& sharedEngine() {
  static std::shared_ptr<ZQRJSObjectManagement> engine;
  return engine;
}

uikit::WKSecurityOrigin normalOrigin(const std::string& url) {
  auto origin = uikit::WKFrameInfo::originOf(url);
  if (origin.port == 0) {
    if (origin.protocol == "http") origin.port = 80;
    if (origin.protocol == "https") origin.port = 443;
  }
  return origin;
}

std::string fill(std::string format, const std::string& value) {
  if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
  return format;
}

}  // namespace

std::shared_ptr<ZQRJSObjectManagement> ZQRJSObjectManagement::shareJSOCManager() {
  auto& engine = sharedEngine();
  if (!engine) engine = std::make_shared<ZQRJSObjectManagement>();
  return engine;
}

void ZQRJSObjectManagement::resetShared() {
  auto& engine = sharedEngine();
  if (engine) engine->closeChat();
  engine.reset();
}

std::string ZQRJSObjectManagement::baseAddress() const {
  if (htmlUrl_ && !htmlUrl_->empty()) return *htmlUrl_;
  return platform::AppSettings::shared().chatBaseUrl;
}

bool ZQRJSObjectManagement::servesOrigin(const std::string& url) const {
  const auto wanted = normalOrigin(baseAddress());
  const auto given = normalOrigin(url);
  return !wanted.host.empty() && wanted.protocol == given.protocol && wanted.host == given.host &&
         wanted.port == given.port;
}

std::string ZQRJSObjectManagement::currentUid() {
  auto user = session::ZQRUserInfoCenter::share()->userModel->user();
  return user ? user->uid : std::string();
}

void ZQRJSObjectManagement::setupChat(const std::shared_ptr<uikit::View>& view) {
  if (mWebView_) return;
  // The chat's own switch off keeps the older kind whatever the general one says.
  const bool legacy = !shell::ZQRConstant::share()->bool_chat_wkwebview();
  mWebView_ = ZQRWebView::initWithFrame({0, 0, 0, 0}, legacy);
  mWebView_->setDelegate(weak_from_this());
  interaction_ = std::make_shared<ZQRJSOCInteraction>();
  interaction_->manager = weak_from_this();
  interaction_->setupWithWebView(mWebView_);
  if (view) view->addSubview(mWebView_);
}

void ZQRJSObjectManagement::loadURLHtml() {
  if (!mWebView_) return;
  platform::HttpRequest request;
  request.url = baseAddress() + kPagePath;
  mWebView_->loadRequest(request);
}

void ZQRJSObjectManagement::connectService() {
  if (!mWebView_) return;
  // A new connection: its opening is answered once more.
  openAnswered_ = false;
  mWebView_->evaluateJavaScript("Chat.connect()", [](const std::string&) {});
}

void ZQRJSObjectManagement::webViewDidFinishLoad(ZQRWebView& webView) {
  if (&webView != mWebView_.get()) return;
  if (!webView.isLoading()) connectService();
}

void ZQRJSObjectManagement::wsOnOpen() {
  // One login per connection asked for: a page that says it opened again
  // and again gets nothing more.
  if (!mWebView_ || openAnswered_) return;
  openAnswered_ = true;
  auto info = session::ZQRUserInfoCenter::share()->userModel;
  std::string name = info->realUserName();
  if (name.empty()) name = info->phoneNumber();
  mWebView_->evaluateJavaScript("Chat.login(" + jsStringLiteral(currentUid()) + "," + jsStringLiteral(name) +
                                ",'1','10',null)");
}

std::shared_ptr<ZQRChatAcceptModel> ZQRJSObjectManagement::sendMessage(const std::string& text) {
  if (!isConnect_) {
    auto alert = uikit::AlertView::make(kReconnectTitle, "", weak_from_this(), kReconnectCancel, {kReconnect});
    alert->show();
    return nullptr;
  }
  auto model = ZQRChatAcceptModel::initWithTiming();
  const auto now = platform::RunLoop::main().wallNow();
  model->type = ZQRChatAcceptModel::kTypeCustomer;
  model->consumerId = "666666";
  model->consumerName = "Sure";
  model->sessionId = strsessionId_;
  model->setSendSucessState(0);
  // Week-based year and the 12-hour clock: the form the chat server has
  // always been given.
  model->clientMsgId = foundation::stringWithDateFormat(now, "YYYYMMddhhmmssSSS");
  model->time = foundation::string(now);
  send(model, text);
  return model;
}

void ZQRJSObjectManagement::toResend(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  if (!model) return;
  send(model, model->content().value_or(""));
}

std::optional<std::string> ZQRJSObjectManagement::encodedText(ZQRWebView& view, const std::string& script) {
  auto modern = view.modernWebView();
  if (!modern) {
    // The older kind answers "" alike for a script that threw, a value that
    // is no text and an empty text: the page marks a text it gave.
    auto marked = view.stringByEvaluatingJavaScriptFromString("(function(){var t=" + script +
                                                              ";return typeof t==='string'?'T'+t:'';})()");
    if (!marked || marked->empty() || marked->front() != 'T') return std::nullopt;
    return marked->substr(1);
  }
  // The modern kind tells a text from any other value: only a text can be
  // the content the server reads. The wait turns the main loop, as the
  // wrapper's own synchronous evaluation does.
  struct Wait {
    bool done = false;
    std::optional<std::string> text;
  };
  auto wait = std::make_shared<Wait>();
  modern->evaluateJavaScript(script, [wait](const std::optional<nlohmann::json>& result,
                                            const std::optional<platform::HttpError>& error) {
    if (!error && result && result->is_string()) wait->text = result->get<std::string>();
    wait->done = true;
  });
  while (!wait->done) {
    if (!uikit::WebContentView::runMainLoopOnce()) return std::nullopt;
  }
  return wait->text;
}

void ZQRJSObjectManagement::send(const std::shared_ptr<ZQRChatAcceptModel>& model, const std::string& text) {
  auto view = mWebView_;
  std::optional<std::string> encoded;
  if (view) encoded = encodedText(*view, "KernelCore.StringEncoder(" + jsStringLiteral(text) + ")");
  // Closed meanwhile, or no answer: nothing went out, and the page must show it.
  if (!encoded || !view || view != mWebView_) {
    model->setContent(text);
    model->setSendSucessState(2);
    return;
  }
  model->setContent(*encoded);
  view->evaluateJavaScript("Chat.send(" + jsStringLiteral(model->getJsonString()) + ")");
  model->setContent(text);
}

void ZQRJSObjectManagement::onReceivedMessage(const std::string& text) {
  if (!mWebView_) return;
  received_.push_back(text);
  handleReceived();
}

void ZQRJSObjectManagement::handleReceived() {
  // A loop rather than a call per message: a burst of them takes no stack,
  // and a message that arrives while one is handled waits for its turn.
  if (handling_) return;
  handling_ = true;
  while (!decoding_ && !received_.empty() && mWebView_) {
    const std::string text = std::move(received_.front());
    received_.pop_front();
    handleReceived(text);
  }
  handling_ = false;
}

void ZQRJSObjectManagement::handleReceived(const std::string& text) {
  const auto parsed = dictionaryWithJsonString(text);
  const bool object = parsed && parsed->is_object();
  auto model = ZQRChatAcceptModel::initWithDic(object ? *parsed : nlohmann::json::object());
  model->uid = currentUid();
  isConnect_ = !(model->type == ZQRChatAcceptModel::kTypeEnded || model->type == ZQRChatAcceptModel::kTypeEndedToo);
  sessionId_ = model->sessionId;
  strsessionId_ = model->sessionId;
  const auto content = model->content();
  if (!content) {
    if (model->type != ZQRChatAcceptModel::kTypePrompt) return;
    model->setContent(fill(kAcceptedPrompt, model->agentName.value_or("")));
    if (passModelTool_) passModelTool_(model);
    return;
  }
  const auto type = model->type.value_or(0);
  if (type != ZQRChatAcceptModel::kTypePrompt && type != ZQRChatAcceptModel::kTypeService &&
      type != ZQRChatAcceptModel::kTypeCustomer) {
    return;
  }
  // The decoder answers on a later turn of the main loop; the messages
  // behind this one wait for it.
  decoding_ = true;
  std::weak_ptr<ZQRJSObjectManagement> weak = weak_from_this();
  const uint64_t chat = closedChats_;
  mWebView_->evaluateJavaScript("KernelCore.StringDecoder(" + jsStringLiteral(*content) + ")",
                                [weak, chat, model](const std::string& decoded) {
                                  auto engine = weak.lock();
                                  if (!engine || engine->closedChats_ != chat) return;
                                  engine->decoding_ = false;
                                  engine->finishReceived(model, decoded);
                                  engine->handleReceived();
                                });
}

void ZQRJSObjectManagement::finishReceived(const std::shared_ptr<ZQRChatAcceptModel>& model,
                                           const std::string& decoded) {
  std::optional<std::string> inner;
  if (auto decodedObject = dictionaryWithJsonString(decoded); decodedObject && decodedObject->is_object()) {
    if (auto it = decodedObject->find("content"); it != decodedObject->end() && !it->is_null()) {
      inner = model::ZQRModelMap::textOf(*it);
      if (!inner) inner = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  model->setContent(inner ? *inner : decoded);
  // Filed first, so that the page's model carries its row.
  dataManager::sharedManager()->insertSingleChatData(model);
  if (passModelTool_) passModelTool_(model);
}

void ZQRJSObjectManagement::insertChatAcceptModel(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  dataManager::sharedManager()->insertSingleChatData(model);
}

void ZQRJSObjectManagement::closeChat() {
  isConnect_ = false;
  // What the closed chat still had to say goes with it.
  received_.clear();
  decoding_ = false;
  ++closedChats_;
  if (!mWebView_) return;
  auto view = std::move(mWebView_);
  mWebView_.reset();
  view->evaluateJavaScript("Chat.disconnect()");
  view->removeFromSuperview();
  interaction_.reset();
}

void ZQRJSObjectManagement::alertViewClickedButtonAtIndex(uikit::AlertView&, int index) {
  if (index == 1) loadURLHtml();
}

std::optional<nlohmann::json> ZQRJSObjectManagement::dictionaryWithJsonString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  platform::BoundedJson::Options options;
  options.maxBytes = kMaxMessageBytes;
  return platform::BoundedJson::parse(*text, options);
}

std::string ZQRJSObjectManagement::toJSONData(const nlohmann::json& object) {
  try {
    return object.dump(2);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace qf::web::chat

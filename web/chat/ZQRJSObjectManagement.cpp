#include "web/chat/ZQRJSObjectManagement.h"

#include <set>
#include <utility>

#include "accountkit/service/RQUserModel.h"
#include "foundation/NSDateCommon.h"
#include "model/ZQRModelMap.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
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

// A decoder's answer may be an object whose "content" is the text.
std::string readableText(const std::string& decoded) {
  std::optional<std::string> inner;
  if (auto object = ZQRJSObjectManagement::dictionaryWithJsonString(decoded); object && object->is_object()) {
    if (auto it = object->find("content"); it != object->end() && !it->is_null()) {
      inner = model::ZQRModelMap::textOf(*it);
      if (!inner) inner = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  return inner ? *inner : decoded;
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

uint64_t ZQRJSObjectManagement::setupChat(const std::shared_ptr<uikit::View>& view) {
  if (mWebView_) return closedChats_;
  decodeStored_ = true;
  // The chat's own switch off keeps the older kind whatever the general one says.
  const bool legacy = !shell::ZQRConstant::share()->bool_chat_wkwebview();
  mWebView_ = ZQRWebView::initWithFrame({0, 0, 0, 0}, legacy);
  mWebView_->setDelegate(weak_from_this());
  interaction_ = std::make_shared<ZQRJSOCInteraction>();
  interaction_->manager = weak_from_this();
  waiting_ = interaction_->engineWaiting();
  publishWaiting();
  interaction_->setupWithWebView(mWebView_);
  if (view) view->addSubview(mWebView_);
  return closedChats_;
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
  if (webView.isLoading()) return;
  connectService();
  // The page's decoder is there now.
  if (std::exchange(decodeStored_, false)) decodeStoredAgain();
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

void ZQRJSObjectManagement::encodedText(ZQRWebView& view, const std::string& script,
                                        std::function<void(const std::optional<std::string>&)> done) {
  // Neither kind turns the main loop here: a panel the encoder raises
  // waits for the person, and the answer comes after it.
  auto modern = view.modernWebView();
  if (!modern) {
    // The older kind answers at once and its alerts never hold a script;
    // the answer still comes on a later turn, as the modern kind's does. It
    // answers "" alike for a script that threw, a value that is no text and
    // an empty text: the page marks a text it gave.
    const auto marked = view.stringByEvaluatingJavaScriptFromString(
        "(function(){var t=" + script + ";return typeof t==='string'?'T'+t:'';})()");
    std::optional<std::string> text;
    if (marked && !marked->empty() && marked->front() == 'T') text = marked->substr(1);
    platform::RunLoop::main().post([done, text] { done(text); });
    return;
  }
  // The modern kind tells a text from any other value: only a text can be
  // the content the server reads. A view released meanwhile answers with
  // an error.
  modern->evaluateJavaScript(
      script, [done](const std::optional<nlohmann::json>& result, const std::optional<platform::HttpError>& error) {
        if (!error && result && result->is_string()) {
          done(result->get<std::string>());
        } else {
          done(std::nullopt);
        }
      });
}

void ZQRJSObjectManagement::send(const std::shared_ptr<ZQRChatAcceptModel>& model, const std::string& text) {
  model->setContent(text);
  const uint64_t attempt = model->startSendAttempt();
  auto view = mWebView_;
  if (!view) {
    sendEncoded(model, attempt, text, nullptr, std::nullopt);
    return;
  }
  // A panel the encoder raises may wait for the person as long as it likes:
  // the row is not failed meanwhile.
  model->holdTimeOut(true);
  std::weak_ptr<ZQRJSObjectManagement> weak = weak_from_this();
  std::weak_ptr<ZQRWebView> weakView = view;
  encodedText(*view, "KernelCore.StringEncoder(" + jsStringLiteral(text) + ")",
              [weak, weakView, model, attempt, text](const std::optional<std::string>& encoded) {
                auto engine = weak.lock();
                if (!engine) {
                  if (model->sendAttempt() != attempt) return;
                  model->holdTimeOut(false);
                  model->setSendSucessState(2);
                  return;
                }
                engine->sendEncoded(model, attempt, text, weakView.lock(), encoded);
              });
}

void ZQRJSObjectManagement::sendEncoded(const std::shared_ptr<ZQRChatAcceptModel>& model, uint64_t attempt,
                                        const std::string& text, const std::shared_ptr<ZQRWebView>& view,
                                        const std::optional<std::string>& encoded) {
  // A later send of the message owns it now.
  if (model->sendAttempt() != attempt) return;
  model->holdTimeOut(false);
  // A row shown as failed stays failed: only the person's resend sends it.
  if (model->sendSucessState() == 2) return;
  // Closed meanwhile, or no answer: nothing went out, and the page must show it.
  if (!encoded || !view || view != mWebView_) {
    model->setContent(text);
    model->setSendSucessState(2);
    platform::NotificationCenter::defaultCenter().post(ZQRChatAcceptModel::kTimeOutNotification);
    return;
  }
  model->setContent(*encoded);
  view->evaluateJavaScript("Chat.send(" + jsStringLiteral(model->getJsonString()) + ")");
  model->setContent(text);
}

bool ZQRJSObjectManagement::onReceivedMessage(const std::string& text) {
  if (!mWebView_) return false;
  if (received_.size() >= kMaxReceived) {
    reportSurplus();
    return false;
  }
  handleReceived(text);
  publishWaiting();
  return true;
}

void ZQRJSObjectManagement::reportSurplus() {
  // Once per burst: the flag clears when the queue has been worked off.
  if (surplusReported_) return;
  surplusReported_ = true;
  platform::Runtime::report(platform::Runtime::Severity::Warning,
                            "The chat page sent more messages at once than the client keeps waiting (" +
                                std::to_string(kMaxReceived) + "); the surplus is dropped");
}

void ZQRJSObjectManagement::handleReceived(const std::string& text) {
  if (text.size() > kMaxMessageBytes) {
    keepTooLarge(text.size());
    return;
  }
  const auto parsed = dictionaryWithJsonString(text);
  const bool object = parsed && parsed->is_object();
  auto model = ZQRChatAcceptModel::initWithDic(object ? *parsed : nlohmann::json::object());
  model->uid = currentUid();
  isConnect_ = !(model->type == ZQRChatAcceptModel::kTypeEnded || model->type == ZQRChatAcceptModel::kTypeEndedToo);
  sessionId_ = model->sessionId;
  strsessionId_ = model->sessionId;
  const auto content = model->content();
  auto entry = std::make_shared<Received>();
  entry->model = model;
  if (!content) {
    if (model->type != ZQRChatAcceptModel::kTypePrompt) return;
    // Not filed; it reaches the page after the messages before it.
    model->setContent(fill(kAcceptedPrompt, model->agentName.value_or("")));
    entry->ready = true;
    received_.push_back(entry);
    handOver();
    return;
  }
  const auto type = model->type.value_or(0);
  if (type != ZQRChatAcceptModel::kTypePrompt && type != ZQRChatAcceptModel::kTypeService &&
      type != ZQRChatAcceptModel::kTypeCustomer) {
    return;
  }
  // Filed as it came before its decoding starts: a process ended at any
  // point keeps it, and the next opening decodes it.
  entry->received = *content;
  model->undecoded = true;
  dataManager::sharedManager()->insertSingleChatData(model);
  received_.push_back(entry);
  decodeOnceFiled(entry);
}

void ZQRJSObjectManagement::keepTooLarge(size_t bytes) {
  // Unread, it says nothing of the connection or the conversation: it came,
  // so the connection works, and the conversation is the one it was.
  isConnect_ = true;
  auto model = ZQRChatAcceptModel::make();
  model->uid = currentUid();
  model->type = ZQRChatAcceptModel::kTypeService;
  model->sessionId = sessionId_;
  model->time = foundation::string(platform::RunLoop::main().wallNow());
  model->setContent(kTooLargeText);
  platform::Runtime::report(platform::Runtime::Severity::Warning,
                            "A chat message of " + std::to_string(bytes) + " bytes is over the chat's cap of " +
                                std::to_string(kMaxMessageBytes) + "; it is kept as a row that says it was too large");
  auto entry = std::make_shared<Received>();
  entry->model = model;
  entry->ready = true;
  dataManager::sharedManager()->insertSingleChatData(model);
  received_.push_back(entry);
  handOver();
}

void ZQRJSObjectManagement::decodeOnceFiled(const std::shared_ptr<Received>& entry) {
  toDecode_.push_back(entry);
  if (toDecode_.size() > 1) return;
  // The rows of this turn and those queued behind it (a burst) committed,
  // then their decodings asked for, in arrival order.
  std::weak_ptr<ZQRJSObjectManagement> weak = weak_from_this();
  const uint64_t chat = closedChats_;
  platform::RunLoop::main().post([weak, chat] {
    auto engine = weak.lock();
    if (!engine || engine->closedChats_ != chat) return;
    dataManager::sharedManager()->commitBatch();
    auto asks = std::move(engine->toDecode_);
    engine->toDecode_.clear();
    for (const auto& entry : asks) engine->askDecoder(entry);
  });
}

void ZQRJSObjectManagement::askDecoder(const std::shared_ptr<Received>& entry) {
  if (!mWebView_) return;
  entry->refused = false;
  // The decoder answers on a later turn of the main loop, in the order the
  // decodings were asked for; a burst's answers come one after another and
  // their rows go into the store together.
  std::weak_ptr<ZQRJSObjectManagement> weak = weak_from_this();
  const uint64_t chat = closedChats_;
  mWebView_->evaluateJavaScriptOutcome("KernelCore.StringDecoder(" + jsStringLiteral(entry->received) + ")",
                                       [weak, chat, entry](const ZQRWebView::ScriptOutcome& outcome) {
                                         auto engine = weak.lock();
                                         if (!engine || engine->closedChats_ != chat) return;
                                         engine->decoderAnswered(entry, outcome);
                                       });
}

void ZQRJSObjectManagement::decoderAnswered(const std::shared_ptr<Received>& entry,
                                            const ZQRWebView::ScriptOutcome& outcome) {
  if (outcome.refused) {
    // Ran nothing: it waits, and the messages after it with it.
    entry->refused = true;
    if (!refusedRetry_) {
      std::weak_ptr<ZQRJSObjectManagement> weak = weak_from_this();
      refusedRetry_ = platform::RunLoop::main().postAfter(kRefusedRetrySeconds, [weak] {
        auto engine = weak.lock();
        if (!engine) return;
        engine->refusedRetry_.reset();
        // The first of them tries whether the page runs again; the rest
        // follow once it did.
        for (const auto& waiting : engine->received_) {
          if (waiting->refused) {
            engine->askDecoder(waiting);
            return;
          }
        }
      });
    }
    return;
  }
  auto& model = *entry->model;
  if (outcome.ok()) {
    const auto text = readableText(*outcome.text);
    model.setContent(text);
    model.undecoded = false;
    // The row takes its text in place, whether the page shows it yet or not;
    // a message the store has not taken yet is filed with it.
    dataManager::sharedManager()->setDecoded(entry->model);
  }
  // Still unreadable: the row stays as it came, for the next opening.
  entry->ready = true;
  // The page ran a decoding: those it refused may run now.
  askRefusedAgain();
  handOver();
}

void ZQRJSObjectManagement::askRefusedAgain() {
  bool any = false;
  for (const auto& entry : received_) any = any || entry->refused;
  if (!any) return;
  if (refusedRetry_) refusedRetry_->invalidate();
  refusedRetry_.reset();
  // Copied: an answer never comes inside the call, but the queue is the
  // loop's to change.
  const auto waiting = received_;
  for (const auto& entry : waiting) {
    if (entry->refused) askDecoder(entry);
  }
}

void ZQRJSObjectManagement::decodeStoredAgain() {
  const size_t room = kMaxReceived > received_.size() ? kMaxReceived - received_.size() : 0;
  if (room == 0) return;
  // Rows of this chat's own messages wait for their decoder already.
  std::set<int64_t> waiting;
  for (const auto& entry : received_) {
    if (entry->model->storeId) waiting.insert(*entry->model->storeId);
  }
  for (const auto& model : dataManager::sharedManager()->undecodedRows(currentUid(), room)) {
    if (!model->storeId || waiting.count(*model->storeId)) continue;
    auto entry = std::make_shared<Received>();
    entry->model = model;
    entry->received = model->content().value_or("");
    entry->toPage = false;
    received_.push_back(entry);
    askDecoder(entry);
  }
  publishWaiting();
}

void ZQRJSObjectManagement::handOver() {
  // The page's receiver may close the chat or bring more messages: the
  // loop alone takes entries off the queue.
  if (handingOver_) return;
  handingOver_ = true;
  const uint64_t chat = closedChats_;
  while (!received_.empty() && received_.front()->ready && closedChats_ == chat) {
    auto entry = received_.front();
    received_.pop_front();
    if (entry->toPage && passModelTool_) passModelTool_(entry->model);
  }
  handingOver_ = false;
  if (received_.empty()) surplusReported_ = false;
  publishWaiting();
}

void ZQRJSObjectManagement::publishWaiting() {
  if (waiting_) waiting_->store(received_.size());
}

void ZQRJSObjectManagement::insertChatAcceptModel(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  dataManager::sharedManager()->insertSingleChatData(model);
}

void ZQRJSObjectManagement::closeChat(uint64_t chat) {
  if (chat == closedChats_) closeChat();
}

void ZQRJSObjectManagement::closeChat() {
  isConnect_ = false;
  // What the closed chat still had to decode stays filed as it came (or
  // waits in the store to be), for the next chat to decode; none of its
  // page's runs run any more.
  received_.clear();
  toDecode_.clear();
  ++closedChats_;
  if (refusedRetry_) refusedRetry_->invalidate();
  refusedRetry_.reset();
  decodeStored_ = false;
  surplusReported_ = false;
  publishWaiting();
  if (!mWebView_) return;
  auto view = std::move(mWebView_);
  mWebView_.reset();
  // Decodings and other runs still queued for the closed chat go unrun.
  view->webView()->dropQueuedScripts();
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

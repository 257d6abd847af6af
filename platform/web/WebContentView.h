#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/HttpTransport.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/RunLoop.h"
#include "platform/script/PageContext.h"
#include "platform/script/PageScriptWindow.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace qf::uikit {

// The error of an address no loader takes (an unknown scheme, no address).
inline constexpr int kWebErrorUnsupportedURL = -1002;
// A file the load may not read.
inline constexpr int kWebErrorNoPermissionsToReadFile = -1102;
// A load the view refused on its way (its navigation policy said no to a
// redirect, or the view itself would not follow it); no load replaced it.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr int kWebErrorFrameLoadInterruptedByPolicyChange = 102;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

enum class URLRequestCachePolicy {
  UseProtocolCachePolicy = 0,
  ReloadIgnoringLocalCacheData = 1,
  ReturnCacheDataElseLoad = 2,
  ReturnCacheDataDontLoad = 3,
};

// A navigation as the page starts it: the request, the document it belongs
// to and whether it is the main frame's own.
struct WebNavigation {
  platform::HttpRequest request;
  std::string mainDocumentURL;
  bool mainFrame = true;
  WebViewNavigationType type = WebViewNavigationType::Other;
};

// What one load asked for, kept for tests (never logged: queries, headers
// and tokens are in it).
struct WebLoadRecord {
  std::string url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
  double timeout = 0;  // seconds, for the whole load
};

// What both web-view kinds share: loading main-frame documents (http and
// https through the shared transport with the shared cookie jar, file URLs
// from disk), every load and redirect asked of the kind's navigation
// policy, at most kMaxRedirects redirects followed by the view itself (only
// the User-Agent goes along), history, and a scroll view. An http(s)
// address is fetched as platform::parseUrl reads it (an address it cannot
// read fails), under the connection policy; a page shown from http(s) never
// navigates to a file URL. A load, its redirects together, ends at its
// time-out: the request's own, else the default (kDefaultTimeoutInterval,
// as a phone's URL request has); one that passes fails the load as timed out.
//
// Each main-frame document gets a fresh PageContext before its load
// finishes: a heap in a script host process of its own, which the client
// ends when a run outlasts its time limit by the grace (the limits' grace,
// else the "scriptHostGraceMs" setting); the document's later runs then
// fail until the next document. It offers only `window`/`self`, `document.title`,
// `document.cookie` (the jar's cookies for the document that are not
// HttpOnly), `document.body.offsetHeight`, `navigator.userAgent` and the
// panels `alert`/`confirm`/`prompt`, plus what the kind adds; it runs the
// page script a test attached to the document's address. Scripts that come
// with loaded content never run. A test plays the rest of a page through
// WebPageDriver.
//
// A page's panel (alert, confirm, prompt) is answered exactly once. A run
// of page script waits in its script host for an answer that comes later
// (the user taps the alert's button) while the client's loop goes on; the
// run goes on, on a later turn, once the answer came. Meanwhile the document is busy: the
// page's next scripts (the client's evaluations, a test's page script) run
// after it, in order, as a phone's web view holds them while a panel is up.
// A panel nothing answers (its answer dropped, the document replaced or the
// view released while it waits, a run that cannot wait) reads as dismissed:
// alert done, confirm false, prompt null.
//
// The view's runs together have a budget of script time over a window (the
// limits' windowBudget per window, across its documents): past it every run
// fails at once as past its time limit, with one Warning per window. A run
// costs the window what the client waited for it on the limits' clock
// (none: the steady clock, in a scripted run too, where the main loop's
// clock is virtual and a run would cost nothing), or what its heap counted
// where the heap's clock moves by work and that is more. Once the runs
// since the main loop last turned add up to the yield slice, counted the
// same way on the limits' clock or else the main loop's, the next
// evaluation waits for a later turn, so that a burst of slow runs leaves
// room for the person's input. A page leaving the screen fails what it
// still had queued.
class WebContentView : public View {
 public:
  static constexpr const char* kUserAgentDefaultsKey = "UserAgent";
  static constexpr size_t kMaxDocumentBytes = 8u << 20;
  static constexpr int kMaxRedirects = 5;
  // What a URL request waits when it names no time-out of its own.
  static constexpr double kDefaultTimeoutInterval = 60;

  ~WebContentView() override;

  // Asks the policy (navigation type Other, main frame) and loads; a
  // request whose timeout is 0 waits the default.
  void loadRequest(platform::HttpRequest request,
                   URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy);
  // The page starts a navigation. Returns the policy's answer; an allowed
  // main-frame navigation loads, an allowed sub-frame one is only recorded.
  bool startNavigation(WebNavigation navigation);
  // Cancels the load under way (it fails with -999). A load replaced by a
  // newer one fails with -999 at once, while isLoading() is still true.
  void stopLoading();
  // Shows `html` as the document at `baseURL` ("about:blank" when empty):
  // nothing is fetched, and the load finishes on the next turn.
  void loadHTMLString(const std::string& html, const std::string& baseURL);

  // Shows `data` as the document at `baseURL`, as loadHTMLString does (the
  // stand-in reads any type as the page's markup).
  void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                const std::string& baseURL);

  bool isLoading() const { return task_ != nullptr || pending_ || replacing_; }
  bool canGoBack() const { return historyIndex_ > 0; }
  bool canGoForward() const { return historyIndex_ + 1 < static_cast<long>(history_.size()); }
  void goBack();
  void goForward();
  void reload();

  // The request of the last load that started.
  const std::optional<platform::HttpRequest>& request() const { return request_; }
  // The document shown: its address and text ("" before any finished load).
  const std::string& documentURL() const { return documentURL_; }
  const std::string& documentText() const { return document_; }
  const std::vector<WebNavigation>& subFrameNavigations() const { return subFrames_; }
  const std::vector<WebLoadRecord>& loads() const { return loads_; }
  const std::vector<std::string>& history() const { return history_; }

  // Made on first use; the view's only direct subview besides what a
  // caller adds. It fills the view, whatever size the view takes later.
  const std::shared_ptr<ScrollView>& scrollView();
  void layoutSubviews() override;

  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  // A run of the shown document waits for a panel's answer.
  bool waitingForPanel() const;
  // The page's scripts fail with this message (none: they work again).
  void setScriptError(std::optional<std::string> message) { scriptError_ = std::move(message); }
  // The driver's table: a script listed here answers its value unrun.
  void setScriptAnswer(const std::string& script, std::optional<nlohmann::json> value);
  // Replaces the measured "document.body.offsetHeight" (none: measured).
  void setBodyOffsetHeight(std::optional<double> height) { bodyHeightOverride_ = height; }
  // Runs page script in the shown main-frame document, as the page itself
  // would (a host function it calls runs on the calling thread). While the
  // document is busy with a panel, and when the script itself stops at one,
  // the answer is kWaiting and the script runs or goes on later; `done`
  // then gets its result once it has ended (also at once when it ends now).
  platform::script::PageRunResult runPageScript(
      const std::string& script, std::function<void(const platform::script::PageRunResult&)> done = {});
  // Errors of the page scripts and user scripts the documents ran.
  const std::vector<std::string>& pageScriptErrors() const { return pageErrors_; }
  // The page's runs not yet started fail at once (the page or the chat it
  // serves went away).
  void dropQueuedScripts();
  void pageWillGoAway() override;

  // Plays a sub-frame's load finishing while the main one goes on.
  virtual void finishSubFrameLoad() = 0;
  // Ends the load under way, or the shown document, with `error`;
  // `provisional`: before any document arrived.
  void failLoad(const platform::HttpError& error, bool provisional);

  // What the deployment asks of each http(s) connection of a page, load or
  // redirect, before it is sent: the policy may set the request's pins or
  // take its cookie jar away, or refuse it with the error the load fails
  // with. None: every host keeps the system's trust.
  using ConnectionPolicy =
      std::function<std::optional<platform::HttpError>(platform::HttpRequest&, const platform::UrlParts&)>;
  static void setConnectionPolicy(ConnectionPolicy policy);
  // Whether a page shown from `documentURL` may navigate to `url`: an
  // http(s) page never reaches a local file.
  static bool mayNavigate(const std::string& documentURL, const std::string& url);

  // The CA bundle (PEM) that replaces the system's trust anchors; none
  // restores them.
  static void setTrustedCaBundle(std::optional<std::filesystem::path> bundle);
  // The User-Agent of page loads and of navigator.userAgent, read at each
  // load: the registered "UserAgent" default, else the setting.
  static std::string userAgent();
  // The text of the document's title element, or none when it has none.
  static std::optional<std::string> titleOfDocument(const std::string& html);
  // The local path a file URL names, its escapes decoded; none for another
  // scheme or host, or broken escapes.
  static std::optional<std::filesystem::path> localPathOf(const std::string& fileURL);
  // The answer to "document.body.offsetHeight" for a document at a width:
  // the text of the body wrapped with the stand-in's text metrics (16 pt, a
  // line break for each block element) plus 8 points of margin above and
  // below; 0 without a body text.
  static double bodyOffsetHeight(const std::string& html, double width);
  // The text a document's body shows: a line for each block element and
  // <br>, runs of white space one blank, no script, style or head; "" for
  // none, or for a document over kMaxDocumentBytes.
  static std::string bodyTextOf(const std::string& html);

  // Page scripts, process-wide: the one attached to an address runs in each
  // main-frame document loaded from it (query included, fragment not).
  static void attachPageScript(const std::string& url, const std::string& script);
  static void clearPageScripts();
  // The limits of each document's context (tests set small ones).
  static void setScriptLimits(platform::script::PageLimits limits);
  static platform::script::PageLimits scriptLimits();
  // The time-out of loads that name none (tests set a short one).
  static void setDefaultTimeoutInterval(double seconds);
  static double defaultTimeoutInterval();

  // Misuse a test must see (a panel answered twice or never, a wait that
  // nothing can end) goes here; by default it is one Warning line and the
  // client goes on (a panel never answered reads as dismissed). Tests
  // install their own, which may fail the test.
  using MisuseHandler = std::function<void(const std::string& message)>;
  static void setMisuseHandler(MisuseHandler handler);
  static void reportMisuse(const std::string& message);
  // One turn of the main loop for a synchronous wait on the main thread;
  // false when nothing came: on the virtual clock that means nothing is
  // left that could end the wait, which is reported as misuse.
  static bool runMainLoopOnce();

  std::string describeContent() const override;

 protected:
  WebContentView();

  // The kind's navigation policy; `redirect` for a redirect of the load
  // under way.
  virtual bool decideNavigation(const WebNavigation& navigation, bool redirect) = 0;
  virtual void loadDidStart() = 0;
  virtual void loadDidFinish() = 0;
  virtual void loadDidFail(const platform::HttpError& error, bool provisional) = 0;
  // The kind's own objects in a new document's context, and what runs at
  // its end (after the attached page script).
  virtual void prepareContext(platform::script::PageContext&) {}
  virtual void scrollViewCreated(ScrollView&) {}
  virtual void documentDidEnd(platform::script::PageContext&) {}
  enum class PanelKind { Alert, Confirm, Prompt };
  // The page's answer to a panel nothing could answer: alert done, confirm
  // false, prompt null.
  static nlohmann::json dismissedAnswer(PanelKind kind);
  struct PanelState;
  // The one answer to a page's panel, at once or later, from any copy:
  // null for an alert, a boolean for a confirm, a text or null for a
  // prompt. A second answer is misuse and ignored; when the last copy goes
  // away unanswered that is misuse too, and the page reads the panel as
  // dismissed.
  class PanelCompletion {
   public:
    explicit PanelCompletion(std::shared_ptr<PanelState> state);
    void operator()(nlohmann::json answer) const;
    void dismiss() const;

   private:
    struct Keeper;
    std::shared_ptr<Keeper> keeper_;
  };
  // The kind shows the page's panel; the completion comes at once or later.
  virtual void showPanel(PanelKind kind, const std::string& message, const std::string& defaultText,
                         PanelCompletion completion) = 0;
  // Runs script in the shown document as one of the page's tasks: at once,
  // or after the run that waits for a panel. `done` gets the result once,
  // at once or when the task has run; the answer is kWaiting while it has
  // not ended. `yields`: an evaluation, which waits for a later turn once
  // the page's recent runs took their slice.
  platform::script::PageRunResult runPageTask(const std::string& script,
                                              std::function<void(const platform::script::PageRunResult&)> done,
                                              bool yields = false);
  // One run of the shown document outside the task queue, within the
  // page's window.
  platform::script::PageRunResult runCharged(const std::string& script);
  // An evaluation asked now on the main thread would wait for a later turn.
  bool evaluationWaits() const;

  // A readable http(s) address of a request written as it will be fetched,
  // so the policy sees what the fetch will reach.
  static void readAddress(platform::HttpRequest& request);
  // A navigation the policy allowed: the main frame's loads, a sub-frame's
  // is recorded.
  void proceed(WebNavigation navigation);
  // Before the attached page script of a new main-frame document.
  virtual void documentDidStart(platform::script::PageContext&) {}
  // A navigation of the main frame that the policy allowed.
  void loadMainFrame(platform::HttpRequest request, URLRequestCachePolicy cachePolicy, bool historyMove);
  // The shown document's context (a blank document's before any load).
  platform::script::PageContext& context();
  platform::script::PageContext* existingContext() { return context_.get(); }
  void recordScript(const std::string& script) { scripts_.push_back(script); }
  const std::optional<std::string>& scriptError() const { return scriptError_; }
  std::optional<std::optional<nlohmann::json>> tableAnswer(const std::string& script) const;
  std::weak_ptr<WebContentView> weakSelf() {
    return std::static_pointer_cast<WebContentView>(sharedView());
  }
  void recordPageError(const std::string& what) { pageErrors_.push_back(what); }

 private:
  void send(platform::HttpRequest request, uint64_t generation);
  void loadFile(const platform::HttpRequest& request, uint64_t generation);
  // Shows a reply that arrived whole, whatever its status, or follows it as
  // a redirect; a broken one (cut short, its head refused) fails the load.
  void finish(uint64_t generation, const platform::HttpOutcome& outcome);
  bool followRedirect(uint64_t generation, const platform::HttpOutcome& outcome);
  void failNow(const platform::HttpError& error, bool provisional);
  // Ends the load under way as refused on its way (no other load replaces it).
  void refuseLoad(const std::string& why);
  // A load's outcome reported on a later turn, as the transport would.
  void completeLater(platform::HttpOutcome outcome, uint64_t generation);
  // The request as it is sent: the address as read, the jar, the policy's
  // pins; the error when it may not be sent.
  std::optional<platform::HttpError> prepareWebRequest(platform::HttpRequest& request);
  void commitDocument(const std::string& url, std::string text);
  void cancelUnderway();
  // A panel's call from the page: the answer, at once or after the run
  // waited for it.
  static void askPanel(const std::weak_ptr<WebContentView>& weak, PanelKind kind, const std::string& message,
                       const std::string& defaultText, platform::script::PageContext::Reply reply);
  struct PageTask {
    std::string script;
    std::function<void(const platform::script::PageRunResult&)> done;
  };
  // Starts the task's run; when it waits for a panel, it is the run under
  // way until it ends.
  platform::script::PageRunResult startTask(PageTask task);
  // A run's time on the window's clock and on the turn's.
  struct RunSpent {
    platform::script::PageScriptWindow::Duration window{};
    platform::script::PageScriptWindow::Duration turn{};
  };
  struct RunStart {
    std::chrono::steady_clock::time_point window;
    std::chrono::steady_clock::time_point turn;
  };
  RunStart startWatch() const;
  RunSpent spentSince(const RunStart& start) const;
  // `spent`, each clock raised to what the heap counted of the run.
  RunSpent withHeapTime(RunSpent spent, const platform::script::PageRunResult& result) const;
  // Gives the waiting run its panel's answer; what the run spent since.
  RunSpent resumeWaitingRun(const std::shared_ptr<PanelState>& state);
  // The run under way ended: its task is done.
  void finishWaitingRun();
  // What the run's heap counted of its time, where that counts.
  platform::script::PageScriptWindow::Duration heapTimeOf(const platform::script::PageRunResult& result) const;
  // Starts the queued tasks in order until one waits.
  void driveTasks();
  void answeredWhileWaiting(const std::shared_ptr<PanelState>& state);
  // The shown document goes away: a waiting run goes on with the panel
  // dismissed to its end, queued tasks fail.
  void endTasks();
  // The failed result of a run the page's window refuses; none: admitted.
  std::optional<platform::script::PageRunResult> refusedRun();
  void chargeRun(const RunSpent& spent);
  // The queued tasks go on from a timer a little later.
  void scheduleYield();

  std::optional<platform::HttpRequest> request_;
  std::shared_ptr<platform::HttpTask> task_;
  bool pending_ = false;  // a file or HTML load, finishing on a later turn
  bool replacing_ = false;  // a replaced load's failure is being reported
  uint64_t generation_ = 0;
  std::string documentURL_;
  std::string document_;
  std::string shownText_;  // the body's text, for the dump
  std::string documentAgent_;
  std::unique_ptr<platform::script::PageContext> context_;
  std::vector<WebNavigation> subFrames_;
  std::vector<WebLoadRecord> loads_;
  std::vector<std::string> scripts_;
  std::vector<std::string> pageErrors_;
  std::map<std::string, std::optional<nlohmann::json>> answers_;
  std::optional<std::string> scriptError_;
  std::optional<double> bodyHeightOverride_;
  std::vector<std::string> history_;
  long historyIndex_ = -1;
  std::optional<long> historyTarget_;
  int redirects_ = 0;
  // The load under way ends by then, every hop of its redirects together.
  std::chrono::steady_clock::time_point loadDeadline_;
  std::shared_ptr<platform::CookieJar> jar_;  // the first request's, for its redirects
  std::shared_ptr<ScrollView> scrollView_;
  // The run under way (it waits for waitingPanel_), what it ended with once
  // it has, and the tasks after it.
  bool running_ = false;
  std::shared_ptr<std::optional<platform::script::PageRunResult>> runningResult_;
  RunSpent runningCharged_;
  std::function<void(const platform::script::PageRunResult&)> runningDone_;
  std::shared_ptr<PanelState> waitingPanel_;
  std::vector<PageTask> queuedTasks_;
  bool endingTasks_ = false;
  // The tasks not yet started end with `why`, and a pending turn is called off.
  void failQueuedScripts(const std::string& why);
  platform::script::PageScriptWindow window_;
  // What a turn's slice is counted on; none: the window's clock.
  platform::script::ScriptBudget::Clock turnClock_;
  platform::script::PageScriptWindow::Duration yieldSlice_;
  bool heapTimeCounts_ = false;
  // Script time of the runs since the main loop last turned, as a task
  // posted after the first of them found.
  platform::script::PageScriptWindow::Duration sinceTurn_{};
  bool turnPosted_ = false;
  std::shared_ptr<platform::Timer> yieldTimer_;
};

}  // namespace qf::uikit

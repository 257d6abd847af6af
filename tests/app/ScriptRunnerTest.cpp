/*
 * Feeds short scripts, as text, to a script runner and checks its exit status, its output and its
 * error lines. The earlier tests look at the runner itself, largely through commands they
 * register: how words split, when posted work and timers run, and how failures and unfinished
 * lines are reported. The later tests put a page, a wallet order, a photo picker or a web view on
 * a window and drive it with screen commands. What is on screen lives outside the runner, so one
 * run can act on what an earlier run left behind.
 */
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/LaunchHooks.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/ImagePickerController.h"
#include "platform/partners/WalletSdk.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebContentView.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "web/ZQRWebView.h"

namespace qf::app {
namespace {

// Wraps the runner for one-line use. The streams belong to the fixture and not to a run, so a test
// that runs several scripts clears them itself before it compares whole texts.
class ScriptRunnerTest : public qf::testing::RuntimeFixture {
 protected:
  // Builds a new runner for each script, so line numbers start again at 1. Returns the status: 0
  // when the script ended well, 1 when a line failed.
  int run(const std::string& script) {
    std::istringstream in(script);
    ScriptRunner runner(out_, err_);
    return runner.run(in);
  }
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST(ScriptRunnerWordsTest, SplitsAtBlanksAndKeepsQuotedBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // The rows fix the less obvious rules: a quoted empty string is a word of its own, a hash inside
  // a word starts no comment, a backslash keeps a quote literal, and the carriage return of a
  // Windows line end is dropped.
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"# a comment", {}},
      {"  advance   2.5  ", {"advance", "2.5"}},
      {"type \"two words\" plain", {"type", "two words", "plain"}},
      {R"(type "say \"hi\"" "")", {"type", "say \"hi\"", ""}},
      {"type a#b", {"type", "a#b"}},
      {"open native://home?tab=1\r", {"open", "native://home?tab=1"}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto words = ScriptRunner::splitWords(c.line, &error);
    // Must be an ASSERT, because the next line dereferences the optional. Blank and comment lines
    // give an empty list here, not an empty optional; that is kept for malformed lines.
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
  std::string error;
  EXPECT_FALSE(ScriptRunner::splitWords("type \"open", &error).has_value());
  EXPECT_EQ(error, "unterminated quote");
}

TEST_F(ScriptRunnerTest, RegisteredCommandsGetTheirWordsAndRunTheirWorkBeforeTheNextLine) {
  registerScriptCommand("test-note", "test-note WORDS...", [](const std::vector<std::string>& args, ScriptContext& c) {
    for (const auto& a : args) c.out << "[" << a << "]";
    c.out << "\n";
    // Work the command starts runs before the next line is read.
    auto* out = &c.out;
    // The posted work runs after the handler has returned, so it holds the address of the stream
    // and not the context reference.
    platform::RunLoop::main().post([out] { *out << "posted\n"; });
    return std::optional<std::string>();
  });
  EXPECT_EQ(run("test-note \"two words\" x\ndump\n"), 0) << err_.str();
  const std::string out = out_.str();
  // One search string pins the whole order: the handler's own output, then the posted work, then
  // the echo of the next line.
  EXPECT_NE(out.find("[two words][x]\nposted\n> dump"), std::string::npos) << out;
}

// An editor that saves UTF-8 with a byte-order mark puts it before the first
// command, where it prints as nothing.
TEST_F(ScriptRunnerTest, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
  registerScriptCommand("test-bom", [](const std::vector<std::string>& args, ScriptContext& c) {
    for (const auto& a : args) c.out << "[" << a << "]";
    c.out << "\n";
    return std::optional<std::string>();
  });
  // The three bytes of the UTF-8 byte-order mark. Left in place, they would become part of the
  // first command's name and the lookup would miss it.
  const std::string mark = "\xEF\xBB\xBF";
  // Covers a registered command and the built-in dump. The expected echo starts right after the
  // prompt, so the mark must be gone from the echoed line too.
  const std::pair<std::string, std::string> cases[] = {
      {mark + "test-bom a\ndump\n", "> test-bom a\n[a]\n> dump\n"},
      {mark + "dump\n", "> dump\n"},
  };
  for (const auto& [script, out] : cases) {
    out_.str("");
    err_.str("");
    EXPECT_EQ(run(script), 0) << err_.str();
    // rfind from position 0 finds the text only at the very start, which makes this a prefix
    // check; the body that dump prints afterwards is left out of the comparison.
    EXPECT_EQ(out_.str().rfind(out, 0), 0u) << out_.str();
  }
}

TEST_F(ScriptRunnerTest, TimersFireOnlyWhenTheScriptAdvancesPastThem) {
  registerScriptCommand("test-later", [](const std::vector<std::string>& args, ScriptContext& c) {
    auto* out = &c.out;
    platform::RunLoop::main().postAfter(std::stod(args.at(0)), [out] { *out << "fired\n"; });
    return std::optional<std::string>();
  });
  // The timer is due at 2 s. The first advance stops at 1.999 s, one millisecond short, and the
  // second adds 0.001 s to land exactly on the due time, where it must fire.
  EXPECT_EQ(run("test-later 2\nadvance 1.999\ndump\nadvance 0.001\ndump\n"), 0) << err_.str();
  const std::string out = out_.str();
  const auto fired = out.find("fired");
  ASSERT_NE(fired, std::string::npos) << out;
  // The position in the output stands for time: the timer's line must come after the first dump's
  // clock and before the second's.
  EXPECT_GT(fired, out.find("clock: 1.999 s"));
  EXPECT_LT(fired, out.find("clock: 2.000 s"));
}

TEST_F(ScriptRunnerTest, CommandFailuresStopTheScript) {
  registerScriptCommand("test-fail", "test-fail ID", [](const std::vector<std::string>& args, ScriptContext& c) {
    // usageError appends the usage text given at registration, while a plain returned string is
    // reported as it is. The first two rows below show the difference.
    if (args.size() != 1) return c.usageError("test-fail needs an id");
    return std::optional<std::string>("no view with that id");
  });
  // The return type is spelled out because a body that only throws would otherwise be deduced as
  // returning void.
  registerScriptCommand("test-throw", [](const std::vector<std::string>&, ScriptContext&) -> std::optional<std::string> {
    throw std::runtime_error("boom");
  });
  registerScriptCommand("test-quit", [](const std::vector<std::string>&, ScriptContext& c) {
    c.quitRequested = true;
    return std::optional<std::string>();
  });
  // Only a line whose words are wrong gets the command's usage.
  const std::pair<const char*, const char*> cases[] = {
      {"dump\ntest-fail 7\ndump\n", "script line 2: no view with that id\n"},
      {"dump\ntest-fail\ndump\n", "script line 2: test-fail needs an id (usage: test-fail ID)\n"},
      {"test-throw\n", "script line 1: \"test-throw\" failed: boom\n"},
  };
  for (const auto& [script, message] : cases) {
    err_.str("");
    out_.str("");
    EXPECT_EQ(run(script), 1) << script;
    EXPECT_EQ(err_.str(), message);
    EXPECT_EQ(out_.str().find("> dump", out_.str().find("> test-")), std::string::npos) << out_.str();
  }
  out_.str("");
  // A requested quit ends the run with status 0, and the dump after it prints no clock.
  EXPECT_EQ(run("test-quit\ndump\n"), 0);
  EXPECT_EQ(out_.str().find("clock:"), std::string::npos) << out_.str();
}

// A line whose work goes on after it returned (a page script behind an
// alert) must have ended by the end of the script, `quit` included: each
// line still waiting fails the run by its number.
TEST_F(ScriptRunnerTest, LinesStillWaitingWhenTheScriptEndsFailTheRun) {
  // Shared by both commands: test-wait puts its end callbacks here and test-end calls them. The
  // handlers hold it by shared pointer, so it lives as long as they do.
  auto waiting = std::make_shared<std::vector<std::function<void(const std::optional<std::string>&)>>>();
  registerScriptCommand("test-wait", [waiting](const std::vector<std::string>&, ScriptContext& c) {
    // Setting this text marks the line as unfinished although the handler returns success. It
    // becomes the error message if the script ends before endedLater is called.
    c.stillWaiting = "never ran: held";
    waiting->push_back(c.endedLater);
    return std::optional<std::string>();
  });
  registerScriptCommand("test-end", [waiting](const std::vector<std::string>& args, ScriptContext&) {
    // Without an argument the waiting lines end well; with one, its text becomes their failure.
    for (auto& ended : *waiting) ended(args.empty() ? std::nullopt : std::optional<std::string>(args[0]));
    waiting->clear();
    return std::optional<std::string>();
  });
  struct Case {
    const char* script;
    int status;
    const char* err;
  };
  for (const Case& c : {
           Case{"test-wait\ndump\ntest-wait\n", 1, "script line 1: never ran: held\nscript line 3: never ran: held\n"},
           Case{"dump\ntest-wait\nquit\n", 1, "script line 2: never ran: held\n"},
           Case{"test-wait\ntest-end\n", 0, ""},
           Case{"test-wait\ntest-wait\ntest-end\nquit\n", 0, ""},
           Case{"test-wait\ndump\ntest-end broke\ndump\n", 1, "script line 1 (ended at line 3): broke\n"},
       }) {
    SCOPED_TRACE(c.script);
    err_.str("");
    EXPECT_EQ(run(c.script), c.status);
    EXPECT_EQ(err_.str(), c.err);
    // The first two rows leave callbacks behind. They are dropped here so that test-end in a later
    // row does not call those of a finished run.
    waiting->clear();
  }
}

TEST_F(ScriptRunnerTest, DumpPrintsSectionsInOrder) {
  // Registered in the reverse of the expected order, so the test passes only if the number decides
  // the place and not the time of registration.
  LaunchHooks::registerDumpSection(50, "test-screen", [](std::ostream& o) { o << "screen body\n"; });
  LaunchHooks::registerDumpSection(-5, "test-first", [](std::ostream& o) { o << "first body\n"; });
  EXPECT_EQ(run("dump\n"), 0);
  const std::string out = out_.str();
  const auto clock = out.find("clock: ");
  const auto first = out.find("[test-first]\nfirst body\n");
  const auto screen = out.find("[test-screen]\nscreen body\n");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(screen, std::string::npos) << out;
  // The clock comes before the sections, even before one with a negative number.
  EXPECT_LT(clock, first);
  EXPECT_LT(first, screen);
}

// A page with a field, a button that asks for confirmation and a label that
// shows the answer: the screen commands of a script reach it as a person
// would, and `dump` shows it in the documented form.
class ConfirmPage : public uikit::ViewController {
 public:
  std::string className() const override { return "ConfirmPage"; }
  // These frames, and the texts set in viewDidLoad, reappear literally in the dump that the screen
  // test expects, so a change here needs the same change there.
  std::shared_ptr<uikit::TextField> phone = std::make_shared<uikit::TextField>(uikit::Rect{16, 80, 343, 44});
  std::shared_ptr<uikit::Button> send = std::make_shared<uikit::Button>(uikit::Rect{16, 140, 343, 50});
  std::shared_ptr<uikit::Label> answer = std::make_shared<uikit::Label>(uikit::Rect{16, 200, 343, 20});

  void viewDidLoad() override {
    phone->placeholder = "手机号";
    send->setTitle("发送");
    answer->setText("未发送");
    for (auto v : std::vector<std::shared_ptr<uikit::View>>{phone, send, answer}) view()->addSubview(v);
    // sharedController gives the owning pointer to this page, so the page must be held by a shared
    // pointer before its view loads; show() sees to that.
    auto self = std::static_pointer_cast<ConfirmPage>(sharedController());
    send->addTarget<ConfirmPage>(self, [](ConfirmPage& p, uikit::Control&) { p.confirm(); }, uikit::TouchUpInside);
  }
  // Reads the field when the button is tapped, so the question carries what was typed by then. The
  // answer label changes only if the confirming action runs; the cancel action has no handler.
  void confirm() {
    auto alert = uikit::AlertController::make("发送到 " + phone->text() + "?", "", uikit::AlertController::Style::Alert);
    // The action holds the page weakly, so an open alert does not keep a page alive that is
    // otherwise gone.
    std::weak_ptr<ConfirmPage> weak = std::static_pointer_cast<ConfirmPage>(sharedController());
    alert->addAction(uikit::AlertAction::make("取消", uikit::AlertAction::Style::Cancel, nullptr));
    alert->addAction(uikit::AlertAction::make("确定", uikit::AlertAction::Style::Default, [weak](uikit::AlertAction&) {
      if (auto self = weak.lock()) self->answer->setText("已发送");
    }));
    present(alert, false);
  }
};

// Adds a window to the script fixture. Window, focus and keyboard are cleared after each test,
// because the application and the keyboard are shared by the whole process.
class ScriptScreenTest : public ScriptRunnerTest {
 protected:
  void TearDown() override {
    // Focus is given up while the window still exists, since a script's tap may have left a text
    // field as first responder.
    if (auto r = uikit::Responder::currentFirstResponder()) r->resignFirstResponder();
    window_.reset();
    uikit::Application::reset();
    uikit::Keyboard::shared().reset();
    ScriptRunnerTest::TearDown();
  }
  // Puts a fresh page on screen and lays it out at once, so that a script can find and tap its
  // views without first advancing the clock.
  std::shared_ptr<ConfirmPage> show() {
    auto page = std::make_shared<ConfirmPage>();
    window_ = std::make_shared<uikit::Window>();
    window_->setRootViewController(page);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return page;
  }
  std::shared_ptr<uikit::Window> window_;
};

TEST_F(ScriptScreenTest, ScreenCommandsActOnThePageAndDumpShowsIt) {
  // Runs before any page is shown, to pin what dump prints when there is no window.
  EXPECT_EQ(run("dump\n"), 0) << err_.str();
  EXPECT_NE(out_.str().find("[screen]\n(no window on screen)\n"), std::string::npos) << out_.str();

  auto page = show();
  out_.str("");
  // The first tap finds the field by its placeholder and focuses it. The two words after type
  // arrive in the field as one text with a blank between them. The second tap opens the alert, its
  // confirming button sets the label, and the advance lets the alert leave before the dump.
  ASSERT_EQ(run("tap 手机号\ntype 138 0013\ntap 发送\nalert 确定\nadvance 1\ndump\n"), 0) << err_.str();
  EXPECT_EQ(page->phone->text(), "138 0013");
  const std::string out = out_.str();
  // Each level of the tree is indented by two more blanks. The field is still marked focused
  // because nothing after the tap took the focus away.
  const std::string screen =
      "[screen]\n"
      "<Window> (0,0,375,667) level=0 key\n"
      "  <View> (0,0,375,667)\n"
      "    <TextField> (16,80,343,44) text=\"138 0013\" placeholder=\"手机号\" focused\n"
      "    <Button> (16,140,343,50) title=\"发送\"\n"
      "    <Label> (16,200,343,20) text=\"已发送\"\n";
  EXPECT_NE(out.find(screen), std::string::npos) << out;

  // What is not on screen stops the script at its line and names what shows.
  err_.str("");
  EXPECT_EQ(run("tap 发送\nalert 删除\ndump\n"), 1);
  EXPECT_NE(err_.str().find("script line 2:"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("\"取消\", \"确定\""), std::string::npos) << err_.str();
  err_.str("");
  EXPECT_EQ(run("alert 取消\nadvance 1\ntap 注册\n"), 1);
  EXPECT_NE(err_.str().find("script line 3:"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("\"注册\""), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("\"发送\""), std::string::npos) << err_.str();
  EXPECT_EQ(page->answer->text(), "已发送");
}

// What the wallet tells the page that opened its pay page.
class WalletAnswers : public platform::partners::WalletSDKPayDelegate {
 public:
  // Joins code and compact JSON into one string, so a case can compare the whole answer: a failure
  // without a message reads as 1, a blank and an empty object.
  void walletSDKResultDidReturn(const nlohmann::json& result, int64_t resultCode) override {
    heard.push_back(std::to_string(resultCode) + " " + result.dump());
  }
  void walletSDKPayDidCancel() override { heard.push_back("cancel"); }
  std::vector<std::string> heard;
};

TEST_F(ScriptScreenTest, TheWalletCommandAnswersTheOrderOnItsPayPage) {
  auto wallet = std::make_shared<platform::partners::WalletStandIn>();
  // Installed for the whole process, hence the null install at the end of the test.
  platform::partners::WalletSDKHeader::install(wallet);
  auto page = show();
  struct Case {
    std::string line;
    std::string heard;  // "" when the line fails
    std::string error;
  } cases[] = {
      {"wallet pay", "0 {\"card_no\":\"**** 1234\",\"pay_amount\":\"150.00\"}", ""},
      {"wallet fail 余额 不足", "1 {\"error_message\":\"余额 不足\"}", ""},
      {"wallet fail", "1 {}", ""},
      {"wallet cancel", "cancel", ""},
      {"wallet pay now", "", "wallet pay takes no message"},
      {"wallet refund", "", "wallet needs pay, cancel or fail"},
      {"wallet", "", "wallet needs pay, cancel or fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto answers = std::make_shared<WalletAnswers>();
    // Every case opens its own order. The successful answer is put together from both calls: the
    // amount comes from the order and the masked card number from the card info set below.
    wallet->orderAndPay({{"amount", "150.00"}}, false, page, answers, platform::partners::BlockObjc::make());
    wallet->setSelectBankCardInfo({{"lastNo", "1234"}, {"bankCardNoMask", "**** 1234"}});
    platform::RunLoop::main().advance(1);
    err_.str("");
    const int status = run(c.line + "\nadvance 1\n");
    // A line that fails must not touch the order: nothing is reported and it still waits. The test
    // then cancels it itself, so that the next case does not start with an old order open.
    if (c.heard.empty()) {
      EXPECT_EQ(status, 1);
      EXPECT_NE(err_.str().find(c.error), std::string::npos) << err_.str();
      EXPECT_TRUE(answers->heard.empty());
      EXPECT_TRUE(wallet->hasOpenOrder()) << "the order still waits";
      wallet->reportCancel();
    } else {
      EXPECT_EQ(status, 0) << err_.str();
      EXPECT_EQ(answers->heard, std::vector<std::string>{c.heard});
    }
    run("advance 1\n");
    // The pay page may or may not still be showing, depending on the case. The advances before and
    // after let each dismissal finish.
    if (page->presentedViewController()) page->dismiss(false);
    run("advance 1\n");
  }
  err_.str("");
  // The loop has answered or cancelled every order, so even a well-formed line fails now.
  EXPECT_EQ(run("wallet pay\n"), 1) << "no order waits";
  EXPECT_NE(err_.str().find("no order waits on the wallet's pay page"), std::string::npos) << err_.str();
  platform::partners::WalletSDKHeader::install(nullptr);
}

// What the page that showed the photo picker hears.
struct PickerAnswers : platform::media::ImagePickerControllerDelegate {
  void imagePickerDidFinishPicking(platform::media::ImagePickerController& picker,
                                   const platform::media::PickedMedia& media) override {
    // Records 0 when there is no edited image, so a missing picture shows up as a wrong width
    // instead of a crash.
    widths.push_back(media.editedImage ? media.editedImage->pixelWidth() : 0);
    picker.dismiss(false);
  }
  void imagePickerDidCancel(platform::media::ImagePickerController& picker) override {
    ++cancels;
    picker.dismiss(false);
  }
  std::vector<int> widths;
  int cancels = 0;
};

TEST_F(ScriptScreenTest, CameraChoosesTheNextStillsAndPickAnswersTheShowingPicker) {
  using platform::media::CaptureStillImageOutput;
  using platform::media::ImagePickerController;
  // The blank in the file name is deliberate: the scripts can pass this path only in quotes.
  auto file = sandboxRoot() / "card photo.png";
  auto bytes = platform::media::ImageCodec().encodePNG(*uikit::Image::solid(uikit::Color::rgb(9, 9, 9), {12, 7}));
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // script reads it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string quoted = "\"" + file.string() + "\"";

  ASSERT_EQ(run("camera " + quoted + "\n"), 0) << err_.str();
  auto still = CaptureStillImageOutput::stillImageBytes();
  ASSERT_TRUE(still);
  auto image = platform::media::ImageCodec::shared().decode(*still);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 12);
  // A JPEG starts with byte 0xFF and a PNG with 0x89, so this shows the picture was encoded anew
  // and not passed on as read.
  EXPECT_EQ((*still)[0], 0xFF) << "the camera hands JPEG";

  // These run before any picker is shown. The missing file's path goes in without quotes, so it
  // has to be free of blanks to count as one word.
  struct Failure {
    std::string line, error;
  } failures[] = {
      {"camera", "camera needs one picture file"},
      {"camera " + (sandboxRoot() / "none.png").string(), "camera cannot read the picture file"},
      {"pick cancel", "no photo picker is on screen"},
      {"pick", "pick needs a picture file or cancel"},
  };
  for (const auto& f : failures) {
    err_.str("");
    EXPECT_EQ(run(f.line + "\n"), 1) << f.line;
    EXPECT_NE(err_.str().find(f.error), std::string::npos) << err_.str();
  }
  EXPECT_EQ(CaptureStillImageOutput::stillImageBytes(), still) << "a failed choice keeps the picture";

  auto page = show();
  auto answers = std::make_shared<PickerAnswers>();
  // The test keeps its own reference to the delegate, and the advance lets the presentation finish
  // before a pick line looks for the picker.
  auto present = [&] {
    auto picker = ImagePickerController::make(ImagePickerController::SourceType::SavedPhotosAlbum);
    picker->delegate = answers;
    page->present(picker, false);
    run("advance 1\n");
  };
  present();
  err_.str("");
  // An unreadable file leaves the picker open and unanswered, so the next line can still answer
  // the same one.
  EXPECT_EQ(run("pick " + (sandboxRoot() / "none.png").string() + "\n"), 1);
  EXPECT_NE(err_.str().find("pick cannot read the picture file"), std::string::npos) << err_.str();
  ASSERT_EQ(run("pick " + quoted + "\nadvance 1\n"), 0) << err_.str();
  // The width is that of the 12 by 7 picture, so the edited image keeps the full width.
  EXPECT_EQ(answers->widths, std::vector<int>{12});
  EXPECT_FALSE(page->presentedViewController());
  present();
  ASSERT_EQ(run("pick cancel\nadvance 1\n"), 0) << err_.str();
  EXPECT_EQ(answers->cancels, 1);
  EXPECT_FALSE(page->presentedViewController());
}

// A `page` line queued behind the page's turn (the client's evaluations
// used the page's slice of this one) runs once the clock moves on; left
// there by the end of the script, it says it waited for the turn, not for
// an alert.
TEST_F(ScriptScreenTest, APageLineBehindThePagesTurnSaysSo) {
  auto ticks = std::make_shared<std::atomic<int64_t>>(0);
  platform::script::PageLimits limits;
  // The slice is one millisecond and the clock below moves on by one at each reading, so a page
  // has used up its slice almost at once, however fast the machine is.
  limits.yieldSlice = std::chrono::milliseconds(1);
  // Each look at the clock is a millisecond of script.
  limits.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
  uikit::WebContentView::setScriptLimits(limits);
  auto page = std::make_shared<uikit::ViewController>();
  window_ = std::make_shared<uikit::Window>();
  window_->setRootViewController(page);
  window_->makeKeyAndVisible();
  auto web = web::ZQRWebView::initWithFrame({0, 0, 375, 600}, true);
  page->view()->addSubview(web);
  web->webView()->loadHTMLString("<html><head><title>页面</title></head></html>", "https://p.example/page");
  // Lets the page finish loading, so the rows start with a title to read.
  runUntilIdle();
  const struct Row {
    const char* script;
    int status;
    std::string err;
  } rows[] = {
      {"page document.title\n", 1,
       "script line 1: never ran: the script ended while it waited for the page's next turn (its scripts had used "
       "their 1 ms of this one; an advance of the clock gives it)\n"},
      {"page document.title\nadvance 0.1\n", 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    // These evaluations use up the page's slice of the current turn, which forces the script's own
    // page line to queue behind it.
    for (int i = 0; i < 3; ++i) web->evaluateJavaScript("document.title");
    err_.str("");
    // The first row ends with the line still queued and fails. In the second, an advance of 0.1 s
    // brings the page's next turn and the line runs.
    EXPECT_EQ(run(row.script), row.status);
    EXPECT_EQ(err_.str(), row.err);
    // Moves on to a new turn, so that work queued by this row does not weigh on the next.
    advance(1);
  }
  // The view goes first, then the default limits come back, as they are shared by all web views in
  // the process.
  web.reset();
  uikit::WebContentView::setScriptLimits({});
}

}  // namespace
}  // namespace qf::app

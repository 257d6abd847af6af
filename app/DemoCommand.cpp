// `qorfinity demo`: the client against the local sandbox backend. The
// sandbox runs as a child process; the settings written into the app's
// sandbox point every host at it and pin its certificate.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASNetworkManager.h"
#include "app/Commands.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/Runtime.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebView.h"
#include "web/chat/ZQRChatImageUpload.h"
#include "web/chat/ZQRJSObjectManagement.h"

namespace qf::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kDemoUsage[] = "usage: qorfinity demo [--sandbox DIR] [--script FILE|-] [--verbose]";
constexpr int kReadySeconds = 10;

// The first start of the demo's app sandbox, in the order a person would walk
// the app (examples/demo-first-start.script says it page by page): login and
// gesture, a fixed-term product's detail and its purchase with a coupon,
// Discover and a news item, the Mine tab's pages with the card binding road
// and the chat, the current deposit with its agreements, a purchase and a
// redemption, the transfer zone, experience money, the card change road from
// the help centre, account safety with the gesture and trade-password
// changes, settings, about, feedback and the risk questionnaire, then Home
// logged in.
// "{{fixtures}}" stands for the sandbox's fixture folder, where the camera's
// and the photo library's pictures are.
constexpr char kFirstStartScript[] =
    "idle\n"
    "dump\n"
    "drag 300,300 40,300\n"
    "drag 300,300 40,300\n"
    "drag 300,300 40,300\n"
    "tap #welcome_button\n"
    "advance 2\n"
    "dump\n"
    "tap 我的\n"
    "idle\n"
    "advance 1\n"
    "tap #accountTextField\n"
    "type 13800000000\n"
    "tap #passwordTextField\n"
    "type sandbox123\n"
    "dump\n"
    "tap #loginButton\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "drag 102.5,286.5 102.5,371.5 102.5,456.5 187.5,456.5\n"
    "advance 2\n"
    "drag 102.5,286.5 102.5,371.5 102.5,456.5 187.5,456.5\n"
    "advance 2\n"
    "idle\n"
    "tap 理财\n"
    "idle\n"
    "advance 1\n"
    "dump\n"
    "tap 稳盈精选\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 产品简介\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 投资列表\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 立即购买\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 起投金额1,000元递增金额1,000元\n"
    "tap 1\n"
    "tap 0\n"
    "tap 0\n"
    "tap 0\n"
    "dump\n"
    "tap 1张优惠券可用\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 新客加息券\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap #nextBtn\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "wallet pay\n"
    "idle\n"
    "advance 1\n"
    "dump\n"
    "tap 查看我的\n"
    "idle\n"
    "advance 1\n"
    "tap 发现\n"
    "idle\n"
    "advance 1\n"
    "dump\n"
    "tap 如何挑选定期产品\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 我的\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 我的银行卡\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 添加银行卡\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 查看支持银行\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 输入储蓄卡号\n"
    "type 6222020200112233445\n"
    "tap 输入银行预留手机号\n"
    "type 13800000000\n"
    "tap 获取验证码\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 输入验证码\n"
    "type 123456\n"
    "dump\n"
    "tap 同意并确认\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 完成\n"
    "idle\n"
    "advance 60\n"
    "idle\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 定期理财\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 优惠券\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 会员中心\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 成长值：580\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 客服中心\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    // The text box and the emoji key show no text: they are touched where
    // they are, the key above the keyboard.
    "drag 187.5,644.5 187.5,644.5\n"
    "idle\n"
    "advance 1\n"
    "type 请问定期产品可以提前赎回吗？\n"
    "drag 353,428.5 353,428.5\n"
    "idle\n"
    "advance 1\n"
    "tap 发送\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap #inputBox_BtnPic\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 从手机相册选择\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "pick \"{{fixtures}}/bank-card.png\"\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 理财\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 随心存\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 相关协议\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 立即购买\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 1元起投,1元递增\n"
    "tap 1\n"
    "tap 0\n"
    "tap 0\n"
    "tap 0\n"
    "tap 昨日年化：3.5%~4.5%\n"
    "dump\n"
    "tap 立即购买\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "wallet pay\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 查看我的\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 活期理财\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 赎回\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 最小1元,最大5,000.00元\n"
    "tap 5\n"
    "tap 0\n"
    "tap 0\n"
    "tap 赎回金额\n"
    "dump\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 1\n"
    "tap 3\n"
    "tap 5\n"
    "tap 7\n"
    "tap 9\n"
    "tap 0\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 确认\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "type 123456\n"
    "tap 确定\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 查看我的资产\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 理财\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 转让专区\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 季季盈第6期\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 投资记录\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 理财产品\n"
    "idle\n"
    "advance 1\n"
    // Experience money is offered on the platform's activity pages, which open
    // it by its route.
    "route qorfinity://Promotion/Experience\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 您有一张体验金券未使用\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 立即投资\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 确认投资\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 完成\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 我的\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 订单记录\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 帮助中心\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    // The help centre's link to a card change, as its own script follows it.
    "page native.webBroswerToApp(JSON.stringify({actionType: \"toChangeCard\"}))\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "drag 350,189 350,189\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap **** **** **** 1234\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "drag 350,239 350,239\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap **** **** **** 5678\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 输入原银行卡号\n"
    "type 6222020200001234\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "drag 360,150 360,150\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 完成\n"
    "idle\n"
    "dump\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 原卡已损坏\n"
    "idle\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 点击添加本人手持身份证和银行卡照片\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "camera \"{{fixtures}}/id-card.png\"\n"
    "tap 拍照\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "drag 187.5,620 187.5,620\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 使用照片\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 点击添加银行卡正面照片\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 从手机相册选择\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "pick \"{{fixtures}}/bank-card.png\"\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 点击添加本人身份证正面照片\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 拍照\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "drag 187.5,620 187.5,620\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 使用照片\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 点击添加本人身份证背面照片\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 从手机相册选择\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "pick \"{{fixtures}}/id-card.png\"\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 提交\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 完成\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 我的\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    // The user's name at the top of the Mine tab opens the account safety page.
    "drag 60,42 60,42\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 手势密码\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 更改手势密码\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    // The gesture changes from points 1, 4, 7, 8 to points 1, 2, 3, 6 of the grid.
    "drag 102.5,286.5 102.5,371.5 102.5,456.5 187.5,456.5\n"
    "advance 2\n"
    "dump\n"
    "drag 102.5,286.5 187.5,286.5 272.5,286.5 272.5,371.5\n"
    "advance 2\n"
    "dump\n"
    "drag 102.5,286.5 187.5,286.5 272.5,286.5 272.5,371.5\n"
    "advance 2\n"
    "idle\n"
    "dump\n"
    "tap 修改密码\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 1\n"
    "tap 3\n"
    "tap 5\n"
    "tap 7\n"
    "tap 9\n"
    "tap 0\n"
    "idle\n"
    "tap 下一步\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 2\n"
    "tap 4\n"
    "tap 6\n"
    "tap 8\n"
    "tap 0\n"
    "tap 2\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 2\n"
    "tap 4\n"
    "tap 6\n"
    "tap 8\n"
    "tap 0\n"
    "tap 2\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 确认修改\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "type 123456\n"
    "tap 确定\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 完成\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 设置\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 关于我们\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 关于我们\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "back\n"
    "idle\n"
    "advance 1\n"
    "tap 意见反馈\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "drag 187.5,300 187.5,300\n"
    "type 赎回到账时间能否在页面上显示得更清楚一些？谢谢。\n"
    "tap 提交\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 完成\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 风险测评\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 重新测评\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 31-50岁\n"
    "tap 30-100万元\n"
    "drag 187.5,600 187.5,150\n"
    "idle\n"
    "advance 1\n"
    "tap 3-5年\n"
    "tap 10%-30%\n"
    "drag 187.5,600 187.5,150\n"
    "idle\n"
    "advance 1\n"
    "tap 1至3年\n"
    "drag 187.5,600 187.5,150\n"
    "idle\n"
    "advance 1\n"
    "dump\n"
    "tap 提交\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "tap 立即投资\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "tap 首页\n"
    "dump\n"
    "quit\n";
// Later starts: the launch view or the ad the previous start cached, then
// the gesture check of the logged-in user, then Home.
constexpr char kLaterStartScript[] =
    "idle\n"
    "dump\n"
    "advance 5\n"
    "idle\n"
    "dump\n"
    "drag 102.5,252.5 187.5,252.5 272.5,252.5 272.5,337.5\n"
    "advance 2\n"
    "dump\n"
    "quit\n";

// Starts whose app sandbox holds the ad an earlier start cached: the ad is
// tapped, the gesture check, then the ad's page, whose callback raises an
// alert with the client's answer to its share.
constexpr char kAdStartScript[] =
    "idle\n"
    "dump\n"
    "tap #startup_ad\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "drag 102.5,252.5 187.5,252.5 272.5,252.5 272.5,337.5\n"
    "advance 2\n"
    "idle\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "page function shown(code, param) { alert(\"分享结果 \" + code + \" \" + param); } "
    "native.webBroswerToApp(JSON.stringify({actionType: \"share\", params: {type: \"Wechat\", param: \"demo\"}, "
    "callback: \"shown\"}));\n"
    "idle\n"
    "dump\n"
    "alert 确定\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "page alert(confirm(\"继续吗？\") ? \"选了确定\" : \"选了取消\"); alert(\"第二个提示\");\n"
    "idle\n"
    "dump\n"
    "alert 确定\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "alert 确定\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "alert 确定\n"
    "advance 1\n"
    "idle\n"
    "dump\n"
    "quit\n";

// Whether the app's user defaults hold a start-up ad's picture, as a start
// that fetched the ad and its picture leaves them.
bool holdsCachedAd(const fs::path& appSandbox) {
  std::ifstream in(appSandbox / "Library" / "Preferences" / "defaults.json");
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const json document = platform::BoundedJson::parse(text.str()).value_or(json(json::value_t::discarded));
  if (!document.is_object() || !document.contains("values") || !document["values"].is_object()) return false;
  const json& values = document["values"];
  auto it = values.find("startup_adpic");
  if (it == values.end() || !it->is_object()) return false;
  auto value = it->find("value");
  return value != it->end() && value->is_string() && !value->get<std::string>().empty();
}

fs::path executableDir() {
  std::error_code ec;
  auto self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

fs::path fixturesDir() {
  const fs::path installed = executableDir() / ".." / "share" / "qorfinity" / "sandbox";
  std::error_code ec;
  if (fs::exists(installed / "routes.json", ec)) return installed;
  return fs::path(QORFINITY_SOURCE_DIR) / "tools" / "sandbox" / "fixtures";
}

struct Sandbox {
  pid_t pid = -1;
  int input = -1;  // closing it stops the sandbox
  json ready;
};

// Starts the sandbox and reads its ready line; none when it does not come.
std::optional<Sandbox> startSandbox(const fs::path& state, std::string* error) {
  const fs::path exe = executableDir() / "qorfinity-sandbox";
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    *error = "no pipe for the sandbox";
    return std::nullopt;
  }
  const std::string fixtures = fixturesDir().string();
  const std::string stateText = state.string();
  const pid_t pid = ::fork();
  if (pid < 0) {
    *error = "cannot start the sandbox";
    return std::nullopt;
  }
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::execl(exe.c_str(), exe.c_str(), "--fixtures", fixtures.c_str(), "--state", stateText.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  Sandbox sandbox;
  sandbox.pid = pid;
  sandbox.input = in[1];
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kReadySeconds);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  sandbox.ready =
      platform::BoundedJson::parse(line.substr(0, line.find('\n'))).value_or(json(json::value_t::discarded));
  if (line.find('\n') == std::string::npos || !sandbox.ready.is_object() || !sandbox.ready.contains("tls")) {
    *error = "the sandbox did not report ready within 10 s";
    ::close(sandbox.input);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return sandbox;
}

void stopSandbox(Sandbox& sandbox) {
  ::close(sandbox.input);
  ::kill(sandbox.pid, SIGTERM);
  ::waitpid(sandbox.pid, nullptr, 0);
}

// Every host at the sandbox, https and pinning on with its certificate.
json demoSettings(const json& ready) {
  const std::string tlsHost = "127.0.0.1:" + std::to_string(ready["tls"].get<int>());
  const std::string httpHost = "127.0.0.1:" + std::to_string(ready["http"].get<int>());
  return {{"environment", 3},
          {"hosts", {{"development", tlsHost}, {"test", tlsHost}, {"preProduction", tlsHost}, {"production", tlsHost}}},
          {"pinnedCertificate", ready["certificate"]},
          {"accountService", "https://" + tlsHost},
          {"accountServiceWebHost", tlsHost},
          {"accountCentreHost", tlsHost},
          {"fileServer", "https://" + tlsHost + "/"},
          {"collector", "127.0.0.1:" + std::to_string(ready["collector"].get<int>())},
          {"collectorConfigUrl", "http://" + httpHost + "/olvan_home/config/query"}};
}

}  // namespace

int demoCommand(const std::vector<std::string>& args) {
  std::optional<fs::path> appSandbox;
  std::optional<std::string> script;
  bool verbose = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--verbose" || args[i] == "-v") {
      verbose = true;
      continue;
    }
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kDemoUsage << "\n"
                << "  --sandbox DIR    the app's data folder, kept for the next start (default: a fresh temporary\n"
                << "                   one, removed at the end)\n"
                << "  --script FILE|-  play the driver commands of FILE (or standard input) instead of the built-in\n"
                << "                   walk: examples/demo-first-start.script on the folder's first start,\n"
                << "                   demo-later-start.script on later ones, demo-ad-start.script once a start\n"
                << "                   has cached the start-up ad\n"
                << "  --verbose        also the statistics' and the account kit's info lines on standard error\n"
                << "The local backend logs each request on standard error; `qorfinity run --help` lists the\n"
                << "script commands.\n";
      return kExitOk;
    }
    if ((args[i] == "--sandbox" || args[i] == "--script") && i + 1 < args.size() && !args[i + 1].empty()) {
      if (args[i] == "--sandbox") appSandbox = args[++i];
      else script = args[++i];
      continue;
    }
    std::cerr << "qorfinity demo: bad option \"" << platform::printableText(args[i]) << "\"\n" << kDemoUsage << "\n";
    return kExitUsage;
  }
  std::error_code ec;
  const bool temporary = !appSandbox;
  if (!appSandbox) {
    std::string pattern = (fs::temp_directory_path() / "qorfinity-demo-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::cerr << "qorfinity demo: cannot make a temporary sandbox\n";
      return kExitFailure;
    }
    appSandbox = pattern;
  }
  fs::create_directories(*appSandbox, ec);
  // Before anything of the sandbox changes: a sandbox another process runs on
  // keeps its settings and its backend.
  if (auto error = platform::Runtime::lockSandbox(*appSandbox)) {
    std::cerr << "qorfinity demo: " << platform::printableText(*error, 4096) << "\n";
    if (temporary) fs::remove_all(*appSandbox, ec);
    return kExitFailure;
  }
  const fs::path settingsFile = *appSandbox / "settings.json";
  const bool firstStart = !fs::exists(settingsFile, ec);

  std::string error;
  auto sandbox = startSandbox(*appSandbox / "sandbox-state", &error);
  if (!sandbox) {
    std::cerr << "qorfinity demo: " << error << "\n";
    if (temporary) fs::remove_all(*appSandbox, ec);
    return kExitFailure;
  }
  std::ofstream(settingsFile) << demoSettings(sandbox->ready).dump(2) << "\n";
  // Only the demo trusts a certificate of its own making.
  const fs::path pem = sandbox->ready.value("pem", "");
  accountkit::RQASNetworkManager::setTrustedCaBundle(pem);
  uikit::WebView::setTrustedCaBundle(pem);
  web::chat::ZQRChatImageUpload::setTrustedCaBundle(pem);
  // The web stand-in runs no script that comes with a page, so the chat
  // server's own is attached to the address its page is served from.
  uikit::WebContentView::attachPageScript(
      "https://127.0.0.1:" + std::to_string(sandbox->ready["tls"].get<int>()) + web::chat::ZQRJSObjectManagement::kPagePath,
      platform::AtomicFile::read(fixturesDir() / "chat-sdk.js").value_or(std::string()));

  if (!script) {
    const fs::path builtIn = *appSandbox / "demo.script";
    const char* text = firstStart ? kFirstStartScript
                       : holdsCachedAd(*appSandbox) ? kAdStartScript
                                                    : kLaterStartScript;
    // The camera's and the photo library's pictures are the sandbox's.
    std::string played = text;
    static const std::string kFixtures = "{{fixtures}}";
    for (size_t at; (at = played.find(kFixtures)) != std::string::npos;) {
      played.replace(at, kFixtures.size(), fixturesDir().string());
    }
    std::ofstream(builtIn) << played;
    script = builtIn.string();
  }
  std::vector<std::string> runArgs{"--sandbox", appSandbox->string(), "--script", *script};
  if (verbose) runArgs.push_back("--verbose");
  const int status = runClient("demo", runArgs);
  stopSandbox(*sandbox);
  // A sandbox of the demo's own making goes with it.
  if (temporary) fs::remove_all(*appSandbox, ec);
  return status;
}

}  // namespace qf::app

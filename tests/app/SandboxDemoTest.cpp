#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#ifdef QORFINITY_SANDBOX_EXE

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/process/ChildProcess.h"
#include "tools/sandbox/SandboxRoutes.h"

namespace qf::app::test {
namespace {

namespace fs = std::filesystem;
using qf::testing::ChildProcess;
using nlohmann::json;

class SandboxDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("qf-demo-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  ChildProcess::Result demo() {
    return ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "app").string()});
  }
  // The demo's own folder as a whole first start leaves it, but for the
  // client's data: a start given a script that only quits makes it and
  // writes the demo's record, which then says its first walk played to its
  // end.
  static void makeTheDemosFolder(const fs::path& folder) {
    const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", folder.string(), "--script", "-"}, "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(folder / "demo.json");
    std::stringstream text;
    text << in.rdbuf();
    json record = json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(record.is_object()) << text.str();
    record["firstStartDone"] = true;
    std::ofstream(folder / "demo.json") << record.dump(2) << "\n";
  }

  fs::path dir_;
};

// One page the first start shows: the script line that opens it, what the
// first dump after that line must hold, and the requests the run must make
// for it.
struct DemoPage {
  const char* step;
  std::vector<std::string> shown;
  std::vector<const char*> requests = {};
};

// Where the demo starts its client's clock and the sandbox's dates.
constexpr char kDemoClockStart[] = "2026-12-15T02:00:00Z";
constexpr std::time_t kDemoClockSeconds = 1797300000;

// The day `days` from the demo's clock, as the sandbox dates its replies.
std::string dayFromTheDemosClock(int days) {
  const std::time_t now = kDemoClockSeconds;
  std::tm day{};
  ::localtime_r(&now, &day);
  day.tm_mday += days;
  day.tm_hour = 10;
  day.tm_isdst = -1;
  const std::time_t at = std::mktime(&day);
  ::localtime_r(&at, &day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

// The pages of the first start, in the script's order.
const std::vector<DemoPage>& firstStartPages() {
  static const std::vector<DemoPage> pages = {
      {"tap #welcome_button", {"text=\"活动专区\"", "text=\"登录查看您的资产\"", "<ZQRHomePageFinancialTableViewCell>"}},
      {"tap 我的", {"id=\"accountTextField\"", "/sandbox/flag-cn.png\""}},
      {"tap #loginButton", {"text=\"设置手势密码\""}, {"POST /SdkAccount/login", "GET /api/user/userInfo/"}},
      // The white list's answer gives the Wealth tab its transfer segment.
      {"tap 理财", {"segments=[\"理财产品\",\"转让专区\"] selected=0", "text=\"8.0%\"", "text=\"理财期限 30天\""},
       {"GET /api/app/projectsPage/v4/", "GET /api/user/app/whiteListValidate"}},
      {"tap 稳盈精选第1期",
       {"text=\"项目名称\"", "text=\"到期一次还本付息\"", "text=\"产品简介\"", "text=\"投资列表\"", "title=\"立即购买\""},
       {"GET /api/app/projectPage/v1/"}},
      // The introduction loads its investments list as it opens; its tab
      // shows them.
      {"tap 产品简介", {"text=\"稳盈精选第1期详情\"", "title=\"产品信息\" selected", "稳盈精选是珂垣金融精选的定期理财产品"},
       {"GET /api/app/displayProjectInvestments/v1/"}},
      {"tap 投资列表",
       {"title=\"投资列表\" selected", "text=\"李*华\"", "text=\"50,000元\"", "text=\"12,345.60元\""}},
      // Step one of the purchase, its amount typed on its keypad.
      {"tap 立即购买",
       {"text=\"1张优惠券可用\"", "text=\"投资限额：100,000元\"", "text=\"尾号1234\""},
       {"GET /api/app/buyPageStep1/v2/"}},
      {"tap 1张优惠券可用",
       {"text=\"选择优惠券\"", "text=\"新客加息券\"", "text=\"有效期至" + dayFromTheDemosClock(16) + "\""},
       {"GET /promotion/coupon/benefitlist/v1/"}},
      {"tap 新客加息券", {"text=\"0.5% 新客加息券\"", "text=\"预期收益(元): 17.99\""}},
      {"tap 下一步", {"text=\"确认购买\"", "text=\"0.5% 新客加息券\"", "《产品服务协议》"}, {"GET /api/app/buyPageStep2/v1/"}},
      {"tap #nextBtn", {"id=\"amount\" text=\"1000.00\""}, {"POST /api/order/orderBuy", "GET /api/order/getPayParams/"}},
      // The bank of the card the app chose comes back in the pay service's answer.
      {"wallet pay",
       {"text=\"支付结果\"", "text=\"支付完成\"", "text=\"已支付：1000.00元\"", "text=\"尾号 1234\"",
        "image=\"Wallet.bundle/ICBC\"", "text=\"工商银行\""}},
      {"tap 发现",
       {"text=\"新手专区\"", "text=\"珂垣金融说\"", "text=\"如何挑选定期产品\""},
       {"GET /api/app/finderPage/", "GET /sandbox/banner.png", "GET /sandbox/news.png"}},
      {"tap 如何挑选定期产品", {"text=\"资讯详情\"", "/sandbox/news-11.html\""}, {"GET /sandbox/news-11.html"}},
      {"tap 我的",
       {"text=\"王晓明\"", "text=\"104,000.00\"", "text=\"累计收益 3,314.00(元)\"", "text=\"活期理财\"",
        "text=\"定期理财\"", "text=\"96,000.00\"",
        "text=\"2张\"", "text=\"3张\""},
       {"GET /apiadapter/my/myselfPage/v4/"}},
      {"tap 我的银行卡", {"text=\"工商银行\"", "text=\"建设银行\""}, {"GET /api/user/myCards/v3/"}},
      // The card binding road: the supported banks, the form with the
      // certified name and ID number, the SMS code and the bound card.
      {"tap 添加银行卡",
       {"text=\"增加银行卡\"", "text=\"王晓明\"", "text=\"1101**********1234\"", "placeholder=\"输入储蓄卡号\""}},
      {"tap 查看支持银行", {"text=\"支持银行及限额\"", "text=\"农业银行\"", "text=\"50万元\""},
       {"GET /api/pay/bankCardLimits/v3/"}},
      {"tap 获取验证码", {"text=\"6222 0202 0011 2233 445\"", "title=\"59秒\" disabled"}, {"POST /api/user/sendMessageCode"}},
      {"tap 同意并确认", {"text=\"绑卡成功\"", "text=\"银行卡增加成功\"", "text=\"**** **** **** 3445\""},
       {"POST /api/user/bindCard"}},
      {"tap 定期理财",
       {"title=\"持有中\" selected", "text=\"96,000.00\"", "text=\"3,180.00\"", "text=\"稳盈精选第0期\"",
        "text=\"季季盈第8期\""},
       {"GET /api/app/myProjectPage/"}},
      {"tap 优惠券",
       {"text=\"新客加息券\"", "text=\"理财周红包\"", "text=\"单笔投资满5000元可用\"",
        "text=\"有效期至" + dayFromTheDemosClock(31) + "\""},
       {"GET /promotion/coupon/availablelist/"}},
      {"tap 会员中心",
       {"text=\"会员成长体系\"", "成长值：580", "text=\"成长值：500\"", "text=\"成长值：2000\""},
       {"GET /foundation/member/queryAllLevel2"}},
      {"tap 成长值：580",
       {"text=\"成长值记录\"", "text=\"投资稳盈精选第1期\"", "text=\"绑定银行卡\"", "text=\"" + dayFromTheDemosClock(-44) + "\""},
       {"GET /foundation/member/queryMemberDetailByAccountType"}},
      // The chat server's page is the sandbox's; the agent greets the user by
      // name, and a question sent comes back confirmed and answered.
      {"tap 客服中心",
       {"text=\"在线客服\"", "您好，客服小秋已经接受了您的请求", "text=\"您好，王晓明，请问有什么可以帮您？\""},
       {"GET /appchat/sdk/index.html"}},
      {"tap 发送", {"text=\"请问定期产品可以提前赎回吗？\"", "text=\"已收到您的留言：请问定期产品可以提前赎回吗？\""}},
      // A picture from the photo library reaches the chat server's upload.
      {"tap 从手机相册选择", {"<ZQRPicShowHengCell>"}, {"POST /appchat/media/upload"}},
      // The current deposit: the product, a purchase paid through the
      // wallet, then the user's own deposit and a redemption confirmed by
      // the trade password and an SMS code.
      {"tap 随心存",
       {"text=\"3.5%~4.5%\"", "text=\"持有时间越长，理财收益率越高\"", "text=\"90天\"", "text=\"4.5%\""},
       {"GET /api/app/currentProjectPage/v4/"}},
      {"tap 相关协议", {"text=\"随心存服务协议\"", "text=\"风险揭示书\""}},
      {"tap 立即购买", {"text=\"昨日年化：3.5%~4.5%\"", "text=\"尾号1234\"", "《随心存服务协议》"},
       {"GET /apiadapter/buy/currentBook/v1/"}},
      {"wallet pay",
       {"text=\"份额确认\"", "text=\"开始计息\"", "text=\"" + dayFromTheDemosClock(1) + "\"", "text=\"已支付：1000.00元\"",
        "text=\"工商银行\""}},
      // The user holds his current deposits in a list, each opening his deposit.
      {"tap 活期理财", {"text=\"随心存\"", "text=\"5,000.00\"", "text=\"周周存\"", "text=\"3,000.00\""},
       {"GET /api/app/currentFinancial/list/"}},
      {"tap 随心存",
       {"text=\"5,000.00\"", "text=\"128.00\"", "text=\"1~29天\"", "text=\"2,000.00\"", "title=\"赎回\""},
       {"GET /api/app/currentFinancialPage/v4/"}},
      {"tap 赎回", {"text=\"处理中金额\"", "text=\"1,000.00元\"", "placeholder=\"最小1元,最大5,000.00元\""}},
      {"tap 下一步", {"text=\"500.00\"", "text=\"请输入珂垣金融支付密码\""}},
      {"tap 0", {"text=\"密码正确\""}, {"GET /api/pay/verifyTradePassword"}},
      {"tap 确认", {"text=\"请输入验证码\"", "placeholder=\"输入短信验证码\""}, {"POST /api/order/sendMessageCode/"}},
      {"tap 确定", {"text=\"赎回结果\"", "text=\"赎回申请已受理\"", "text=\"赎回:500.00元\""},
       {"POST /api/order/redeem/"}},
      // The transfer zone, open to the white-listed user: its list and one
      // transfer with its product's description and investments.
      {"tap 转让专区",
       {"text=\"季季盈第6期\"", "text=\"转让金额20,060元\"", "text=\"剩余期限58天\"", "text=\"月月盈第12期\""},
       {"GET /transfer/list/v1/"}},
      {"tap 季季盈第6期",
       {"text=\"实付金额：20,060元\"", "text=\"持有后30天\"", "《债权转让协议》", "季季盈期限90天"},
       {"GET /transfer/detail/v1/"}},
      {"tap 投资记录", {"title=\"投资记录\" selected", "text=\"李*华\"", "text=\"50,000元\""}},
      // The claim bought: the pay page and the result ask for its price.
      {"tap 立即购买", {"id=\"amount\" text=\"20060.00\""}, {"POST /api/order/orderBuy", "GET /api/order/getPayParams/"}},
      {"wallet pay", {"text=\"已支付：20060.00元\""}},
      // Experience money: the unused coupon, its project, the order and its result.
      {"route qorfinity://Promotion/Experience", {"text=\"体验金\"", "text=\"您有一张体验金券未使用\"", "text=\"8,888.00\""},
       {"GET /promotion/taste/profit/v1/"}},
      {"tap 您有一张体验金券未使用", {"text=\"体验金项目\"", "text=\"8.8%\"", "text=\"8888元起投\"", "title=\"立即投资\""},
       {"GET /promotion/taste/project/v1/"}},
      {"tap 立即投资", {"text=\"8,888元体验金\"", "text=\"预期收益6.41元\"", "title=\"确认投资\""},
       {"GET /promotion/taste/order/v1/"}},
      {"tap 确认投资", {"text=\"投资成功，可在体验金页面查看收益\""}},
      // The Mine tab's web pages are the sandbox's own.
      {"tap 订单记录", {"text=\"订单记录\"", "/mquplatform/myorder/orderlist.html\""},
       {"GET /mquplatform/myorder/orderlist.html"}},
      {"tap 帮助中心", {"text=\"帮助中心\"", "/mquplatform/usercenter/help-center.html\"", "title=\"意见反馈\""},
       {"GET /mquplatform/usercenter/help-center.html"}},
      // The card change road, from the help centre's link: the cards, the old
      // card's number, the region, the reason and four photos from the camera
      // and the photo library, uploaded with the application.
      // Its first page fetches the regions the region page later shows.
      {"page native.webBroswerToApp(JSON.stringify({actionType: \"toChangeCard\"}))",
       {"text=\"提交换卡信息\"", "text=\"1101**********1234\"", "placeholder=\"选择原银行卡\""}, {"GET /api/extra/map"}},
      {"tap **** **** **** 5678", {"text=\"工商银行(尾号1234)\"", "text=\"建设银行(尾号5678)\""}},
      {"tap 下一步", {"text=\"输入原银行卡完整卡号\""}},
      {"tap 下一步", {"text=\"您注册珂垣账户的所在地是?\""}, {"GET /api/user/cardCertification"}},
      {"tap 完成", {"text=\"北京市 北京市\""}},
      {"tap 下一步", {"text=\"请选择您的换卡原因\"", "text=\"原卡已损坏\""}},
      {"tap 拍照", {"title=\"取消\""}},
      {"drag 187.5,620 187.5,620", {"title=\"重拍\"", "title=\"使用照片\""}},
      {"tap 从手机相册选择", {"id=\"imagePickerCancel\""}},
      {"tap 下一步", {"text=\"点击添加本人身份证正面照片\"", "title=\"提交\" disabled"}, {"POST /fdfs/uploadfile/"}},
      {"tap 提交", {"text=\"提交成功\"", "您的换卡申请将在3-5个工作日处理完成"}, {"POST /api/user/changeBindCard"}},
      // Account safety from the user's name: the gesture changed, the trade
      // password changed with an SMS code; the settings and about pages,
      // feedback and the risk questionnaire.
      {"drag 60,42 60,42",
       {"text=\"账户安全\"", "text=\"138****0000\"", "text=\"已完成\"", "text=\"已设置\"", "text=\"修改密码\""}},
      {"tap 更改手势密码", {"text=\"请输入原手势密码\"", "<GestureLockView>"}},
      {"drag 102.5,286.5 102.5,371.5 102.5,456.5 187.5,456.5", {"text=\"请绘制新的手势密码\""}},
      {"drag 102.5,286.5 187.5,286.5 272.5,286.5 272.5,371.5", {"text=\"请再次绘制新手势密码\""}},
      {"tap 修改密码", {"text=\"修改支付密码\"", "title=\"忘记支付密码?\""}},
      {"tap 下一步", {"text=\"请设置支付密码\""}, {"GET /api/pay/verifyTradePassword"}},
      {"tap 确认修改", {"text=\"请输入验证码\""}, {"POST /api/pay/sendMessageCode"}},
      {"tap 确定", {"text=\"更改支付密码成功\""}, {"POST /api/pay/setupTradePassword"}},
      {"tap 关于我们", {"text=\"关于APP\"", "text=\"欢迎页\"", "text=\"评价我们\""}},
      {"tap 关于我们", {"/mquplatform/usercenter/aboutus.html\""}, {"GET /mquplatform/usercenter/aboutus.html"}},
      {"tap 意见反馈", {"text=\"意见反馈\"", "text=\"请描述您遇到的问题或建议\""}},
      {"tap 提交", {"text=\"感谢您的反馈！\""}, {"GET /api/content/feedback"}},
      {"tap 风险测评", {"text=\"风险测评结果\"", "text=\"平衡型\""}},
      {"tap 重新测评", {"text=\"您的年龄是？\"", "text=\"31-50岁\""},
       {"GET /api/app/riskRate/v1/"}},
      {"tap 提交", {"text=\"风险测评结果\"", "text=\"平衡型\"", "title=\"立即投资\""},
       {"POST /api/user/saveRiskRateApp/"}},
      {"tap 首页",
       {"title=\"首页\" image=\"tabbar_home_focus\" selected", "text=\"104,000.00\"",
        "text=\"昨日收益 17.06元 | 累计收益 3,314.00元\"", "text=\"3.5%起\"", "text=\"6.8%\""}},
      // The staff channel on Home: the staff check, then the staff's products.
      {"tap 员工专区", {"text=\"员工理财专享\"", "placeholder=\"请输入员工账号\""}},
      {"tap 验证", {"text=\"员工专享第2期\"", "text=\"7.2%\""},
       {"POST /api/user/validateInnerEmployee", "GET /api/app/projectsPage/v"}},
      // Known as staff from then on, the user buys a staff product at its own amount.
      {"tap 员工专享第2期", {"text=\"项目名称\"", "text=\"员工专享第2期\"", "title=\"立即购买\""},
       {"GET /api/app/projectPage/"}},
      {"tap 立即购买", {"text=\"员工专享第2期\"", "text=\"投资限额：100,000元\""}, {"GET /api/app/buyPageStep1/"}},
      {"tap 下一步", {"text=\"确认购买\"", "text=\"员工专享第2期\""}, {"GET /api/app/buyPageStep2/"}},
      {"tap #nextBtn", {"id=\"amount\" text=\"2000.00\""}, {"POST /api/order/orderBuy", "GET /api/order/getPayParams/"}},
      {"wallet pay", {"text=\"支付结果\"", "text=\"已支付：2000.00元\""}},
      // Logged out: the kit's login and its find-password page, and a
      // registration of a new number through the country list, the password
      // and the SMS code to the profile and nickname pages, the profile
      // saved.
      {"tap 退出", {"id=\"accountTextField\"", "title=\"注册新帐号\""}},
      {"tap 忘记密码", {"text=\"找回密码\"", "/user/mBackPwd"}, {"GET /user/mBackPwd"}},
      {"tap 注册新帐号", {"placeholder=\"请输入手机号\"", "/sandbox/flag-cn.png\""}},
      // The country list and the flag came as the client started and are kept.
      {"tap #countryImageView", {"text=\"中国\"", "/sandbox/flag-cn.png\""}},
      {"tap 下一步", {"placeholder=\"请设置密码\""}, {"GET /sdkAccount/checkMobileExists/mobile"}},
      {"tap 下一步", {"text=\"139****0000\""}, {"GET /SdkAccount/clientSendCode"}},
      {"type 123456", {"text=\"个人信息\"", "text=\"头像\"", "id=\"profileNickname\" text=\"演示用户\"", "title=\"跳过\""},
       {"POST /sdkAccount/regUser/version/3.0"}},
      {"tap 昵称", {"text=\"昵称\"", "text=\"演示用户\"", "title=\"保存\""}},
      // A new nickname saved, then the region the wheel shows: the profile
      // saved, Home of the logged-in user again.
      {"tap 保存", {"id=\"profileNickname\" text=\"演示用户小明\""}, {"GET /sdkAccount/updateUserInfo"}},
      {"tap 地区", {"selected=[\"北京市\",\"北京市\"]"}},
      {"tap 保存",
       {"title=\"首页\" image=\"tabbar_home_focus\" selected", "text=\"104,000.00\"", "text=\"员工专区\"",
        "/sandbox/icon.png\"", "/sandbox/tile.png\""},
       {"GET /sdkAccount/updateUserInfo"}},
  };
  return pages;
}

// A run whose standard error shares its output's pipe, taken apart: the
// client's output, and the request lines the sandbox wrote meanwhile, each
// with the place in that output where it arrived. The sandbox writes a line
// in one piece, so one that lands inside a long write of the client's comes
// out whole.
struct Transcript {
  struct Request {
    size_t at;
    std::string line;
  };
  std::string out;
  std::vector<Request> requests;

  explicit Transcript(const std::string& merged) {
    static const char* const kStarts[] = {"no fixture: ", "GET /", "POST /"};
    size_t from = 0;
    for (;;) {
      size_t next = std::string::npos;
      for (const char* start : kStarts) next = std::min(next, merged.find(start, from));
      if (next == std::string::npos) break;
      const size_t end = merged.find('\n', next);
      out.append(merged, from, next - from);
      requests.push_back({out.size(), merged.substr(next, end == std::string::npos ? end : end - next)});
      if (end == std::string::npos) return;
      from = end + 1;
    }
    out.append(merged, from, std::string::npos);
  }

  // Whether a request line starting with `request` came after the output
  // up to `from` and before that after `to` (a line at `from` came before
  // what stands there).
  bool requested(const std::string& request, size_t from, size_t to) const {
    return std::any_of(requests.begin(), requests.end(), [&](const Request& r) {
      return r.at > from && r.at <= to && r.line.rfind(request, 0) == 0;
    });
  }
  bool requestedAnywhere(const std::string& text) const {
    return std::any_of(requests.begin(), requests.end(),
                       [&](const Request& r) { return r.line.find(text) != std::string::npos; });
  }
};

// The commands of an example script as the demo echoes them, its pictures in
// the fixtures folder the demo serves, which prints by name.
std::vector<std::string> exampleCommands(const std::string& name) {
  std::ifstream in(fs::path(QORFINITY_SOURCE_DIR) / "examples" / name);
  EXPECT_TRUE(in) << name;
  const std::string relative = "\"tools/sandbox/fixtures/";
  const std::string served = "\"{fixtures}/";
  std::vector<std::string> commands;
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    for (size_t at; (at = line.find(relative)) != std::string::npos;) line.replace(at, relative.size(), served);
    commands.push_back("> " + line);
  }
  return commands;
}

// The line number of a line of an example script; 0 when it has none.
int exampleLineOf(const std::string& name, const std::string& line) {
  std::ifstream in(fs::path(QORFINITY_SOURCE_DIR) / "examples" / name);
  int number = 0;
  for (std::string read; std::getline(in, read);) {
    ++number;
    if (read == line) return number;
  }
  return 0;
}

std::vector<std::string> echoedCommands(const std::string& out) {
  std::vector<std::string> commands;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("> ", 0) == 0) commands.push_back(line);
  }
  return commands;
}

// The first dump after `from`: from there to the command after that dump.
std::string firstDumpAfter(const std::string& out, size_t from) {
  const auto dump = out.find("\n> dump\n", from);
  if (dump == std::string::npos) return out.substr(from);
  const auto next = out.find("\n> ", dump + 1);
  return out.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

// Where each page's step starts in a first start's transcript, in the
// table's order; the pages' steps must all be there.
std::vector<size_t> stepStarts(const std::string& out) {
  std::vector<size_t> starts;
  size_t from = 0;
  for (const auto& page : firstStartPages()) {
    const auto step = out.find(std::string("\n> ") + page.step + "\n", from);
    if (step == std::string::npos) return starts;
    starts.push_back(step + 1);
    from = step + 1;
  }
  return starts;
}

// The requests a page asks for that did not come within its own step, up to
// the next page's: one an earlier step made does not count.
std::vector<std::string> requestsMissingFromTheirStep(const Transcript& run, size_t page,
                                                      const std::vector<size_t>& starts) {
  const size_t to = page + 1 < starts.size() ? starts[page + 1] : run.out.size();
  std::vector<std::string> missing;
  for (const char* request : firstStartPages()[page].requests) {
    if (!run.requested(request, starts[page], to)) missing.push_back(request);
  }
  return missing;
}

TEST(SandboxDemoTranscriptTest, AStepsRequestsCountOnlyWithinItsOwnOutput) {
  // The first four pages' steps. The login's step made the Wealth tab's
  // request too, the Wealth tab's own step did not: it misses it. A request
  // line that came inside a line of the client's comes out whole.
  const Transcript run(
      "> idle\n> tap #welcome_button\n> tap 我的\nGET /sdkAccount/getCurCountryInfo\n> tap #loginButton\n"
      "POST /SdkAccount/login\nGET /api/app/projectsPage/v4/a\n> idle\nGET /api/user/userInfo/x\n"
      "> tap 理财\n> dump\n<Tab"
      "GET /api/user/userInfo/y\n"
      "Bar>\n");
  EXPECT_EQ(run.out, "> idle\n> tap #welcome_button\n> tap 我的\n> tap #loginButton\n> idle\n> tap 理财\n> dump\n<TabBar>\n");
  ASSERT_EQ(run.requests.size(), 5u);
  EXPECT_EQ(run.requests[4].line, "GET /api/user/userInfo/y");
  const auto starts = stepStarts(run.out);
  ASSERT_EQ(starts.size(), 4u);
  for (size_t page = 0; page < 3; ++page) EXPECT_EQ(requestsMissingFromTheirStep(run, page, starts), std::vector<std::string>{});
  EXPECT_EQ(requestsMissingFromTheirStep(run, 3, starts),
            (std::vector<std::string>{"GET /api/app/projectsPage/v4/", "GET /api/user/app/whiteListValidate"}));
}

// Where two outputs first differ, as their lines there; empty when they
// are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream first(a), second(b);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(first, lineA));
    const bool moreB = static_cast<bool>(std::getline(second, lineB));
    if (!moreA && !moreB) return a == b ? "" : "the last line's end";
    if (moreA != moreB || lineA != lineB) {
      return "line " + std::to_string(line) + ":\n  " + (moreA ? lineA : "(none)") + "\n  " + (moreB ? lineB : "(none)");
    }
  }
}

TEST_F(SandboxDemoTest, DemoRunsOnAFreshSandboxThenFetchesAndShowsTheAd) {
  // Its standard error in its output's pipe, so that each request shows
  // under the command that made it.
  ChildProcess demoRun({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "app").string()});
  demoRun.mergeErrorIntoOutput();
  ASSERT_TRUE(demoRun.start());
  const auto merged = demoRun.finish();
  const Transcript first(merged.out);
  ASSERT_EQ(merged.status, 0) << merged.out.substr(merged.out.size() - std::min<size_t>(merged.out.size(), 4000));
  // The walk played is the example's, command for command.
  EXPECT_EQ(echoedCommands(first.out), exampleCommands("demo-first-start.script"));
  EXPECT_NE(first.out.find("<ZQRStartUpGuideView>"), std::string::npos);
  for (const char* title : {"title=\"首页\"", "title=\"理财\"", "title=\"发现\"", "title=\"我的\""}) {
    EXPECT_GE(count(first.out, title), 2u) << title;
  }
  const auto starts = stepStarts(first.out);
  ASSERT_EQ(starts.size(), firstStartPages().size())
      << "no step " << firstStartPages()[starts.size()].step << " after "
      << first.out.substr(starts.empty() ? 0 : starts.back());
  for (size_t page = 0; page < starts.size(); ++page) {
    SCOPED_TRACE(firstStartPages()[page].step);
    const std::string dump = firstDumpAfter(first.out, starts[page]);
    for (const auto& shown : firstStartPages()[page].shown) {
      EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
    }
    EXPECT_EQ(requestsMissingFromTheirStep(first, page, starts), std::vector<std::string>{});
  }
  // Home, logged in: the last screen shows the tabs and no page above them.
  const std::string last = first.out.substr(first.out.rfind("> dump"));
  EXPECT_EQ(last.find("GestureLockView"), std::string::npos) << last;
  EXPECT_EQ(last.find("accountTextField"), std::string::npos) << last;
  EXPECT_TRUE(first.requestedAnywhere("GET /api/extra/systemParams/v3/"));
  // The account kit asks for the country as the client starts.
  EXPECT_TRUE(first.requestedAnywhere("GET /sdkAccount/getCurCountryInfo"));
  EXPECT_FALSE(first.requestedAnywhere("GET /api/app/startPage/")) << "the first start shows the guide";
  EXPECT_FALSE(first.requestedAnywhere("no fixture")) << first.out;
  EXPECT_EQ(first.out.find("sandbox-sso-token"), std::string::npos);
  for (const char* failed : {"网络不给力", "网络连接失败"}) EXPECT_EQ(first.out.find(failed), std::string::npos);

  // Every host the settings name is the sandbox's.
  std::ifstream in(dir_ / "app" / "settings.json");
  std::stringstream text;
  text << in.rdbuf();
  const json settings = json::parse(text.str());
  for (const auto& [name, host] : settings["hosts"].items()) {
    EXPECT_EQ(host.get<std::string>().rfind("127.0.0.1:", 0), 0u) << name;
  }
  for (const char* key : {"accountService", "fileServer", "collectorConfigUrl"}) {
    EXPECT_NE(settings[key].get<std::string>().find("//127.0.0.1:"), std::string::npos) << key;
  }
  EXPECT_EQ(settings["collector"].get<std::string>().rfind("127.0.0.1:", 0), 0u);
  EXPECT_EQ(settings["clockStart"], kDemoClockStart) << "the dates the pages above expect count from it";

  const auto second = demo();
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(echoedCommands(second.out), exampleCommands("demo-later-start.script"));
  EXPECT_NE(second.err.find("GET /api/app/startPage/"), std::string::npos);
  EXPECT_NE(second.err.find("GET /sandbox/ad.png"), std::string::npos);
  EXPECT_EQ(second.out.find("<ZQRStartUpGuideView>"), std::string::npos);

  EXPECT_NE(second.out.find("text=\"请输入手势密码\""), std::string::npos) << "the check of the logged-in user";

  const auto third = demo();
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(echoedCommands(third.out), exampleCommands("demo-ad-start.script"));
  const std::string thirdLast = third.out.substr(third.out.rfind("> dump"));
  EXPECT_EQ(thirdLast.find("GestureLockView"), std::string::npos) << "the check passed: " << thirdLast;
  EXPECT_NE(third.out.find("<ZQRStartUpADView>"), std::string::npos);
  EXPECT_NE(third.out.find("id=\"startup_skip\""), std::string::npos);
  // The ad tapped, the gesture checked: its page shows, reached through the
  // SSO status page.
  const auto checked = third.out.find("> drag");
  ASSERT_NE(checked, std::string::npos) << third.out;
  EXPECT_EQ(third.out.find("/sandbox/banner.html\""), third.out.find("/sandbox/banner.html\"", checked))
      << "not before the check";
  EXPECT_NE(thirdLast.find("<ZQRWebView>"), std::string::npos) << thirdLast;
  EXPECT_NE(thirdLast.find("/sandbox/banner.html\""), std::string::npos) << thirdLast;
  EXPECT_NE(third.err.find("GET /sandbox/banner.html"), std::string::npos);
  // The page's share to a platform the client does not know: the answer
  // reaches the page's callback, whose alert shows until it is closed.
  const auto asked = third.out.find("> page ");
  ASSERT_NE(asked, std::string::npos) << third.out;
  const auto closed = third.out.find("> alert 确定", asked);
  ASSERT_NE(closed, std::string::npos) << third.out;
  const std::string whileShown = third.out.substr(asked, closed - asked);
  EXPECT_NE(whileShown.find("分享结果 0 demo"), std::string::npos) << whileShown;
  EXPECT_EQ(thirdLast.find("分享结果 0 demo"), std::string::npos) << "closed: " << thirdLast;
  // The page's confirm holds its script until 确定 is tapped on it; the page
  // reads YES, and its second alert waits for the first.
  const auto confirmAsked = third.out.find("> page alert(confirm", closed);
  ASSERT_NE(confirmAsked, std::string::npos) << third.out;
  std::vector<size_t> taps;
  for (size_t at = third.out.find("> alert 确定", confirmAsked); at != std::string::npos;
       at = third.out.find("> alert 确定", at + 1))
    taps.push_back(at);
  ASSERT_EQ(taps.size(), 3u) << third.out;
  const std::string steps[] = {third.out.substr(confirmAsked, taps[0] - confirmAsked),
                               third.out.substr(taps[0], taps[1] - taps[0]), third.out.substr(taps[1], taps[2] - taps[1])};
  EXPECT_NE(steps[0].find("message=\"继续吗？\""), std::string::npos) << steps[0];
  EXPECT_NE(steps[1].find("message=\"选了确定\""), std::string::npos) << steps[1];
  EXPECT_EQ(steps[1].find("第二个提示"), std::string::npos) << "the second alert waits: " << steps[1];
  EXPECT_NE(steps[2].find("message=\"第二个提示\""), std::string::npos) << steps[2];
  EXPECT_EQ(thirdLast.find("AlertControllerView"), std::string::npos) << "all answered: " << thirdLast;
  for (const auto* run : {&second, &third}) {
    EXPECT_EQ(run->err.find("no fixture"), std::string::npos) << run->err;
    // The error view and the toast of a failed request.
    for (const char* failed : {"网络不给力", "网络连接失败"}) EXPECT_EQ(run->out.find(failed), std::string::npos) << run->out;
  }
  // Standard error holds the sandbox's request lines and the client's
  // warnings, each whole on its own line, and no statistics or account kit
  // lines unless asked for.
  for (const auto* run : {&second, &third}) {
    std::istringstream lines(run->err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.rfind("GET /", 0) == 0 || line.rfind("POST /", 0) == 0 || line.rfind("qorfinity ", 0) == 0)
          << line;
    }
  }
  for (const auto* run : {&second, &third}) {
    EXPECT_EQ(run->err.find("sandbox-sso-token"), std::string::npos) << run->err;
  }

  // The first start again, on the fresh temporary folder of a demo without
  // `--sandbox`, started from another working folder, prints the same byte
  // for byte: the clock and the sandbox's dates start at the demo's time,
  // not the day's, the random draws are seeded, and the sandbox's addresses
  // and the state folder print by name, not with the ports the system gave
  // or the folder's path. The sandbox's request lines are taken out: they
  // come as requests arrive, and a request a page drops as it refreshes may
  // or may not have reached the sandbox first.
  const fs::path elsewhere = dir_ / "elsewhere", temp = dir_ / "tmp";
  fs::create_directories(elsewhere);
  fs::create_directories(temp);
  const fs::path workingFolder = fs::current_path();
  fs::current_path(elsewhere);
  ::setenv("TMPDIR", temp.c_str(), 1);
  ChildProcess again({QORFINITY_EXE, "demo"});
  again.mergeErrorIntoOutput();
  const bool started = again.start();
  ::unsetenv("TMPDIR");
  fs::current_path(workingFolder);
  ASSERT_TRUE(started);
  const auto repeated = again.finish();
  ASSERT_EQ(repeated.status, 0);
  const Transcript repeat(repeated.out);
  EXPECT_EQ(firstDifference(first.out, repeat.out), "");
  EXPECT_NE(first.out.find("\nsandbox: {state}\n"), std::string::npos);
  EXPECT_NE(first.out.find("transport: https, pinned certificate {state}/sandbox-state/"), std::string::npos);
  EXPECT_NE(first.out.find("\nresources: {resources}\n"), std::string::npos);
  EXPECT_NE(first.out.find("\n> pick \"{fixtures}/bank-card.png\"\n"), std::string::npos);
  for (const fs::path& folder : {dir_ / "app", temp}) {
    EXPECT_EQ(count(merged.out + repeated.out, folder.string()), 0u) << folder;
  }
  // Nor the checkout's own folder, so any checkout prints the same.
  for (const std::string* text : {&merged.out, &repeated.out, &second.out, &second.err, &third.out, &third.err}) {
    const size_t at = text->find(QORFINITY_SOURCE_DIR);
    EXPECT_EQ(at, std::string::npos) << text->substr(at == std::string::npos ? 0 : text->rfind('\n', at) + 1, 200);
  }
  // The third start shows the ad the second cached, at the address the
  // second start's sandbox had: by name too.
  EXPECT_NE(third.out.find("url=\"https://{sandbox}/sandbox/ad.png\""), std::string::npos) << third.out;
  for (const std::string* text : {&merged.out, &repeated.out, &second.out, &second.err, &third.out, &third.err}) {
    const size_t port = text->find("127.0.0.1");
    EXPECT_EQ(port, std::string::npos) << text->substr(port == std::string::npos ? 0 : port, 80);
  }
  EXPECT_NE(first.out.find("url=\"https://{sandbox}/sandbox/news-11.html\""), std::string::npos);

  // The client's data removed by hand, a later start shows the guide, not
  // the gesture check: its walk fails where it expected the check.
  fs::remove_all(dir_ / "app" / "Library");
  fs::remove_all(dir_ / "app" / "Keychain");
  const auto bare = demo();
  EXPECT_EQ(bare.status, 1);
  ASSERT_FALSE(echoedCommands(bare.out).empty()) << bare.err;
  EXPECT_EQ(echoedCommands(bare.out).back(), "> expect 请输入手势密码") << bare.out;
  EXPECT_NE(bare.out.find("<ZQRStartUpGuideView>"), std::string::npos) << bare.out;
  EXPECT_NE(bare.err.find("script line " + std::to_string(exampleLineOf("demo-later-start.script", "expect 请输入手势密码")) +
                          ": nothing on screen shows \"请输入手势密码\"\n"),
            std::string::npos)
      << bare.err;
}

// The sandbox's world is one person's money: Home and Mine show the
// earnings, yesterday's earnings and assets his holdings add up to; each
// current deposit holds what his list of them says, and each fixed-term
// holding is the amount of its order, on the order's detail and on the
// orders page, which lists the transfer claim he buys at its price too.
// Read from the replies the sandbox serves.
TEST_F(SandboxDemoTest, TheWorldsFiguresAddUp) {
  std::string error;
  const auto routes =
      sandbox::SandboxRoutes::load(fs::path(QORFINITY_SOURCE_DIR) / "tools" / "sandbox" / "fixtures", &error);
  ASSERT_TRUE(routes) << error;
  auto served = [&](const std::string& path) {
    const auto* route = routes->find("GET", path);
    EXPECT_TRUE(route) << path;
    return route ? sandbox::SandboxRoutes::expand(route->body, "https://h:1", kDemoClockSeconds) : std::string();
  };
  auto data = [&](const std::string& path) {
    const json reply = json::parse(served(path), nullptr, false);
    EXPECT_TRUE(reply.is_object() && reply.contains("data")) << path;
    return reply.is_object() ? reply.value("data", json::object()) : json::object();
  };
  // Fen as the pages write yuan: 96,000.00.
  auto yuan = [](int64_t fen) {
    std::string whole = std::to_string(fen / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
    char cents[8];
    std::snprintf(cents, sizeof cents, ".%02d", static_cast<int>(fen % 100));
    return whole + cents;
  };
  struct Sum {
    int64_t earnings = 0, yesterday = 0, assets = 0;
  };

  const json regular = data("/api/app/myProjectPage/v1");
  const json& fixedAccount = regular["subAccountInfoVo"];
  Sum fixed{fixedAccount["totalIncome"], fixedAccount["proceeds"], fixedAccount["assets"]};
  int64_t ordered = 0;
  std::map<std::string, int64_t> held;  // fixed-term holdings by name
  for (const json& holding : regular["page"]["dataList"]) {
    const std::string code = holding["orderCode"];
    SCOPED_TRACE(code);
    ordered += holding["orderFeeAmount"].get<int64_t>();
    held[holding["orderProjectInfo"]["projectName"]] = holding["orderFeeAmount"];
    const json detail = data("/api/app/financialPage/v1/" + code);
    EXPECT_EQ(detail["orderCode"], code);
    EXPECT_EQ(detail["orderFeeAmount"], holding["orderFeeAmount"]);
    EXPECT_EQ(detail["totalProceeds"], holding["totalProceeds"]);
  }
  EXPECT_EQ(ordered, fixed.assets) << "the fixed-term account holds its orders";

  Sum current;
  const json deposits = data("/api/app/currentFinancial/list/v1");
  for (const json& product : deposits["currentDepositProduct"]) {
    const std::string code = product["displayCode"];
    SCOPED_TRACE(code);
    const json deposit = data("/api/app/currentFinancialPage/v4/" + code);
    EXPECT_EQ(deposit["displayCode"], code);
    EXPECT_EQ(deposit["assets"], product["currentAmount"]);
    current.earnings += deposit["totalIncome"].get<int64_t>();
    current.yesterday += deposit["proceeds"].get<int64_t>();
    current.assets += deposit["assets"].get<int64_t>();
  }

  const Sum all{fixed.earnings + current.earnings, fixed.yesterday + current.yesterday, fixed.assets + current.assets};
  EXPECT_EQ(all.earnings, 331400) << "the earnings the holdings show: 3,180.00 + 128.00 + 6.00";
  const json mine = data("/apiadapter/my/myselfPage/v4/")["accountInfoVo"];
  for (const auto& [where, shown] : std::vector<std::pair<std::string, json>>{
           {"Home's assets", data("/api/app/homeAccountInfo/v1")},
           {"Home's page", data("/apiadapter/home/homePage/v1")["assets"]},
           {"Mine", mine}}) {
    SCOPED_TRACE(where);
    EXPECT_EQ(shown["totalProceeds"], all.earnings);
    EXPECT_EQ(shown["proceeds"], all.yesterday);
    EXPECT_EQ(shown["assets"], all.assets);
  }
  EXPECT_EQ(mine["redemptionProceeds"], all.earnings);
  for (const json& account : mine["subAccount"]) {
    EXPECT_EQ(account["number"], yuan(account["accountType"] == 1 ? fixed.assets : current.assets))
        << account["accountName"];
  }

  // The orders page lists what is held at the amount held.
  const std::string orders = served("/mquplatform/myorder/orderlist.html");
  size_t listed = 0;
  for (const auto& [name, amount] : held) {
    const size_t at = orders.find("<li>" + name + " 买入 ");
    if (at == std::string::npos) continue;
    ++listed;
    const std::string bought = "<li>" + name + " 买入 " + yuan(amount) + "元 ";
    EXPECT_EQ(orders.substr(at, bought.size()), bought);
  }
  EXPECT_GE(listed, 2u) << orders;
  // And the transfer claim the demo buys at the price its detail asks.
  const json claim = data("/transfer/detail/v1/token/TR1001");
  const std::string paid = "<li>" + claim["name"].get<std::string>() + " 买入 " + yuan(claim["transMoney"]) + "元 ";
  EXPECT_NE(orders.find(paid), std::string::npos) << paid << "\n" << orders;
}

TEST_F(SandboxDemoTest, DemoWithoutASandboxUsesAFreshOneAndRemovesIt) {
  // The demo's temporary sandbox is made under TMPDIR; a private one shows
  // what it leaves behind.
  const fs::path temp = dir_ / "tmp";
  fs::create_directories(temp);
  ::setenv("TMPDIR", temp.c_str(), 1);
  const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--script", "-"}, "idle\ndump\nquit\n");
  ::unsetenv("TMPDIR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("<ZQRStartUpGuideView>"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(temp));
}

// A signal mid-walk (Ctrl-C, a termination, a closed terminal) ends the demo
// tidily: its client and sandbox stopped and reaped (nothing holds its output
// open after it), its temporary folder with the keychain and the sandbox's
// key removed, and its exit status 128 + the signal's number.
TEST_F(SandboxDemoTest, ASignalMidWalkStopsTheDemoAndRemovesItsFolder) {
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    const fs::path temp = dir_ / ("tmp-" + std::to_string(signo));
    fs::create_directories(temp);
    ChildProcess demoRun({QORFINITY_EXE, "demo"});
    demoRun.setEnv("TMPDIR", temp.string());
    ASSERT_TRUE(demoRun.start());
    // Logged in, the gesture set: the walk is on its way to the Wealth tab.
    ASSERT_TRUE(demoRun.waitForOutput("\n> tap 理财\n"));
    ASSERT_FALSE(fs::is_empty(temp)) << "the demo's folder is there mid-walk";
    ASSERT_TRUE(demoRun.signal(signo));
    const auto r = demoRun.finish();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 128 + signo) << r.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

// The processes of a group that still run (a zombie waiting to be reaped has
// ended), as "pid name" each.
std::vector<std::string> runningInGroup(pid_t group) {
  std::vector<std::string> running;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    // "pid (name) state ppid pgrp …"; the name may hold blanks and parentheses.
    const size_t named = stat.rfind(')');
    if (named == std::string::npos) continue;
    std::istringstream fields(stat.substr(named + 1));
    char state = 0;
    long parent = 0, itsGroup = 0;
    if (!(fields >> state >> parent >> itsGroup) || itsGroup != group || state == 'Z' || state == 'X') continue;
    running.push_back(stat.substr(0, named + 1));
  }
  return running;
}

// A first start is done only once its walk has played to its end: one
// stopped part way, past the login and the gesture's setting, leaves the
// next start on the folder a first start, played from its beginning (the
// guide, the login, the gesture set anew), not a later start checking a
// gesture the walk never came to change.
TEST_F(SandboxDemoTest, AFirstStartStoppedPartWayLeavesTheNextAFirstStart) {
  ChildProcess stopped({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "app").string()});
  ASSERT_TRUE(stopped.start());
  ASSERT_TRUE(stopped.waitForOutput("\n> tap 理财\n"));
  ASSERT_TRUE(stopped.signal(SIGINT));
  ASSERT_EQ(stopped.finish().status, 128 + SIGINT);

  ChildProcess again({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "app").string()});
  ASSERT_TRUE(again.start());
  const bool setAnew = again.waitForOutput("text=\"设置手势密码\"");
  // Stopped there too: the rest of the walk is the first start's test's.
  again.signal(SIGINT);
  const auto r = again.finish();
  ASSERT_TRUE(setAnew) << r.out.substr(r.out.size() - std::min<size_t>(r.out.size(), 4000)) << r.err;
  EXPECT_NE(r.out.find("<ZQRStartUpGuideView>"), std::string::npos);
  EXPECT_EQ(r.out.find("请输入手势密码"), std::string::npos);
}

// A signal ignored as the demo started (`trap '' HUP`, `nohup`; a background
// start ignores SIGINT) stays ignored: sent to the whole group, as a closed
// terminal sends its hang-up, it ends neither the demo nor its client nor its
// sandbox, which serves the walk on to its end.
TEST_F(SandboxDemoTest, ASignalIgnoredAsTheDemoStartsStaysIgnored) {
  ChildProcess demoRun({"/bin/sh", "-c", "trap '' HUP INT; exec \"$@\"", "sh", QORFINITY_EXE, "demo", "--sandbox",
                        (dir_ / "app").string(), "--script", "-"});
  ASSERT_TRUE(demoRun.start());
  demoRun.writeInput("idle\ndump\n");
  ASSERT_TRUE(demoRun.waitForOutput("\nclock: "));
  ASSERT_EQ(::kill(-demoRun.pid(), SIGHUP), 0);
  ASSERT_EQ(::kill(-demoRun.pid(), SIGINT), 0);
  demoRun.writeInput("drag 300,300 40,300\ndrag 300,300 40,300\ndrag 300,300 40,300\ntap #welcome_button\n"
                     "advance 2\ntap 发现\nidle\nadvance 1\nidle\ndump\nquit\n");
  const auto r = demoRun.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("text=\"珂垣金融说\""), std::string::npos) << "the Discover tab from the sandbox\n" << r.out;
  EXPECT_NE(r.err.find("GET /api/app/finderPage/"), std::string::npos) << r.err;
}

// kill -9 gives the demo no word: its client and its sandbox end with it all
// the same, the client though its script's next line is still awaited.
TEST_F(SandboxDemoTest, AKilledDemoLeavesNoProcessOfItsOwnRunning) {
  ChildProcess demoRun({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "app").string(), "--script", "-"});
  ASSERT_TRUE(demoRun.start());
  demoRun.writeInput("idle\ndump\n");
  ASSERT_TRUE(demoRun.waitForOutput("\nclock: "));
  const pid_t group = demoRun.pid();
  ASSERT_TRUE(demoRun.signal(SIGKILL));
  // The demo itself stays a zombie of this test's until `finish`, which
  // keeps the group's id from being reused meanwhile.
  std::vector<std::string> running;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!(running = runningInGroup(group)).empty() && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(running, std::vector<std::string>{});
  EXPECT_EQ(demoRun.finish().status, 128 + SIGKILL);
}

// The demo's record of its starts on a folder is outside bytes like any
// file: a damaged one is said, set aside and started anew.
TEST_F(SandboxDemoTest, ADamagedRecordOfTheDemosStartsIsSetAside) {
  const fs::path app = dir_ / "app";
  fs::create_directories(app);
  std::ofstream(app / "demo.json") << "{\"firstStartDone\": tr";
  const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", app.string(), "--script", "-"}, "quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("qorfinity demo: " + (app / "demo.json").string() + " is damaged; set aside as " +
                       (app / "demo.json.corrupt").string() + "\n"),
            std::string::npos)
      << r.err;
  std::ifstream aside(app / "demo.json.corrupt");
  std::stringstream kept;
  kept << aside.rdbuf();
  EXPECT_EQ(kept.str(), "{\"firstStartDone\": tr");
  std::ifstream record(app / "demo.json");
  std::stringstream text;
  text << record.rdbuf();
  EXPECT_EQ(json::parse(text.str(), nullptr, false)["ports"].size(), 1u) << text.str();
}

// A demo that cannot start says why, naming what is missing: the sandbox's
// program beside the launcher, or the temporary folder TMPDIR names.
TEST_F(SandboxDemoTest, ADemoThatCannotStartNamesWhatIsMissing) {
  fs::create_directories(dir_ / "alone");
  const fs::path alone = dir_ / "alone" / "qorfinity";
  fs::copy_file(QORFINITY_EXE, alone);
  std::ofstream(dir_ / "file") << "not a folder\n";
  struct Case {
    std::vector<std::string> argv;
    std::string tmpdir;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{alone.string(), "demo", "--sandbox", (dir_ / "app").string(), "--script", "-"}, "",
       "qorfinity demo: no qorfinity-sandbox beside the program: " + (dir_ / "alone" / "qorfinity-sandbox").string() +
           " is missing\n"},
      {{QORFINITY_EXE, "demo", "--script", "-"}, (dir_ / "missing").string(),
       "qorfinity demo: no temporary folder " + (dir_ / "missing").string() +
           " for a fresh sandbox (No such file or directory); set TMPDIR to a folder or give --sandbox DIR\n"},
      {{QORFINITY_EXE, "demo", "--script", "-"}, (dir_ / "file").string(),
       "qorfinity demo: no temporary folder " + (dir_ / "file").string() +
           " for a fresh sandbox (Not a directory); set TMPDIR to a folder or give --sandbox DIR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ChildProcess demoRun(c.argv);
    if (!c.tmpdir.empty()) demoRun.setEnv("TMPDIR", c.tmpdir);
    ASSERT_TRUE(demoRun.start());
    demoRun.writeInput("quit\n");
    const auto r = demoRun.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.said);
  }
}

// A file of the demo's that cannot be written at its name in the demo's own
// folder (a folder stands there, which no permission of a test run as root
// would keep) stops the demo before its client starts, naming the file:
// exit status 1, the sandbox stopped (nothing holds the output open), and
// what stands at the name left.
TEST_F(SandboxDemoTest, ADemoWhoseFileCannotBeWrittenStops) {
  struct Case {
    const char* file;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"settings.json", {"--script", "-"}},
      // A later start, which writes the walk it plays.
      {"demo.script", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path folder = dir_ / c.file;
    ASSERT_NO_FATAL_FAILURE(makeTheDemosFolder(folder));
    fs::remove(folder / c.file);
    fs::create_directories(folder / c.file / "theirs");
    std::vector<std::string> argv{QORFINITY_EXE, "demo", "--sandbox", folder.string()};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto r = ChildProcess::run(argv, "quit\n");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("qorfinity demo: cannot replace " + (folder / c.file).string() + ": Is a directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_directory(folder / c.file / "theirs"));
  }
}

// The demo's output that cannot be written (its client's, a full disk, or
// none at all: `>&-`) fails it, said once on standard error; without a
// standard output, no file the demo opens (its lock) takes its number and
// the transcript. A closed pipe ends it as it always has, without a word:
// SIGPIPE ends its client at the write, or, the signal ignored, the walk
// plays on to its end.
TEST_F(SandboxDemoTest, ADemoWhoseOutputCannotBeWrittenFails) {
  enum class Output { Full, Closed, ClosedPipe, ClosedPipeSigpipeIgnored };
  for (const Output output : {Output::Full, Output::Closed, Output::ClosedPipe, Output::ClosedPipeSigpipeIgnored}) {
    SCOPED_TRACE(static_cast<int>(output));
    const fs::path folder = dir_ / ("app-" + std::to_string(static_cast<int>(output)));
    ChildProcess demoRun({QORFINITY_EXE, "demo", "--sandbox", folder.string(), "--script", "-"});
    if (output == Output::Full) demoRun.outputToFile("/dev/full");
    else if (output == Output::Closed) demoRun.closeOutputDescriptor();
    else demoRun.closeOutputUnread();
    if (output == Output::ClosedPipeSigpipeIgnored) demoRun.ignoreSigpipe();
    ASSERT_TRUE(demoRun.start());
    demoRun.writeInput("idle\ndump\nquit\n");
    const auto r = demoRun.finish();
    EXPECT_FALSE(r.timedOut);
    if (output == Output::Full || output == Output::Closed) {
      const std::string said = std::string("qorfinity demo: cannot write standard output: ") +
                               (output == Output::Full ? "No space left on device" : "Bad file descriptor") + "\n";
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(count(r.err, "standard output"), 1u) << r.err;
      EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
      EXPECT_EQ(fs::file_size(folder / ".lock"), 0u);
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find("transport: https"), std::string::npos) << entry.path();
      }
      continue;
    }
    EXPECT_EQ(r.status, output == Output::ClosedPipe ? 128 + SIGPIPE : 0) << r.err;
    EXPECT_EQ(r.err.find("standard output"), std::string::npos) << r.err;
  }
}

// A later run on the demo's sandbox trusts no certificate of the demo's (and
// its backend is gone): the logged-in user's gesture check waits to be shown
// when the run ends, and the pages left go without harm.
TEST_F(SandboxDemoTest, ARunOnTheDemosSandboxEndsCleanlyWithPagesStillPending) {
  const auto first = demo();
  ASSERT_EQ(first.status, 0) << first.err;
  for (const char* script : {"quit\n", "dump\nquit\n", "advance 1\nquit\n"}) {
    SCOPED_TRACE(script);
    const auto run =
        ChildProcess::run({QORFINITY_EXE, "run", "--sandbox", (dir_ / "app").string(), "--script", "-"}, script);
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// The demo's own script faults carry its name, not that of the `run` it
// plays the script with, and a failing line is not lost among other lines.
TEST_F(SandboxDemoTest, TheDemosScriptFaultsAreItsOwnAndStandOnTheirOwnLines) {
  const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "app").string(), "--script",
                                    dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("qorfinity demo: cannot read script " + dir_.string() + ": it is a directory"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("qorfinity run"), std::string::npos) << r.err;

  // A failing line of a script the sandbox answers requests for meanwhile
  // stands on its own line, not buried in the client's logging.
  const auto failed = ChildProcess::run(
      {QORFINITY_EXE, "demo", "--sandbox", (dir_ / "failing").string(), "--script", "-"}, "idle\ntap 不存在的按钮\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("\nscript line 2: nothing on screen shows \"不存在的按钮\""), std::string::npos) << failed.err;
  std::istringstream lines(failed.err);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.rfind("GET /", 0) == 0 || line.rfind("POST /", 0) == 0 || line.rfind("script line 2:", 0) == 0)
        << line;
  }
}

// A `page` line that fails fails the run, quoting what its script threw,
// also when it ran only once an alert let an earlier script go on: the run
// stops where it failed, naming the line; lines still held when the script
// ends fail it too. Played on the sandbox's news page.
TEST_F(SandboxDemoTest, AFailingPageLineFailsTheRunWhateverWaitsOnAnAlert) {
  const std::string toTheNews =
      "idle\ndrag 300,300 40,300\ndrag 300,300 40,300\ndrag 300,300 40,300\ntap #welcome_button\nadvance 2\n"
      "tap 发现\nidle\nadvance 1\ntap 如何挑选定期产品\nidle\nadvance 1\nidle\n";  // 13 lines
  struct Case {
    const char* name;
    const char* lines;  // from line 14
    int status;
    const char* message;
  };
  for (const Case& c : {
           Case{"alone", "page throw new Error(\"坏了\")\n", 1,
                "\nscript line 14: the page's script failed (exception): Error: 坏了\n"},
           Case{"behind an alert", "page alert(\"稍等\")\ndump\npage alert(\nalert 确定\n", 1,
                "\nscript line 16 (ended at line 17): the page's script failed (syntax error): SyntaxError"},
           Case{"a throw behind an alert", "page alert(\"稍等\")\npage throw new Error(\"坏了\")\nalert 确定\n", 1,
                "\nscript line 15 (ended at line 16): the page's script failed (exception): Error: 坏了\n"},
           Case{"its own alert first", "page alert(\"稍等\"); null.x;\nadvance 1\nalert 确定\n", 1,
                "\nscript line 14 (ended at line 16): the page's script failed (exception): TypeError"},
           Case{"one that works", "page alert(\"稍等\")\npage document.title\nalert 确定\nidle\ndump\n", 0, ""},
           Case{"left behind an alert", "page alert(\"稍等\")\npage document.title\ndump\npage document.title\n", 1,
                "\nscript line 14: never ran to its end: the script ended while it waited on its alert, which nobody "
                "answered\nscript line 15: never ran: the script ended while it waited behind an alert nobody "
                "answered\nscript line 17: never ran: the script ended while it waited behind an alert nobody "
                "answered\n"},
       }) {
    SCOPED_TRACE(c.name);
    // Each on a first start of its own.
    const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", (dir_ / c.name).string(), "--script", "-"},
                                     toTheNews + c.lines + "quit\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      // The script's fault is no fault in the words of the line.
      EXPECT_EQ(r.err.find("(usage"), std::string::npos) << r.err;
    }
  }
}

// The statistics' and the account kit's info lines are a developer's: they
// show with --verbose only.
TEST_F(SandboxDemoTest, InfoLinesOfTheClientShowOnlyWhenVerbose) {
  // The guide closed, then a login through the kit.
  const std::string script =
      "idle\ndrag 300,300 40,300\ndrag 300,300 40,300\ndrag 300,300 40,300\ntap #welcome_button\nadvance 2\n"
      "tap 我的\nidle\nadvance 1\ntap #accountTextField\ntype 13800000000\ntap #passwordTextField\n"
      "type sandbox123\ntap #loginButton\nidle\nadvance 1\nidle\nquit\n";
  const auto quiet = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", (dir_ / "quiet").string(), "--script", "-"},
                                       script);
  const auto verbose = ChildProcess::run(
      {QORFINITY_EXE, "demo", "--verbose", "--sandbox", (dir_ / "loud").string(), "--script", "-"}, script);
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  for (const char* line : {"Olvan_Version:", "--- LoginSDK ---"}) {
    EXPECT_EQ(quiet.err.find(line), std::string::npos) << quiet.err;
    EXPECT_NE(verbose.err.find(line), std::string::npos) << verbose.err;
  }
  // The kit's lines name the sandbox's address as the rest of the output does.
  EXPECT_NE(verbose.err.find("GET: https://{sandbox}/sdkAccount/getCurCountryInfo"), std::string::npos) << verbose.err;
  EXPECT_EQ(verbose.err.find("127.0.0.1"), std::string::npos) << verbose.err;
}

// Every file and folder under `root` by its path there: a file by its bytes,
// a folder by "(folder)", a link by where it points.
using Tree = std::map<std::string, std::string>;
Tree treeOf(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      tree[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
      continue;
    }
    if (entry.is_directory()) {
      tree[name] = "(folder)";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tree[name] = bytes.str();
  }
  return tree;
}

// What differs between two trees, a path each: "+ added", "- removed",
// "~ changed".
std::vector<std::string> changes(const Tree& before, const Tree& after) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end()) out.push_back("- " + name);
    else if (now->second != bytes) out.push_back("~ " + name);
  }
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) out.push_back("+ " + name);
  }
  return out;
}

// A person's folder outside the demo's, which links in the demo's point at.
void makeTheirFolder(const fs::path& folder) {
  fs::create_directories(folder / "docs");
  std::ofstream(folder / "notes.txt") << "my notes\n";
  std::ofstream(folder / "docs" / "report.txt") << "第一章\n";
}

TEST_F(SandboxDemoTest, DemoOnASandboxInUseChangesNothingThere) {
  // The demo's own folder, its settings those of the start that holds it.
  const fs::path app = dir_ / "app";
  ASSERT_NO_FATAL_FAILURE(makeTheDemosFolder(app));
  std::ofstream(app / "settings.json") << "{\"mine\": true}\n";
  const auto kept = treeOf(app);
  // Another run holds the sandbox.
  const int held = ::open((app / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const auto r = demo();
  ::close(held);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("another process is using the sandbox"), std::string::npos) << r.err;
  EXPECT_EQ(changes(kept, treeOf(app)), std::vector<std::string>{});
}

// The demo plays only in a folder of its own, known by the mark in its
// record, never by the record's name. One that holds anything the demo did
// not make, a demo.json of a person's, or a link where the client writes or
// the lock is taken, is refused before anything is written there: given
// straight away, after a first start on it was stopped part way, or after a
// start given another script (each of which used to leave the next start a
// first one, clearing the folder for its walk). Whatever ran before, the
// folder, and what its links point at, are left byte for byte as they were.
// Where a demo.json stands that is not the demo's marked record, the refusal
// names it as the reason and says what to do, not the rest of the folder,
// which an older demo may have made.
TEST_F(SandboxDemoTest, AFolderHoldingAPersonsFilesIsRefusedAndLeftAsItWas) {
  const std::string toDo =
      "; the demo changed nothing here. If a demo made this folder, remove it or empty it to play there; otherwise "
      "give --sandbox a new or empty folder\n";
  const std::string unmarked = "its demo.json holds no mark of the demo's (one an older demo wrote has none)" + toDo;
  const std::string damaged = "its demo.json is damaged, so nothing beside it is known to be the demo's" + toDo;
  const std::string link = "its demo.json is a link, which the demo never makes" + toDo;
  struct Folder {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string refusal;  // after "is not the demo's folder: "
    // Made by a whole first start before the files and links go in.
    bool theDemos = false;
    // Name in the folder, and what it points at under the test's folder.
    std::vector<std::pair<std::string, std::string>> links = {};
  };
  const std::vector<std::pair<std::string, std::string>> theirs = {
      {"settings.json", "{\"theme\": \"dark\"}\n"}, {"Documents/report.txt", "第一章\n"}};
  auto with = [&](std::string name, std::string text) {
    auto files = theirs;
    files.emplace_back(std::move(name), std::move(text));
    return files;
  };
  auto holds = [](const std::string& listed) { return "it holds " + listed + ", which the demo did not make;"; };
  const std::vector<Folder> folders = {
      {"a person's", {{"Documents/thesis.txt", "第一章\n"}, {"Library/notes.txt", "notes\n"}, {"tmp/keep.txt", "keep\n"}},
       holds("Documents, Library, tmp")},
      {"with their settings", {{"settings.json", "{\"mine\": true}\n"}}, holds("settings.json")},
      // The demo's record does not make a person's file beside it the demo's.
      {"the demo's with theirs beside", {{"thesis.txt", "第一章\n"}}, holds("thesis.txt"), true},
      // Nor does a demo.json the demo did not write, whole or damaged.
      {"their demo.json beside their files", with("demo.json", "{\"title\": \"my demo notes\"}\n"), unmarked},
      {"their demo.json alone", {{"demo.json", "{\"title\": \"my demo notes\"}\n"}}, unmarked},
      {"a demo.json not a record beside their files", with("demo.json", "[1, 2, 3]\n"), damaged},
      {"a link at demo.json to the demo's record elsewhere", theirs, link, false, {{"demo.json", "made/demo.json"}}},
      // What the demo and its client made beside a record that is not the
      // demo's marked one is not blamed as a person's.
      {"an older demo's, its record without the mark", {{"demo.json", "{\"firstStartDone\": true}\n"}}, unmarked,
       true},
      {"the demo's with its record damaged", {{"demo.json", "{\"firstStartDone\": tr"}}, damaged, true},
      {"the demo's with its record a link to another's", {}, link, true, {{"demo.json", "made/demo.json"}}},
      {"the demo's with its Library a link to theirs", {}, holds("Library"), true, {{"Library", "theirs/docs"}}},
      {"the demo's with its lock a link to theirs", {}, holds(".lock"), true, {{".lock", "theirs/absent.lock"}}},
  };
  // One whole first start's folder, copied where a row starts from one.
  ASSERT_NO_FATAL_FAILURE(makeTheDemosFolder(dir_ / "made"));
  makeTheirFolder(dir_ / "theirs");
  const std::string anotherScript = (fs::path(QORFINITY_SOURCE_DIR) / "examples" / "demo.script").string();
  struct Before {
    const char* name;
    std::function<void(const fs::path&)> run;
  };
  const std::vector<Before> befores = {
      {"nothing", [](const fs::path&) {}},
      {"a first start stopped part way",
       [](const fs::path& folder) {
         ChildProcess stopped({QORFINITY_EXE, "demo", "--sandbox", folder.string()});
         ASSERT_TRUE(stopped.start());
         stopped.waitForOutput("\n> tap 理财\n");
         stopped.signal(SIGINT);
         stopped.finish();
       }},
      {"a start given another script",
       [&](const fs::path& folder) {
         ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", folder.string(), "--script", anotherScript});
       }},
  };
  for (const Folder& f : folders) {
    for (const Before& before : befores) {
      SCOPED_TRACE(std::string(f.name) + ", after " + before.name);
      const fs::path folder = dir_ / "home";
      fs::remove_all(folder);
      if (f.theDemos) fs::copy(dir_ / "made", folder, fs::copy_options::recursive);
      for (const auto& [name, text] : f.files) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << text;
      }
      for (const auto& [name, target] : f.links) {
        fs::remove_all(folder / name);
        fs::create_symlink(dir_ / target, folder / name);
      }
      // The folder, what its links point at and the record elsewhere.
      const auto kept = treeOf(dir_);
      before.run(folder);
      const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", folder.string()});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("qorfinity demo: " + folder.string() + " is not the demo's folder: " + f.refusal, 0), 0u)
          << r.err;
      EXPECT_EQ(changes(kept, treeOf(dir_)), std::vector<std::string>{});
    }
  }
}

// In its own folder the demo writes its settings and its script beside their
// names and renames them over what stands there: a link put at either name is
// replaced, and what it pointed at, a person's file, is left as it was.
TEST_F(SandboxDemoTest, TheDemosFilesReplaceALinkAtTheirName) {
  ASSERT_NO_FATAL_FAILURE(makeTheDemosFolder(dir_ / "made"));
  makeTheirFolder(dir_ / "theirs");
  const auto kept = treeOf(dir_ / "theirs");
  for (const char* name : {"settings.json", "demo.script"}) {
    SCOPED_TRACE(name);
    const fs::path folder = dir_ / "app";
    fs::remove_all(folder);
    fs::copy(dir_ / "made", folder, fs::copy_options::recursive);
    fs::remove(folder / name);
    fs::create_symlink(dir_ / "theirs" / "notes.txt", folder / name);
    // A later start, which writes both; its walk stops at the gesture check
    // the folder's client never set.
    const auto r = demo();
    EXPECT_FALSE(echoedCommands(r.out).empty()) << r.err;
    EXPECT_EQ(fs::symlink_status(folder / name).type(), fs::file_type::regular);
    EXPECT_EQ(changes(kept, treeOf(dir_ / "theirs")), std::vector<std::string>{});
  }
}

// A first walk on the demo's own folder begins with nothing of what an
// earlier start made there: each of the client's folders goes by its name,
// a link inside one as a link, and what it points at, a person's, stays; a
// folder standing at the settings' name is no file the demo made, and
// stays, which stops the demo there, naming it.
TEST_F(SandboxDemoTest, AFirstWalkClearsTheClientsFoldersWithoutFollowingALink) {
  const fs::path folder = dir_ / "app";
  // A start given a script leaves the folder's first walk still to play.
  const auto made = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", folder.string(), "--script", "-"}, "quit\n");
  ASSERT_EQ(made.status, 0) << made.err;
  makeTheirFolder(dir_ / "theirs");
  const auto kept = treeOf(dir_ / "theirs");
  fs::create_directories(folder / "Documents" / "inner");
  fs::create_directory_symlink(dir_ / "theirs", folder / "Documents" / "inner" / "theirs");
  fs::create_directories(folder / "tmp");
  fs::create_symlink(dir_ / "theirs" / "notes.txt", folder / "tmp" / "notes.txt");
  for (const char* own : {"Library/Caches/page", "Keychain/items"}) {
    fs::create_directories((folder / own).parent_path());
    std::ofstream(folder / own) << "the client's\n";
  }
  fs::remove(folder / "settings.json");
  fs::create_directories(folder / "settings.json" / "theirs");

  const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", folder.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot replace " + (folder / "settings.json").string() + ": Is a directory\n"),
            std::string::npos)
      << r.err;
  for (const char* gone : {"Documents", "Library", "tmp", "Keychain"}) {
    EXPECT_EQ(fs::symlink_status(folder / gone).type(), fs::file_type::not_found) << gone;
  }
  EXPECT_TRUE(fs::is_directory(folder / "settings.json" / "theirs"));
  EXPECT_EQ(changes(kept, treeOf(dir_ / "theirs")), std::vector<std::string>{});
}

// The demo's own folders are played in: a missing or empty one, one a start
// stopped before it wrote its record left holding only the lock, one a start
// killed while its sandbox started left (its record written right after the
// lock), one a start made, with its writes cut short beside, and one whose
// damaged record is set aside.
TEST_F(SandboxDemoTest, TheDemosOwnFoldersArePlayedIn) {
  auto files = [](std::vector<std::pair<std::string, std::string>> named) {
    return [named](const fs::path& folder) {
      fs::create_directories(folder);
      for (const auto& [name, text] : named) std::ofstream(folder / name) << text;
    };
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"missing", [](const fs::path&) {}},
      {"empty", files({})},
      {"a lock alone", files({{".lock", ""}})},
      {"a damaged record beside one set aside", files({{"demo.json", "[1, 2, 3]\n"}, {"demo.json.corrupt", "{}\n"}})},
      {"with writes cut short",
       [&](const fs::path& folder) {
         ASSERT_NO_FATAL_FAILURE(makeTheDemosFolder(folder));
         files({{"settings.json.tmp-0123abcd", "{"}, {"demo.script.tmp-456789ef", "id"},
                {"demo.json.tmp-00ff00ff", ""}})(folder);
       }},
      {"killed while its sandbox started",
       [&](const fs::path& folder) {
         // The launcher beside a sandbox that makes its state folder, as the
         // sandbox does first, and never reports ready.
         const fs::path beside = dir_ / "stand-in";
         fs::create_directories(beside);
         fs::copy_file(QORFINITY_EXE, beside / "qorfinity");
         std::ofstream(beside / "qorfinity-sandbox")
             << "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = --state ] && mkdir -p \"$2\"; shift; done\n"
                "echo 'the sandbox is starting' >&2\nexec cat >/dev/null\n";
         fs::permissions(beside / "qorfinity-sandbox", fs::perms::owner_all);
         ChildProcess start({(beside / "qorfinity").string(), "demo", "--sandbox", folder.string()});
         start.mergeErrorIntoOutput();
         ASSERT_TRUE(start.start());
         ASSERT_TRUE(start.waitForOutput("the sandbox is starting\n"));
         ASSERT_TRUE(start.signal(SIGKILL));
         ASSERT_EQ(start.finish().status, 128 + SIGKILL);
         ASSERT_TRUE(fs::exists(folder / "sandbox-state"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    ASSERT_NO_FATAL_FAILURE(c.make(folder));
    const auto r = ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", folder.string(), "--script", "-"}, "quit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(folder / "demo.json"));
  }
}

// The sandbox is one world: a product reads the same in every reply that
// carries it (Home, the lists, its detail, its purchase, a transfer of it),
// is named by its issue wherever it shows, and its total holds the limit a
// purchase may reach.
TEST_F(SandboxDemoTest, EveryProductReadsTheSameInEveryFixture) {
  const fs::path fixtures = fs::path(QORFINITY_SOURCE_DIR) / "tools" / "sandbox" / "fixtures";
  // Product code, field: the first value seen and the file it was seen in.
  std::map<std::string, std::map<std::string, std::pair<json, std::string>>> seen;
  size_t products = 0;
  std::function<void(const json&, const std::string&)> walk = [&](const json& value, const std::string& file) {
    if (value.is_array()) {
      for (const auto& member : value) walk(member, file);
      return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) walk(member, file);
    const auto code = value.find("displayCode");
    if (code == value.end() || !code->is_string()) return;
    ++products;
    const std::string where = file + " " + code->get<std::string>();
    auto& fields = seen[code->get<std::string>()];
    for (const char* field : {"displayName", "riskRank", "period", "userAnnualRate", "minPurchaseAmount", "totalAmount",
                              "totalStock", "usableStock", "maxCanInvestAmount"}) {
      // A transfer carries its product's risk level under its own key.
      const auto it = value.find(std::string(field) == "riskRank" && !value.contains("riskRank") ? "riskBank" : field);
      if (it == value.end()) continue;
      const auto first = fields.try_emplace(field, *it, file).first;
      EXPECT_EQ(first->second.first, *it) << where << " " << field << " against " << first->second.second;
    }
    if (value.contains("displayName") && value.contains("projectName")) {
      EXPECT_EQ(value["displayName"], value["projectName"]) << where;
    }
    if (value.contains("maxCanInvestAmount") && value.contains("totalAmount")) {
      EXPECT_LE(value["maxCanInvestAmount"].get<int64_t>(), value["totalAmount"].get<int64_t>()) << where;
    }
  };
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".json" || entry.path().filename() == "routes.json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    walk(json::parse(text.str()), entry.path().filename().string());
  }
  EXPECT_GT(products, seen.size()) << "products shown more than once";
}

TEST_F(SandboxDemoTest, RoutesMatchByMethodAndLongestPrefix) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "a.json") << R"({"which":"short"})";
  std::ofstream(dir_ / "fixtures" / "b.json") << R"({"at":"{{sandbox}}/x","again":"{{sandbox}}"})";
  std::ofstream(dir_ / "fixtures" / "routes.json")
      << R"([{"path":"/api/","file":"a.json"},{"path":"/api/app/","file":"b.json","status":201},)"
      << R"({"method":"POST","path":"/api/app/startPage/","file":"a.json"},)"
      << R"({"path":"/api/app/projectPage/","file":"a.json","status":202},)"
      << R"({"path":"/api/app/projectPage/","contains":"/F2/","file":"a.json","status":203}])";
  std::string error;
  auto routes = sandbox::SandboxRoutes::load(dir_ / "fixtures", &error);
  ASSERT_TRUE(routes) << error;
  struct Case {
    const char* method;
    const char* path;
    int status;  // 0: no route
  };
  for (const Case& c : {Case{"GET", "/api/x", 200}, Case{"GET", "/api/app/startPage/v3", 201},
                        Case{"POST", "/api/app/startPage/v3", 200}, Case{"POST", "/api/x", 0},
                        Case{"GET", "/other", 0}, Case{"GET", "/api/app/projectPage/v3/k/F1/V1", 202},
                        Case{"GET", "/api/app/projectPage/v3/k/F2/V1", 203},
                        Case{"GET", "/api/app/F2/projectPage/", 201}}) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const auto* route = routes->find(c.method, c.path);
    EXPECT_EQ(route ? route->status : 0, c.status);
  }
  EXPECT_EQ(sandbox::SandboxRoutes::expand(routes->find("GET", "/api/app/")->body, "https://h:1", 0),
            R"({"at":"https://h:1/x","again":"https://h:1"})");
}

// The trade-password reset asks for one of the user's two cards, drawn at
// random as the page opens: on the demo's settings every run of one script
// draws the same cards.
TEST_F(SandboxDemoTest, TheSameResetScriptAsksForTheSameCardsEveryRun) {
  std::string script =
      "idle\ndrag 300,300 40,300\ndrag 300,300 40,300\ndrag 300,300 40,300\ntap #welcome_button\nadvance 2\n"
      "tap 我的\nidle\nadvance 1\ntap #accountTextField\ntype 13800000000\ntap #passwordTextField\n"
      "type sandbox123\ntap #loginButton\nidle\nadvance 1\nidle\n"
      "drag 102.5,286.5 102.5,371.5 102.5,456.5 187.5,456.5\nadvance 2\n"
      "drag 102.5,286.5 102.5,371.5 102.5,456.5 187.5,456.5\nadvance 2\nidle\n"
      "tap 我的\nidle\nadvance 1\nidle\ndrag 60,42 60,42\nidle\nadvance 1\nidle\n"
      "";
  for (int opening = 0; opening < 4; ++opening) {
    script += "tap 修改密码\nidle\nadvance 1\nidle\ntap 忘记支付密码?\nidle\nadvance 1\nidle\ndump\nback\n"
              "tap 确定\nidle\nadvance 1\nidle\n";
  }
  script += "quit\n";
  std::vector<std::vector<std::string>> asked;
  for (const char* run : {"first", "second"}) {
    const auto r =
        ChildProcess::run({QORFINITY_EXE, "demo", "--sandbox", (dir_ / run).string(), "--script", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string mark = "placeholder=\"输入尾号";
    std::vector<std::string> cards;
    for (size_t at = r.out.find(mark); at != std::string::npos; at = r.out.find(mark, at + 1)) {
      cards.push_back(r.out.substr(at + mark.size(), 4));
    }
    ASSERT_EQ(cards.size(), 4u) << r.out;
    asked.push_back(cards);
  }
  EXPECT_EQ(asked[0], asked[1]);
}

// The sandbox's world: a route needing a fact answers only once an answer
// made it true, and wins then; an amount a request carried comes back in
// yuan where a reply names it.
TEST_F(SandboxDemoTest, RoutesFollowTheFactsAndValuesOfTheWorld) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "a.json") << R"({"paid":"{{yuan:amount}}","other":"{{yuan:none}}"})";
  std::ofstream(dir_ / "fixtures" / "routes.json")
      << R"([{"path":"/user/","status":200},{"path":"/user/","when":"staff","status":201},)"
      << R"({"path":"/user/","contains":"/x/","status":202},)"
      << R"({"method":"POST","path":"/check","sets":"staff"},)"
      << R"({"method":"POST","path":"/order","keeps":{"amount":"fee"},"file":"a.json"}])";
  std::string error;
  auto routes = sandbox::SandboxRoutes::load(dir_ / "fixtures", &error);
  ASSERT_TRUE(routes) << error;
  EXPECT_EQ(routes->find("GET", "/user/1")->status, 200);
  EXPECT_EQ(routes->find("GET", "/user/1", {"staff"})->status, 201);
  EXPECT_EQ(routes->find("GET", "/user/1/x/", {"staff"})->status, 202) << "a path element counts first";
  EXPECT_EQ(routes->find("POST", "/check")->sets, "staff");
  const auto& keeps = routes->find("POST", "/order")->keeps;
  EXPECT_EQ(keeps, (std::vector<std::pair<std::string, std::string>>{{"amount", "fee"}}));
  const std::string body = routes->find("POST", "/order")->body;
  for (const auto& [kept, paid] : std::vector<std::pair<std::string, std::string>>{
           {"2006000", "20060.00"}, {"100005", "1000.05"}, {"7", "0.07"}, {"", "{{yuan:amount}}"},
           {"12a", "{{yuan:amount}}"}}) {
    EXPECT_EQ(sandbox::SandboxRoutes::expand(body, "https://h:1", 0, {{"amount", kept}}),
              R"({"paid":")" + paid + R"(","other":"{{yuan:none}}"})")
        << kept;
  }
  // A kept text stands inside a JSON string; one not kept is the default.
  EXPECT_EQ(sandbox::SandboxRoutes::expand(R"({"n":"{{text:name|演示用户}}","c":"{{text:city|}}"})", "https://h:1", 0,
                                           {{"name", "小\"明\\"}}),
            R"({"n":"小\"明\\","c":""})");
  EXPECT_EQ(sandbox::SandboxRoutes::expand("{{text:name}}", "https://h:1", 0, {{"name", "x"}}), "{{text:name}}");
  for (const char* bad : {R"([{"path":"/a","when":7}])", R"([{"path":"/a","sets":""}])",
                          R"([{"path":"/a","keeps":["fee"]}])", R"([{"path":"/a","keeps":{"amount":1}}])"}) {
    std::ofstream(dir_ / "fixtures" / "routes.json") << bad;
    EXPECT_FALSE(sandbox::SandboxRoutes::load(dir_ / "fixtures", &error)) << bad;
  }
}

// Fixtures give dates around the sandbox's clock; text that only looks like
// a marker stays as it is.
TEST_F(SandboxDemoTest, DatesInRepliesFollowTheSandboxsClock) {
  ::setenv("TZ", "Asia/Shanghai", 1);
  ::tzset();
  const std::time_t now = 1797292800;  // 2026-12-15 08:00 in Shanghai
  struct Case {
    const char* body;
    const char* expanded;
  };
  for (const Case& c : {Case{"{{date:0}}", "2026-12-15"}, Case{"{{date:-20}}", "2026-11-25"},
                        Case{"{{time:+31}}", "2027-01-15 10:00:00"}, Case{"{{ms:0}}", "1797300000000"},
                        Case{"{{date:x}} {{when:1}} {{date:1", "{{date:x}} {{when:1}} {{date:1"},
                        Case{"{\"a\":{\"b\":\"{{date:1}}\"}}", "{\"a\":{\"b\":\"2026-12-16\"}}"}}) {
    EXPECT_EQ(sandbox::SandboxRoutes::expand(c.body, "https://h:1", now), c.expanded) << c.body;
  }
  ::unsetenv("TZ");
  ::tzset();
}

// A date marker that gives no date stops the load with the fixture file and
// the marker named, before any reply is served; text in double braces that is
// no date marker is the reply's own, and a body served as it is keeps any.
TEST_F(SandboxDemoTest, ABadDateMarkerIsAnErrorNamingItsFixture) {
  struct Case {
    const char* contentType;
    const char* body;
    const char* error;  // empty: it loads
  };
  const std::string reply = (dir_ / "fixtures" / "reply.json").string() + ": ";
  for (const Case& c : {
           Case{"application/json", "{\"d\":\"{{date:+}}\"}", "marker \"{{date:+}}\" needs a whole number of days"},
           Case{"application/json", "{{time:-}}", "marker \"{{time:-}}\" needs"},
           Case{"application/json", "{{ms:}}", "marker \"{{ms:}}\" needs"},
           Case{"text/html", "{{date:1.5}}", "marker \"{{date:1.5}}\" needs"},
           Case{"application/json", "{{date:123456}}", "marker \"{{date:123456}}\" needs"},
           Case{"application/json", "{{date:x}}", "marker \"{{date:x}}\" needs"},
           Case{"application/json", "{{date:-3}} {{time:3", "marker \"{{time:3\" has no closing }}"},
           Case{"application/json", "{{time:3 {{sandbox}}", "marker \"{{time:3\" has no closing }}"},
           Case{"application/json", "{{date:-3}} {{time:+31}} {{ms:0}} {{sandbox}} {{date:99999}}", ""},
           Case{"text/html", "{{when:1}} {{name}} {{ {{date}}", ""},
           Case{"image/png", "{{date:+}}", ""},
       }) {
    SCOPED_TRACE(c.body);
    fs::remove_all(dir_ / "fixtures");
    fs::create_directories(dir_ / "fixtures");
    std::ofstream(dir_ / "fixtures" / "reply.json") << c.body;
    std::ofstream(dir_ / "fixtures" / "routes.json")
        << R"([{"path":"/a","file":"reply.json","contentType":")" << c.contentType << R"("}])";
    std::string error;
    const auto routes = sandbox::SandboxRoutes::load(dir_ / "fixtures", &error);
    if (*c.error == '\0') {
      EXPECT_TRUE(routes) << error;
    } else {
      EXPECT_FALSE(routes);
      EXPECT_EQ(error.rfind(reply + c.error, 0), 0u) << error;
    }
  }
  // In a header, the route and the header are named.
  std::ofstream(dir_ / "fixtures" / "routes.json")
      << R"([{"path":"/a"},{"path":"/b","headers":{"Expires":"{{time:++1}}"}}])";
  std::string error;
  EXPECT_FALSE(sandbox::SandboxRoutes::load(dir_ / "fixtures", &error));
  EXPECT_EQ(error, (dir_ / "fixtures" / "routes.json").string() +
                       ": route 1: header Expires: marker \"{{time:++1}}\" needs a whole number of days of at most "
                       "five digits, as in {{time:-3}}");
}

// The request log shows paths as the client's own logs do: the session token
// a reply handed out is "***" wherever it stands as a path element.
TEST_F(SandboxDemoTest, TheRequestLogMasksTheSessionToken) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "login.json") << R"({"status":1,"sso_tk":"tk/1 x","bean":{"sso_tk":"t2"}})";
  std::ofstream(dir_ / "fixtures" / "routes.json") << R"([{"method":"POST","path":"/login","file":"login.json"}])";
  std::string error;
  auto routes = sandbox::SandboxRoutes::load(dir_ / "fixtures", &error);
  ASSERT_TRUE(routes) << error;
  struct Case {
    const char* path;
    const char* shown;
  };
  for (const Case& c : {Case{"/api/user/userInfo/t2/", "/api/user/userInfo/***/"},
                        Case{"/api/user/tk%2F1%20x/v3", "/api/user/***/v3"},
                        Case{"/t2", "/***"},
                        Case{"/api/t2x/xt2/", "/api/t2x/xt2/"},
                        Case{"/", "/"},
                        Case{"", ""}}) {
    EXPECT_EQ(routes->loggablePath(c.path), c.shown) << c.path;
  }
}

TEST_F(SandboxDemoTest, SandboxReportsReadyAndStopsWhenItsInputCloses) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "routes.json") << "[]";
  ChildProcess sandbox({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state",
                        (dir_ / "state").string()});
  ASSERT_TRUE(sandbox.start());
  ASSERT_TRUE(sandbox.waitForOutput("\n"));
  const auto result = sandbox.finish();
  EXPECT_EQ(result.status, 0) << "standard input closed";
  const json ready = json::parse(result.out.substr(0, result.out.find('\n')));
  for (const char* key : {"tls", "http", "collector"}) EXPECT_GT(ready[key].get<int>(), 0) << key;
  EXPECT_TRUE(fs::exists(ready["certificate"].get<std::string>()));
  EXPECT_TRUE(fs::exists(ready["pem"].get<std::string>()));
  // Its private key is the owner's alone, whatever the umask.
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir_ / "state" / "sandbox.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The sandbox writes its certificate, key and DER beside their names and
// renames them over what stands there: a link or a hard link put at a name
// (its state folder is in the demo's folder, which may be a person's) is
// replaced, and the person's file it led to keeps its bytes and its mode.
TEST_F(SandboxDemoTest, TheSandboxsFilesReplaceALinkOrAHardLinkAtTheirName) {
  enum class At { Link, HardLink };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, At>> put;
  };
  const std::vector<Case> cases = {
      {"links at all three", {{"sandbox.pem", At::Link}, {"sandbox.key", At::Link}, {"sandbox.der", At::Link}}},
      {"hard links at all three",
       {{"sandbox.pem", At::HardLink}, {"sandbox.key", At::HardLink}, {"sandbox.der", At::HardLink}}},
      {"links at the certificate and key, a hard link at the DER",
       {{"sandbox.pem", At::Link}, {"sandbox.key", At::Link}, {"sandbox.der", At::HardLink}}},
  };
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "routes.json") << "[]";
  const auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path state = dir_ / "state";
    const fs::path theirs = dir_ / "theirs";
    fs::remove_all(state);
    fs::remove_all(theirs);
    fs::create_directories(state);
    fs::create_directories(theirs);
    for (const auto& [name, at] : c.put) {
      const fs::path mine = theirs / ("mine-" + name);
      std::ofstream(mine) << "my " << name << "\n";
      ASSERT_EQ(::chmod(mine.c_str(), 0640), 0);
      if (at == At::Link) {
        fs::create_symlink(mine, state / name);
      } else {
        fs::create_hard_link(mine, state / name);
      }
    }
    ChildProcess sandbox({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state", state.string()});
    ASSERT_TRUE(sandbox.start());
    ASSERT_TRUE(sandbox.waitForOutput("\n"));
    const auto result = sandbox.finish();
    EXPECT_EQ(result.status, 0) << result.err;

    for (const auto& [name, at] : c.put) {
      const fs::path mine = theirs / ("mine-" + name);
      EXPECT_EQ(read(mine), "my " + name + "\n") << name;
      struct stat st {};
      ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
      EXPECT_EQ(st.st_nlink, 1u) << name;
      ASSERT_EQ(::lstat((state / name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
      EXPECT_EQ(st.st_mode & 0777, name == "sandbox.key" ? 0600u : 0644u) << name;
    }
    EXPECT_EQ(read(state / "sandbox.pem").rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_EQ(read(state / "sandbox.key").rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_GT(fs::file_size(state / "sandbox.der"), 100u);
  }
}

// The state folder itself is taken only as a folder, never through a link:
// a link at its name (to a person's folder, or to nothing yet) or a file
// there stops the sandbox before it writes anything, saying why; the
// person's folder gets no file and keeps its mode.
TEST_F(SandboxDemoTest, TheSandboxRefusesAStateFolderThatIsNotAFolderOfItsOwn) {
  enum class At { LinkToTheirFolder, LinkToNothing, File };
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "routes.json") << "[]";
  for (const At at : {At::LinkToTheirFolder, At::LinkToNothing, At::File}) {
    SCOPED_TRACE(static_cast<int>(at));
    const fs::path theirs = dir_ / ("theirs-" + std::to_string(static_cast<int>(at)));
    const fs::path state = dir_ / ("state-" + std::to_string(static_cast<int>(at)));
    if (at == At::LinkToTheirFolder) {
      fs::create_directories(theirs);
      ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
    }
    if (at == At::File) std::ofstream(state) << "my notes\n";
    else fs::create_directory_symlink(theirs, state);

    const auto r =
        ChildProcess::run({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state", state.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("qorfinity-sandbox: the state folder " + state.string() + " is a link or not a folder"),
              std::string::npos)
        << r.err;
    if (at == At::LinkToTheirFolder) {
      EXPECT_TRUE(fs::is_empty(theirs));
      struct stat st {};
      ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0755u);
    }
    if (at == At::LinkToNothing) {
      EXPECT_FALSE(fs::exists(theirs));
    }
    if (at == At::File) {
      std::ifstream in(state);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my notes\n");
    }
  }
}

// The sandbox keeps its world in the folder it opened as it started: the
// state folder moved away and a link to a person's folder put at its name
// while it runs, what a later answer makes true is written into the folder
// it opened, never through the link.
TEST_F(SandboxDemoTest, TheSandboxKeepsWritingIntoTheFolderItOpened) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "routes.json") << R"([{"method":"POST","path":"/check","sets":"staff"}])";
  const fs::path state = dir_ / "state";
  const fs::path moved = dir_ / "moved";
  const fs::path theirs = dir_ / "theirs";
  fs::create_directories(theirs);
  ChildProcess sandbox({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state", state.string()});
  ASSERT_TRUE(sandbox.start());
  ASSERT_TRUE(sandbox.waitForOutput("\n"));
  const std::string& out = sandbox.outputSoFar();
  const json ready = json::parse(out.substr(0, out.find('\n')));
  fs::rename(state, moved);
  fs::create_directory_symlink(theirs, state);

  const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(peer, 0);
  const timeval wait{60, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(ready["http"].get<int>()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string asked = "POST /check HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(peer, asked.data(), asked.size(), MSG_NOSIGNAL), static_cast<ssize_t>(asked.size()));
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(peer);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  const auto result = sandbox.finish();
  EXPECT_EQ(result.status, 0) << result.err;

  EXPECT_TRUE(fs::is_empty(theirs));
  std::ifstream in(moved / "world.json");
  const json world = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
  ASSERT_TRUE(world.is_object()) << "no world in the folder it opened";
  EXPECT_EQ(world.value("facts", json::array()), json::array({"staff"})) << world.dump();
}

// Started without a standard output, the sandbox's ready line goes nowhere:
// none of the files it opens (its state folder's) takes that number.
TEST_F(SandboxDemoTest, TheSandboxsReadyLineLandsInNoFileWithoutAStandardOutput) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "routes.json") << "[]";
  const fs::path state = dir_ / "state";
  ChildProcess sandbox({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state", state.string()});
  sandbox.closeOutputDescriptor();
  ASSERT_TRUE(sandbox.start());
  // It reads its input only once it is ready: an input closed at once ends
  // it right after its ready line.
  const auto r = sandbox.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(state / "sandbox.der"));
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("\"collector\""), std::string::npos) << entry.path();
  }
}

// The clock the sandbox dates its replies from is a whole number of
// seconds since 1970; anything else is a usage fault, not a clock at 0.
TEST_F(SandboxDemoTest, TheSandboxsClockIsWholeSeconds) {
  fs::create_directories(dir_ / "fixtures");
  std::ofstream(dir_ / "fixtures" / "routes.json") << "[]";
  for (const char* clock : {"-1", "1797300000.5", "2026-12-15T02:00:00Z"}) {
    SCOPED_TRACE(clock);
    const auto r = ChildProcess::run({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state",
                                      (dir_ / "state").string(), "--clock", clock});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: qorfinity-sandbox"), std::string::npos) << r.err;
  }
}

TEST_F(SandboxDemoTest, MalformedFixturesStopTheSandboxNamingTheFile) {
  struct Case {
    const char* name;
    const char* routes;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"not JSON", "[{", "routes.json"},
      {"no path", R"([{"file":"x.json"}])", "routes.json"},
      {"missing reply file", R"([{"path":"/a","file":"missing.json"}])", "missing.json"},
      {"file outside", R"([{"path":"/a","file":"../secret"}])", "routes.json"},
      {"contains not text", R"([{"path":"/a","contains":7}])", "routes.json"},
      {"bad date marker", R"([{"path":"/a","headers":{"Date":"{{date:+}}"}}])", "routes.json: route 0: header Date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "fixtures");
    fs::create_directories(dir_ / "fixtures");
    std::ofstream(dir_ / "fixtures" / "routes.json") << c.routes;
    const auto r = ChildProcess::run({QORFINITY_SANDBOX_EXE, "--fixtures", (dir_ / "fixtures").string(), "--state",
                                      (dir_ / "state").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qf::app::test

#endif

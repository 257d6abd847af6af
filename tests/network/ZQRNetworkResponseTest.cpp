/*
 * Checks how a JSON reply turns into a success with an optional model or into an error model with
 * a code and a text. The tests go from the inside out: first the texts an error model picks, then
 * the decoding of the reply envelope, then the manager that joins the two and reports through a
 * completion. The expected outcomes are kept in tables, and the failure messages print the
 * offending code or reply so that a row can be found. The manager tests share one helper that
 * records what the completion received, which works because the completion runs inside the call.
 */
#include <gtest/gtest.h>

#include "model/ZQRGHIssue.h"
#include "model/ZQRMinePostModel.h"
#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkRawResponse.h"

namespace qf::network {
namespace {

using nlohmann::json;

TEST(ZQRNetworkErrorModel, FixedTextsFillInOnlyWithoutAMessage) {
  // The last four rows, 2003, 7001, 0 and -1, have no text of their own and expect the generic
  // sentence with the code in brackets. A code that gains a fixed text has to move out of that
  // group.
  const std::pair<int64_t, const char*> table[] = {
      {1, "您的网络状态不给力"}, {2, "服务异常，请一会再试"}, {200, "成功"}, {300, "失败"}, {1000, "系统异常"},
      {1014, "长时间未登录，请重新登录"}, {1101, "调用服务失败"}, {2000, "参数为空"}, {2001, "查询结果为空"},
      {2002, "参数解析异常"}, {2004, "反射类实例化失败"}, {2005, "反射类非法接入"}, {2006, "格式化数据异常"},
      {2007, "配置异常"}, {3001, "订单不存在"}, {3002, "订单状态不可更改"}, {4000, "新密码与确认密码不一致"},
      {4001, "原密码与新密码相同"}, {7000, "保存项目失败"}, {7002, "修改产品状态失败"}, {7003, "拆包不合理"},
      {7004, "插入项目合同关系失败"}, {7005, "更新项目合同关系信息失败"}, {7006, "删除项目合同失败"},
      {7007, "更新项目失败"}, {7008, "更新项目合同失败"}, {7009, "保存项目异常"}, {7010, "修改产品异常"},
      {7011, "批量插入项目描述失败"}, {7012, "批量插入项目计划失败"}, {7013, "项目审核记录失败"},
      {7014, "修改产品状态异常"}, {7015, "批量保存项目审核记录失败"}, {7016, "批量保存产品失败"},
      {7017, "批量保存项目失败"}, {70001, "批量保存合同失败"},
      {2003, "出错啦，将这个代码发给我们吧(2003)"}, {7001, "出错啦，将这个代码发给我们吧(7001)"},
      {0, "出错啦，将这个代码发给我们吧(0)"}, {-1, "出错啦，将这个代码发给我们吧(-1)"},
  };
  for (const auto& [code, text] : table) {
    EXPECT_EQ(ZQRNetworkErrorModel::modelWithCode(code, std::nullopt, std::nullopt)->message(), text) << code;
  }
  // An empty message still counts as a message: only nullopt selects the fixed text, so 1014 with
  // "" stays empty.
  EXPECT_EQ(ZQRNetworkErrorModel::modelWithCode(1014, "", std::nullopt)->message(), "");
  EXPECT_EQ(ZQRNetworkErrorModel::modelWithCode(1014, "服务器的话", std::nullopt)->message(), "服务器的话");
  // A transport error also gets code 1, but its text differs from the one the table expects for
  // modelWithCode(1), so the two ways of building the model are not interchangeable.
  auto network = ZQRNetworkErrorModel::modelNetworkError(ZQRError{"d", platform::kHttpErrorCancelled, "cancelled"});
  EXPECT_EQ(network->code(), 1);
  EXPECT_EQ(network->message(), "网络连接失败，请稍后重试");
  EXPECT_TRUE(network->isCancelled());
  EXPECT_EQ(ZQRNetworkErrorModel::modelResponseFormatError(std::nullopt)->message(), "服务异常，请一会再试");
}

TEST(ZQRNetworkRawResponse, EnvelopeDecoding) {
  struct Case {
    const char* reply;
    bool decodes;
    int64_t result;
    bool valid;
    json data;
  };
  // A missing result reads as 0, while an explicit null fails. Numbers lose their fraction towards
  // zero, so 1.9 gives 1 and -0.5 gives 0, but a string must be a whole integer: "+1" passes,
  // "1.0" and " 1" do not. Values beyond int64_t fail instead of wrapping. Data of the wrong type
  // still decodes and only makes the envelope invalid, and with result 0 the data is dropped even
  // when it is an object.
  const Case cases[] = {
      {R"({"result":1,"data":[1,2]})", true, 1, false, nullptr},
      {R"({"result":1,"data":"x"})", true, 1, false, nullptr},
      {R"({"result":1,"data":true})", true, 1, false, nullptr},
      {R"({"result":0,"data":{"a":1}})", true, 0, true, nullptr},
      {R"({"result":1,"data":{"a":1}})", true, 1, true, {{"a", 1}}},
      {R"({"result":1,"data":null})", true, 1, true, nullptr},
      {R"({"code":5})", true, 0, true, nullptr},
      {R"({"result":"1"})", true, 1, true, nullptr},
      {R"({"result":"+1"})", true, 1, true, nullptr},
      {R"({"result":true})", true, 1, true, nullptr},
      {R"({"result":1.9})", true, 1, true, nullptr},
      {R"({"result":-0.5})", true, 0, true, nullptr},
      {R"({"result":null})", false, 0, false, nullptr},
      {R"({"code":null})", false, 0, false, nullptr},
      {R"({"result":"abc"})", false, 0, false, nullptr},
      {R"({"result":"1.0"})", false, 0, false, nullptr},
      {R"({"result":" 1"})", false, 0, false, nullptr},
      {R"({"result":[1]})", false, 0, false, nullptr},
      {R"({"result":{}})", false, 0, false, nullptr},
      {R"({"result":1e30})", false, 0, false, nullptr},
      {R"({"result":18446744073709551615})", false, 0, false, nullptr},
      {R"({"result":"99999999999999999999"})", false, 0, false, nullptr},
      {R"([])", false, 0, false, nullptr},
      {R"("text")", false, 0, false, nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    const json reply = json::parse(c.reply);
    // The copying form and the one taking the reply over read alike.
    for (bool takeOver : {false, true}) {
      // The temporary copy selects the overload that takes the reply over and leaves the original
      // intact. It is built with parentheses because braces can make nlohmann wrap the value in an
      // array.
      auto envelope = takeOver ? ZQRNetworkRawResponse::initWithResponseObject(json(reply), &error)
                               : ZQRNetworkRawResponse::initWithResponseObject(reply, &error);
      // This has to stop the test on a mismatch, since the lines below read the envelope. Rows
      // that rightly fail to decode leave through the continue.
      ASSERT_EQ(envelope.has_value(), c.decodes) << c.reply << takeOver;
      if (!envelope) continue;
      EXPECT_EQ(envelope->result(), c.result) << c.reply << takeOver;
      EXPECT_EQ(envelope->isValid(), c.valid) << c.reply << takeOver;
      EXPECT_EQ(envelope->data(), c.data) << c.reply << takeOver;
    }
  }
  std::string error;
  EXPECT_FALSE(ZQRNetworkRawResponse::initWithResponseObject(json::parse(R"({"result":null})"), &error));
  // The reason must name the offending field, not merely be non-empty.
  EXPECT_NE(error.find("result"), std::string::npos);
}

// The call count starts at 0, so a completion that is skipped or run twice shows up as something
// other than 1.
struct Outcome {
  int calls = 0;
  bool success = false;
  std::shared_ptr<model::ZQRNetworkModel> object;
};

Outcome handle(const json& reply, const model::ZQRModelClass& modelClass) {
  Outcome out;
  // The lambda writes to a local by reference, so the completion must run before
  // handleResponseObject returns. A deferred one would find an empty Outcome already returned and
  // write to a dead variable.
  ZQRNetworkManager::handleResponseObject(reply, modelClass, [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
    ++out.calls;
    out.success = ok;
    out.object = std::move(o);
  });
  return out;
}

TEST(ZQRNetworkManagerReplies, OutcomeTable) {
  struct Case {
    const char* reply;
    bool success;
    bool model;
    int64_t code;
    const char* message;
  };
  // Success needs result 1, a readable code and data that is absent, null or fits the model;
  // without data there is no model object. A reply that cannot be decoded or mapped gets code 2,
  // whatever code it carried, as {"result":null,"code":1} shows. A reply that decodes but reports
  // failure, or holds data of the wrong type, keeps its own code and message.
  const Case cases[] = {
      {R"({"result":1})", true, false, 0, ""},
      {R"({"result":1,"data":null})", true, false, 0, ""},
      {R"({"result":1,"data":{"number":3,"assignee":{"name":"n"}}})", true, true, 0, ""},
      {R"({"result":1,"data":{"assignee":"not an object"}})", false, false, 2, "服务异常，请一会再试"},
      {R"({"result":1,"data":{"users":{}}})", false, false, 2, "服务异常，请一会再试"},
      {R"({"result":1,"code":7,"message":"m","data":[1]})", false, false, 7, "m"},
      {R"({"result":1,"code":7,"data":"text"})", false, false, 7, "出错啦，将这个代码发给我们吧(7)"},
      {R"({"result":0,"code":1014})", false, false, 1014, "长时间未登录，请重新登录"},
      {R"({"result":0,"code":1014,"message":""})", false, false, 1014, ""},
      {R"({"code":3001,"data":{"number":1}})", false, false, 3001, "订单不存在"},
      {R"({"result":null,"code":1})", false, false, 2, "服务异常，请一会再试"},
      {R"({"result":1,"code":null})", false, false, 2, "服务异常，请一会再试"},
      {R"([{"result":1}])", false, false, 2, "服务异常，请一会再试"},
      {"null", false, false, 2, "服务异常，请一会再试"},
  };
  for (const auto& c : cases) {
    Outcome out = handle(json::parse(c.reply), model::ZQRModelClass::of<model::ZQRGHIssue>());
    EXPECT_EQ(out.calls, 1) << c.reply;
    EXPECT_EQ(out.success, c.success) << c.reply;
    if (c.success) {
      EXPECT_EQ(out.object != nullptr, c.model) << c.reply;
      if (c.model) {
        // The cast proves that the object was built from the class handed in, not from the common
        // base.
        EXPECT_NE(std::dynamic_pointer_cast<model::ZQRGHIssue>(out.object), nullptr);
      }
      continue;
    }
    auto error = std::dynamic_pointer_cast<ZQRNetworkErrorModel>(out.object);
    // On failure the same completion argument carries the error model, so its real type is checked
    // before it is read.
    ASSERT_NE(error, nullptr) << c.reply;
    EXPECT_EQ(error->code(), c.code) << c.reply;
    EXPECT_EQ(error->message(), c.message) << c.reply;
  }
}

TEST(ZQRNetworkManagerReplies, FormatErrorsCarryTheReasonAndModelErrorsNone) {
  Outcome mapping = handle(json::parse(R"({"result":1,"data":{"assignee":5}})"), model::ZQRModelClass::of<model::ZQRGHIssue>());
  auto error = std::dynamic_pointer_cast<ZQRNetworkErrorModel>(mapping.object);
  ASSERT_TRUE(error && error->error());
  // The description names the property that did not map, here the number 5 given for assignee.
  EXPECT_NE(error->error()->description.find("assignee"), std::string::npos);
  // A well-formed refusal from the server has a code and a text but no underlying error.
  Outcome server = handle(json::parse(R"({"result":0,"code":5})"), model::ZQRModelClass::of<model::ZQRMinePostModel>());
  EXPECT_FALSE(std::dynamic_pointer_cast<ZQRNetworkErrorModel>(server.object)->error().has_value());
  // Without a completion nothing runs and nothing breaks.
  ZQRNetworkManager::handleResponseObject(json::parse(R"({"result":1})"), model::ZQRModelClass::of<model::ZQRMinePostModel>(), nullptr);
}

}  // namespace
}  // namespace qf::network

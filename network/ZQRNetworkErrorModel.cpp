/*
 * Turns a failed request into one object that holds a numeric code, a text to show the user and,
 * where there is one, the platform error behind it. The factories funnel into modelWithCode and
 * from there into the constructor, which takes the caller's text or looks one up by code. The
 * texts sit in a constant table, so building a model changes no shared state.
 */
#include "network/ZQRNetworkErrorModel.h"

#include <unordered_map>

namespace qf::network {

// The lookup reads the code parameter, not the member, so it does not depend on the order in which
// members are initialised.
ZQRNetworkErrorModel::ZQRNetworkErrorModel(int64_t code, std::optional<std::string> message,
                                           std::optional<ZQRError> error)
    : code_(code), message_(message ? std::move(*message) : codeStateTranslate(code)), error_(std::move(error)) {}

std::shared_ptr<ZQRNetworkErrorModel> ZQRNetworkErrorModel::modelWithCode(int64_t code, std::optional<std::string> message,
                                                                          std::optional<ZQRError> error) {
  return std::make_shared<ZQRNetworkErrorModel>(code, std::move(message), std::move(error));
}

std::shared_ptr<ZQRNetworkErrorModel> ZQRNetworkErrorModel::modelNetworkError(std::optional<ZQRError> error) {
  // This wording wins over the table's text for code 1, which appears when modelWithCode gets 1
  // and no message.
  return modelWithCode(1, "网络连接失败，请稍后重试", std::move(error));
}

std::shared_ptr<ZQRNetworkErrorModel> ZQRNetworkErrorModel::modelResponseFormatError(std::optional<ZQRError> error) {
  return modelWithCode(2, "服务异常，请一会再试", std::move(error));
}

std::string ZQRNetworkErrorModel::codeStateTranslate(int64_t code) {
  static const std::unordered_map<int64_t, const char*> texts = {
      {1, "您的网络状态不给力"},
      {2, "服务异常，请一会再试"},
      {200, "成功"},
      {300, "失败"},
      {1000, "系统异常"},
      {1014, "长时间未登录，请重新登录"},
      {1101, "调用服务失败"},
      {2000, "参数为空"},
      {2001, "查询结果为空"},
      {2002, "参数解析异常"},
      {2004, "反射类实例化失败"},
      {2005, "反射类非法接入"},
      {2006, "格式化数据异常"},
      {2007, "配置异常"},
      {3001, "订单不存在"},
      {3002, "订单状态不可更改"},
      {4000, "新密码与确认密码不一致"},
      {4001, "原密码与新密码相同"},
      {7000, "保存项目失败"},
      {7002, "修改产品状态失败"},
      {7003, "拆包不合理"},
      {7004, "插入项目合同关系失败"},
      {7005, "更新项目合同关系信息失败"},
      {7006, "删除项目合同失败"},
      {7007, "更新项目失败"},
      {7008, "更新项目合同失败"},
      {7009, "保存项目异常"},
      {7010, "修改产品异常"},
      {7011, "批量插入项目描述失败"},
      {7012, "批量插入项目计划失败"},
      {7013, "项目审核记录失败"},
      {7014, "修改产品状态异常"},
      {7015, "批量保存项目审核记录失败"},
      {7016, "批量保存产品失败"},
      {7017, "批量保存项目失败"},
      {70001, "批量保存合同失败"},
  };
  // A code outside the table still yields a text: 1500 ends in "(1500)", so a user can report the
  // number.
  if (auto it = texts.find(code); it != texts.end()) return it->second;
  return "出错啦，将这个代码发给我们吧(" + std::to_string(code) + ")";
}

}  // namespace qf::network

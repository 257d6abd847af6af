/*
 * Maps the comparison chart between JSON and its model, and builds a sample chart through that
 * same mapping. The labels need their own reader and writer, while the yield series are read as
 * nested models.
 */
#include "features/wealth/models/ZQRCurrentCompareYieldInfo.h"

namespace qf::wealth {

using nlohmann::json;

void ZQRCurrentCompareYieldInfo::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("title", title);
  map.field("minY", minY);
  map.field("maxY", maxY);
  map.custom<std::vector<std::string>>(
      "labelList", labelList,
      [](const json& value) -> std::optional<std::vector<std::string>> {
        // A value that is not an array yields no list at all, unlike an empty array, which yields
        // an empty list.
        if (!value.is_array()) return std::nullopt;
        std::vector<std::string> labels;
        // A label that is no text keeps its place, so labels stay beside their values.
        for (const auto& item : value) labels.push_back(model::ZQRModelMap::textOf(item).value_or(""));
        return labels;
      },
      [](const std::vector<std::string>& labels) { return json(labels); });
  map.models("yieldList", yieldList);
}

std::shared_ptr<ZQRCurrentCompareYieldInfo> ZQRCurrentCompareYieldInfo::test() {
  // Built once, on the first call. The values mix numbers with text, and the colours come with and
  // without "#", so both forms pass through the mapping. Each series has four values for the four
  // labels.
  static const json sample = {
      {"title", "收益对比"},
      {"minY", "0"},
      {"maxY", "8"},
      {"labelList", {"1月", "2月", "3月", "4月"}},
      {"yieldList",
       {{{"color", "#2591FF"}, {"name", "珂垣活期"}, {"list", {4.2, "4.5", 5, "5.3"}}},
        {{"color", "FF9900"}, {"name", "银行活期"}, {"list", {0.35, 0.35, 0.35, 0.35}}}}}};
  // Every call returns a fresh model, so a caller may change its own.
  auto model = std::make_shared<ZQRCurrentCompareYieldInfo>();
  model->initWithDictionary(sample);
  return model;
}

}  // namespace qf::wealth

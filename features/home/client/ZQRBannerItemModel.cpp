/*
 * Builds banner records from loose texts or from a dictionary, and reads their fields back by
 * name. Both factories go through initWithDictionary, so describe is the one place that ties keys
 * to members. Lookups by name depend on it as well, since they search the dictionary the model
 * writes.
 */
#include "features/home/client/ZQRBannerItemModel.h"

namespace qf::home {

std::shared_ptr<ZQRBannerItemModel> ZQRBannerItemModel::modelWithPic(std::string pic, std::string nativeUrl,
                                                                     std::string httpUrl, std::string title,
                                                                     std::string subtitle, std::string require) {
  // Each inner pair starts with a string, so the JSON library makes an object of them and not an
  // array.
  const nlohmann::json dictionary{{"pic", std::move(pic)},     {"nativeUrl", std::move(nativeUrl)},
                                  {"httpUrl", std::move(httpUrl)}, {"title", std::move(title)},
                                  {"subtitle", std::move(subtitle)}, {"require", std::move(require)}};
  auto model = std::make_shared<ZQRBannerItemModel>();
  model->initWithDictionary(dictionary);
  return model;
}

std::shared_ptr<ZQRBannerItemModel> ZQRBannerItemModel::convertModelWithDict(const nlohmann::json& dictionary) {
  if (!dictionary.is_object()) return nullptr;
  auto model = std::make_shared<ZQRBannerItemModel>();
  if (!model->initWithDictionary(dictionary)) return nullptr;
  return model;
}

std::optional<nlohmann::json> ZQRBannerItemModel::valueForKey(const std::string& key) const {
  // Every field is a text, so the written dictionary already answers "" for
  // an absent one.
  const nlohmann::json written = dictionaryFromModel();
  auto it = written.find(key);
  // A name missing from the written dictionary gives nullopt, which callers can tell apart from
  // the "" of an empty field.
  if (it == written.end()) return std::nullopt;
  if (it->is_null()) return nlohmann::json("");
  return *it;
}

void ZQRBannerItemModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("pic", pic);
  map.field("nativeUrl", nativeUrl);
  map.field("httpUrl", httpUrl);
  map.field("title", title);
  map.field("subtitle", subtitle);
  map.field("require", require);
  map.field("code", code);
}

}  // namespace qf::home

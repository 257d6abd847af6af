/*
 * Maps a reply page: its counters, its last-page flag and its list. The item type decides at
 * compile time whether the list is kept as raw JSON or mapped item by item, and each instantiation
 * is a class of its own with its own property table.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::model {

// Newer paging base. The item type fixes the list: a model type maps each
// item, nlohmann::json keeps the raw values. One item type gives one class.
template <typename Item = nlohmann::json>
class ZQRResponsePage : public ZQRNetworkModel {
 public:
  int64_t totalCount() const { return totalCount_; }
  int64_t totalPageCount() const { return totalPageCount_; }
  int64_t pageSize() const { return pageSize_; }
  int64_t currentPageNo() const { return currentPageNo_; }
  int64_t nextPage() const { return nextPage_; }
  bool lastPage() const { return lastPage_; }
  // None when the reply's list was null or missing.
  const std::optional<std::vector<Item>>& dataList() const { return dataList_; }

 protected:
  void describe(ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("totalCount", totalCount_);
    map.field("totalPageCount", totalPageCount_);
    map.field("pageSize", pageSize_);
    map.field("currentPageNo", currentPageNo_);
    map.field("nextPage", nextPage_);
    map.field("lastPage", lastPage_);
    // The two branches differ on a value that is present but not an array: the raw list keeps its
    // default, while models() makes it a mapping error.
    if constexpr (std::is_same_v<Item, nlohmann::json>) {
      map.custom<std::optional<std::vector<Item>>>(
          "dataList", dataList_,
          [](const nlohmann::json& v) -> std::optional<std::optional<std::vector<Item>>> {
            // The outer optional says whether the conversion worked, the inner one is the field's
            // value. None here leaves dataList_ as it was.
            if (!v.is_array()) return std::nullopt;
            // An empty array gives a list with no items, which stays distinct from no list.
            return std::optional<std::vector<Item>>(std::vector<Item>(v.begin(), v.end()));
          },
          [](const std::optional<std::vector<Item>>& list) -> nlohmann::json {
            return list ? nlohmann::json(*list) : nlohmann::json(nullptr);
          });
    } else {
      map.models("dataList", dataList_);
    }
  }

 private:
  int64_t totalCount_ = 0;
  int64_t totalPageCount_ = 0;
  int64_t pageSize_ = 0;
  int64_t currentPageNo_ = 0;
  int64_t nextPage_ = 0;
  bool lastPage_ = false;
  std::optional<std::vector<Item>> dataList_;
};

}  // namespace qf::model

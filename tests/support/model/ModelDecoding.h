#pragma once

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qf::testing {

// A model mapped from `data`; a mapping error fails the test.
template <typename M>
M decoded(const nlohmann::json& data) {
  M model;
  std::string error;
  EXPECT_TRUE(model.initWithDictionary(data, &error)) << error << " in " << data.dump();
  return model;
}

// Whether `data` maps into M without a mapping error.
template <typename M>
bool mapsWithoutError(const nlohmann::json& data) {
  M model;
  return model.initWithDictionary(data);
}

}  // namespace qf::testing

#pragma once

// Yuan texts of a number of fen.

#include <nlohmann/json.hpp>
#include <string>

namespace qf::network {

std::string getAmoutYuan(const nlohmann::json& fen);
std::string getAmoutWithYuan(const nlohmann::json& fen);
std::string getMoneyFormatPointChangeYuan(const nlohmann::json& fen);
std::string getAmoutWithWan(const nlohmann::json& fen);

}  // namespace qf::network

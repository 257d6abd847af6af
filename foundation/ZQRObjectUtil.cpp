/*
 * Answers emptiness questions about optional JSON values. The two object tests settle absence and
 * type first, then share one helper that looks inside containers and text.
 */
#include "foundation/ZQRObjectUtil.h"

namespace qf::foundation {

namespace {

bool isEmptyContainerOrText(const nlohmann::json& v) {
  if (v.is_object() || v.is_array()) return v.empty();
  if (v.is_string()) return v.get_ref<const std::string&>().empty();
  // Null also lands here as not empty, so isEmptyObject has to catch it beforehand.
  return false;
}

// Integers of either sign and floats are one "number" kind, as a JSON reader sees them.
bool sameKind(nlohmann::json::value_t a, nlohmann::json::value_t b) {
  auto number = [](nlohmann::json::value_t t) {
    return t == nlohmann::json::value_t::number_integer || t == nlohmann::json::value_t::number_unsigned ||
           t == nlohmann::json::value_t::number_float;
  };
  return a == b || (number(a) && number(b));
}

}  // namespace

bool ZQRObjectUtil::isEmptyObject(const std::optional<nlohmann::json>& value) {
  if (!value || value->is_null() || value->is_discarded()) return true;
  return isEmptyContainerOrText(*value);
}

bool ZQRObjectUtil::isNonEmptyObject(const std::optional<nlohmann::json>& value, nlohmann::json::value_t type) {
  // Kinds are compared, not exact types: asking for number_integer also accepts 3.5.
  if (!value || !sameKind(value->type(), type)) return false;
  return !isEmptyContainerOrText(*value);
}

bool ZQRObjectUtil::isNonEmptyString(const std::optional<nlohmann::json>& value) {
  // The type check must come before get_ref, which throws when the value is not a string.
  return value && value->is_string() && !value->get_ref<const std::string&>().empty();
}

}  // namespace qf::foundation

/*
 * Decides whether the photo pages are complete: an address counts only when present and non-empty,
 * and page two also requires page one.
 */
#include "features/cards/base/ChangeCardParamModel.h"

namespace qf::cards {
namespace {

bool photoUrlSet(const std::optional<std::string>& url) { return url && !url->empty(); }

}  // namespace

bool ChangeCardParamModel::pageOneOk() const { return photoUrlSet(imgUrl_a) && photoUrlSet(imgUrl_b); }

bool ChangeCardParamModel::pageTwoOk() const { return pageOneOk() && photoUrlSet(imgUrl_c) && photoUrlSet(imgUrl_d); }

}  // namespace qf::cards

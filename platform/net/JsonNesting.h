#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qf::platform {

// How deep a reply's arrays and objects may nest. Copying and printing JSON
// recurse, and no server reply comes near it.
inline constexpr int kMaxReplyDepth = 512;

// Whether the JSON text opens more than `limit` arrays or objects inside one
// another. A scan over the bytes, so it runs before any value is built.
bool jsonNestedDeeperThan(std::string_view text, int limit = kMaxReplyDepth);
bool jsonNestedDeeperThan(const std::vector<uint8_t>& bytes, int limit = kMaxReplyDepth);

}  // namespace qf::platform

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::platform {

// The one reader for JSON the client did not just produce itself: replies,
// its own files on disk (which anything may have changed) and the command
// line. Copying and printing a JSON value recurse, so nesting is bounded
// before the parser builds anything; size is bounded by the caller's limit,
// and so, where the caller asks, is the number of values.
class BoundedJson {
 public:
  static constexpr int kMaxDepth = 512;
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  // What a scan or a parse reads the time from; empty: the steady clock.
  // Tests give one that moves at each look, so what decides a case about
  // the deadline is how far the reader got, not how fast the machine is.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    std::size_t maxBytes = 32 * 1024 * 1024;
    // Refuse an object that names one key twice (the parser keeps the last).
    bool refuseDuplicateKeys = false;
    // At most this many values, each key counted as one: a value costs the
    // client many times the few bytes that write it ("0," or "{},"), so a
    // reader whose size bound alone would allow gigabytes bounds their
    // number too. Counted by a scan before the parser builds anything.
    std::size_t maxValues = SIZE_MAX;
    // The scan and the parse stop once it has passed, looking at it every
    // few thousand bytes, and a value whose parse ends past it is refused
    // all the same: a value of many small parts is slow to build in an
    // unoptimised build, and a reader that must answer in time cannot wait
    // for it, nor answer late.
    Deadline deadline = std::nullopt;
    Clock clock = nullptr;
  };
  // The error of a parse that passed its deadline.
  static constexpr const char* kLate = "was not read within its time";

  // The first array or object nested deeper than `maxDepth`, scanning the
  // text as JSON (brackets in strings do not count).
  static bool nestedTooDeeply(std::string_view text, int maxDepth = kMaxDepth);
  static bool nestedTooDeeply(const std::vector<uint8_t>& bytes, int maxDepth = kMaxDepth) {
    return nestedTooDeeply(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), maxDepth);
  }
  // The same for a value another layer parsed (a notification's dictionary, a
  // page's answer), measured without recursing so any depth can be asked.
  static bool valueNestedTooDeeply(const nlohmann::json& value, int maxDepth = kMaxDepth);

  // What a scan finds past the bounds of a message whose top-level texts
  // may be long but whose other values must be few and small: more than
  // `values` values (keys counted), or more than `bytesBesideTopTexts`
  // bytes beside the top-level object's own texts (its keys and numbers,
  // and whatever its arrays and objects hold, their strings by their
  // bytes), or one of those texts longer than `topTextBytes`. A long text
  // costs its reader one buffer; many values cost it many times the bytes
  // that write them, so each is also weighed by what building it costs (a
  // slot for each, an allocation besides for each text, key, array and
  // object, and the bytes of a text or key but a top-level one): `{}` is
  // three bytes and some sixty of memory, and more than `cost` is kCost.
  // Builds nothing, and stops at the first bound passed, saying which: a
  // text far past a bound costs the scan up to it, not the whole text. A
  // scan still going at `deadline` is kLate.
  struct ScanBounds {
    std::size_t values = SIZE_MAX;
    std::size_t bytesBesideTopTexts = SIZE_MAX;
    std::size_t topTextBytes = SIZE_MAX;
    std::size_t cost = SIZE_MAX;
    Deadline deadline = std::nullopt;
    Clock clock = nullptr;
  };
  enum class Excess { kNone, kValues, kBytes, kTopText, kCost, kLate };
  static Excess exceeds(std::string_view text, const ScanBounds& bounds);
  static Excess exceeds(std::string_view text, std::size_t maxValues, std::size_t maxBytesBesideTopTexts) {
    return exceeds(text, ScanBounds{maxValues, maxBytesBesideTopTexts});
  }

  // The value, or nullopt with `error` saying why in a few words that never
  // quote the text: "is larger than ...", "is nested deeper than ...",
  // "holds more than N values", "is not valid JSON (line L, column C)",
  // "names the key \"k\" twice", kLate.
  static std::optional<nlohmann::json> parse(std::string_view text, const Options& options,
                                             std::string* error = nullptr);
  static std::optional<nlohmann::json> parse(std::string_view text, std::string* error = nullptr) {
    return parse(text, Options{}, error);
  }
};

}  // namespace qf::platform

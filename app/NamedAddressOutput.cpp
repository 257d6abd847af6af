/*
 * Buffers the text written to a stream, swaps the listed addresses for their names and passes the
 * result to the stream's original buffer. The constructor installs this object as the stream's
 * buffer and the destructor undoes that, so the stream must outlive it. Writes gather in pending_
 * until a newline or a flush, which lets an address split over several writes still be found
 * whole.
 */
#include "app/NamedAddressOutput.h"

#include <algorithm>
#include <cctype>

namespace qf::app {

NamedAddressOutput::NamedAddressOutput(std::ostream& stream, std::vector<std::pair<std::string, std::string>> names)
    : stream_(stream), target_(stream.rdbuf()) {
  for (auto& [address, name] : names) {
    std::string encoded = address;
    if (const size_t colon = encoded.rfind(':'); colon != std::string::npos) encoded.replace(colon, 1, "%3A");
    names_.emplace_back(address, name);
    if (encoded != address) names_.emplace_back(std::move(encoded), std::move(name));
  }
  // The longer first, so that a folder inside another named one reads as its own name.
  std::stable_sort(names_.begin(), names_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  stream_.rdbuf(this);
}

NamedAddressOutput::~NamedAddressOutput() {
  // Taken out of the stream first, so that nothing more comes in through it before the unfinished
  // last line is written.
  stream_.rdbuf(target_);
  std::lock_guard lock(mutex_);
  writeOut(pending_.size());
  target_->pubsync();
}

std::string NamedAddressOutput::named(std::string text) const {
  for (const auto& [address, name] : names_) {
    size_t at = 0;
    while ((at = text.find(address, at)) != std::string::npos) {
      // "127.0.0.1:4012" is no part of "127.0.0.1:40123", nor "/tmp/a" of "/tmp/ab".
      const size_t end = at + address.size();
      auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
      if (end < text.size() && word(address.back()) && word(text[end])) {
        at = end;
        continue;
      }
      text.replace(at, address.size(), name);
      // Goes on behind the inserted name, so a name that contains the address is not replaced
      // again without end.
      at += name.size();
    }
  }
  return text;
}

NamedAddressOutput::int_type NamedAddressOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize NamedAddressOutput::xsputn(const char* data, std::streamsize size) {
  std::lock_guard lock(mutex_);
  pending_.append(data, static_cast<size_t>(size));
  // With "ab\ncd" pending, "ab\n" goes out and "cd" waits for its newline.
  if (const size_t newline = pending_.rfind('\n'); newline != std::string::npos) writeOut(newline + 1);
  return size;
}

int NamedAddressOutput::sync() {
  std::lock_guard lock(mutex_);
  writeOut(pending_.size());
  return target_->pubsync();
}

// The caller holds mutex_.
void NamedAddressOutput::writeOut(size_t end) {
  if (end == 0) return;
  const std::string text = named(pending_.substr(0, end));
  pending_.erase(0, end);
  target_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace qf::app

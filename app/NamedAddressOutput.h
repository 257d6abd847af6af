#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

// Stands between a stream and its buffer and writes the stream's text with
// each address or folder of a list given by a name: the demo's backend
// listens on ports the system picks, its state folder may be a fresh
// temporary one and its resources and pictures are the checkout's, and any
// of them printed would make two runs of the same script differ. Written out a line at a time (and whenever the stream
// flushes), so a line still goes out in one write; any thread may write.
// Puts the stream's own buffer back when it goes.
class NamedAddressOutput : public std::streambuf {
 public:
  // `names`: an address ("127.0.0.1:40123") or a folder's absolute path
  // and the name written for it.
  NamedAddressOutput(std::ostream& stream, std::vector<std::pair<std::string, std::string>> names);
  ~NamedAddressOutput() override;
  NamedAddressOutput(const NamedAddressOutput&) = delete;
  NamedAddressOutput& operator=(const NamedAddressOutput&) = delete;

  // The text with every address and folder named, an address also where it
  // stands percent-encoded ("127.0.0.1%3A40123") inside another address;
  // never where it runs on into a longer word ("127.0.0.1:40123" in
  // "127.0.0.1:401234", "/tmp/demo-a1" in "/tmp/demo-a1b"); a folder inside
  // another named one by its own name.
  std::string named(std::string text) const;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  void writeOut(size_t end);

  std::ostream& stream_;
  std::streambuf* target_;
  std::vector<std::pair<std::string, std::string>> names_;
  std::mutex mutex_;
  std::string pending_;
};

}  // namespace qf::app

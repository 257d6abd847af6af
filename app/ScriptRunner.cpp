/*
 * Each script line is read, split into words and executed, and the main loop then runs until idle
 * before the next line, so commands take effect in order. The line and its number are stored in
 * members before execute is called, which cuts the raw arguments from the line and looks for a
 * registered command once no built-in name matches. Work that ends after its command returned
 * reports into a shared record, which is checked after each command that succeeded and again at
 * the end.
 */
#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "app/LaunchHooks.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/RunLoop.h"

namespace qf::app {
namespace {

// One command moves the clock by at most a year, so a script cannot push it
// past what the run loop can count.
constexpr double kMaxAdvanceSeconds = 365.0 * 24 * 3600;

// The whole text must be a number: "1.5" passes, while "1.5s" leaves ptr short of the end and is
// refused. from_chars also accepts "inf" and "nan", hence the finite check.
std::optional<double> parseSeconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0 || value > kMaxAdvanceSeconds) {
    return std::nullopt;
  }
  return value;
}

// Measures first, then formats into a buffer with room for snprintf's terminator, which is popped:
// 2.5 needs 5 characters, is written into 6 and returns as "2.500".
std::string fixed3(double value) {
  const int length = std::snprintf(nullptr, 0, "%.3f", value);
  if (length <= 0) return "?";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.3f", value);
  text.pop_back();
  return text;
}

// Script lines and failures carry outside text (a file's words, a server's
// message) to the terminal.
constexpr std::size_t kMaxPrintedLine = 4096;

// No command needs a long line; an endless one (a device named as the
// script) must not fill the memory.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class LineRead { Line, End, TooLong };

// A last line without a newline still counts as Line, and End comes only when no byte was left to
// read, so a blank line is not taken for the end. The newline is tested before the size, so
// exactly 65536 bytes plus a newline pass.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    const auto c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      if (line.empty()) {
        in.setstate(std::ios::eofbit);
        return LineRead::End;
      }
      return LineRead::Line;
    }
    if (c == '\n') return LineRead::Line;
    if (line.size() >= kMaxLineBytes) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

// Quotes toggle inside a word rather than delimit it: a"b c"d is the single word ab cd, and ""
// gives an empty word.
std::optional<std::vector<std::string>> ScriptRunner::splitWords(std::string_view line, std::string* error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    // Only before the first word, because a later one is an argument, as in tap #ID.
    if (words.empty() && line[i] == '#') break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      const char c = line[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i < line.size()) {
        // A backslash is special only inside quotes: "a\"b" gives a"b, while outside them it is
        // kept as written.
        word.push_back(line[i++]);
      } else {
        word.push_back(c);
      }
    }
    if (quoted) {
      *error = "unterminated quote";
      return std::nullopt;
    }
    words.push_back(std::move(word));
  }
  return words;
}

void ScriptRunner::fail(int lineNumber, const std::string& why) {
  err_ << ("script line " + std::to_string(lineNumber) + ": " + why + "\n");
  err_.flush();
}

int ScriptRunner::run(std::istream& script) {
  auto& loop = platform::RunLoop::main();
  // Lets work left by the start-up steps finish before the first command.
  loop.runUntilIdle();
  std::string line;
  int lineNumber = 0;
  for (;;) {
    const LineRead read = readLine(script, line);
    if (read == LineRead::End) break;
    ++lineNumber;
    if (read == LineRead::TooLong) {
      fail(lineNumber, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
      return 1;
    }
    // An editor's byte-order mark would read as part of the first command,
    // and it prints as nothing.
    if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    std::string error;
    const auto words = splitWords(line, &error);
    if (!words) {
      fail(lineNumber, platform::printableText(error, kMaxPrintedLine));
      return 1;
    }
    if (words->empty()) continue;
    out_ << "> " << platform::printableText(line, kMaxPrintedLine) << "\n";
    // Out before anything the command causes: read beside the demo's
    // request log on one terminal, each request shows under its command.
    out_.flush();
    bool quit = false;
    line_ = line;
    lineNumber_ = lineNumber;
    if (auto failure = execute(*words, &quit)) {
      fail(lineNumber, platform::printableText(*failure, kMaxPrintedLine));
      return 1;
    }
    // Whatever the command set going (a tap, a request) runs before the next line.
    loop.runUntilIdle();
    out_.flush();
    if (auto late = std::exchange(late_->failure, std::nullopt)) {
      const std::string where = late->lineNumber == lineNumber
                                    ? std::to_string(lineNumber)
                                    : std::to_string(late->lineNumber) + " (ended at line " +
                                          std::to_string(lineNumber) + ")";
      err_ << ("script line " + where + ": " + platform::printableText(late->why, kMaxPrintedLine) + "\n");
      err_.flush();
      return 1;
    }
    // Tested after the late failure, so quit cannot hide one.
    if (quit) return endOfScript();
  }
  return endOfScript();
}

// A quit ends here too, so work still waiting at that point makes the status 1.
int ScriptRunner::endOfScript() {
  for (const auto& [lineNumber, why] : late_->waiting) fail(lineNumber, platform::printableText(why, kMaxPrintedLine));
  return late_->waiting.empty() ? 0 : 1;
}

// Needs at least one word; run skips blank lines before calling.
std::optional<std::string> ScriptRunner::execute(const std::vector<std::string>& words, bool* quit) {
  const std::string& name = words[0];
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (name == "quit") {
    if (!args.empty()) return "usage: quit";
    *quit = true;
    return std::nullopt;
  }
  if (name == "dump") {
    if (!args.empty()) return "usage: dump";
    dump();
    return std::nullopt;
  }
  if (name == "advance") {
    const auto seconds = args.size() == 1 ? parseSeconds(args[0]) : std::nullopt;
    if (!seconds) return "usage: advance SECONDS (a number from 0 to 31536000, one year)";
    platform::RunLoop::main().advance(*seconds);
    return std::nullopt;
  }
  const auto command = LaunchHooks::scriptCommand(name);
  if (!command) return "unknown command \"" + name + "\" (see qorfinity run --help)";
  ScriptContext context{out_};
  // A command may report its end before it returns; without this flag its line would then be
  // entered as waiting with nothing left to remove it.
  auto ended = std::make_shared<bool>(false);
  // The line number is copied because lineNumber_ moves on, and the weak pointer turns a report
  // that arrives after the runner is gone into a no-op.
  context.endedLater = [weak = std::weak_ptr<LateWork>(late_), line = lineNumber_,
                        ended](const std::optional<std::string>& failure) {
    *ended = true;
    auto late = weak.lock();
    if (!late) return;
    late->waiting.erase(line);
    if (failure && !late->failure) late->failure = LateFailure{line, *failure};
  };
  // The text after the command's name, quotes kept (a JSON argument).
  const auto start = line_.find_first_not_of(" \t");
  // For notify {"a": 1} the start is 0, rest is 6, and the raw text becomes {"a": 1} once its
  // leading blank is cut.
  const auto rest = start == std::string::npos ? std::string::npos : line_.find_first_of(" \t", start);
  if (rest != std::string::npos) {
    context.rawArguments = line_.substr(rest);
    const auto first = context.rawArguments.find_first_not_of(" \t");
    context.rawArguments = first == std::string::npos ? "" : context.rawArguments.substr(first);
  }
  std::optional<std::string> failure;
  try {
    failure = command->fn(args, context);
  } catch (const std::exception& e) {
    failure = "\"" + name + "\" failed: " + e.what();
  }
  if (failure && context.wrongArguments && !command->usage.empty()) *failure += " (usage: " + command->usage + ")";
  if (!failure && !context.stillWaiting.empty() && !*ended) late_->waiting[lineNumber_] = context.stillWaiting;
  *quit = context.quitRequested;
  return failure;
}

void ScriptRunner::dump() {
  out_ << "clock: " << fixed3(platform::RunLoop::main().now()) << " s\n";
  for (const auto& section : LaunchHooks::dumpSections()) {
    out_ << "[" << section.name << "]\n";
    section.fn(out_);
  }
}

}  // namespace qf::app

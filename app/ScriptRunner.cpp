#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <istream>
#include <ostream>

#include "app/LaunchHooks.h"
#include "platform/runtime/RunLoop.h"

namespace qf::app {
namespace {

std::optional<double> parseSeconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

std::string fixed3(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  return buffer;
}

}  // namespace

std::optional<std::vector<std::string>> ScriptRunner::splitWords(std::string_view line, std::string* error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    if (words.empty() && line[i] == '#') break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      const char c = line[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i < line.size()) {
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

int ScriptRunner::run(std::istream& script) {
  auto& loop = platform::RunLoop::main();
  loop.runUntilIdle();
  std::string line;
  int lineNumber = 0;
  while (std::getline(script, line)) {
    ++lineNumber;
    std::string error;
    const auto words = splitWords(line, &error);
    if (!words) {
      err_ << "script line " << lineNumber << ": " << error << "\n";
      return 1;
    }
    if (words->empty()) continue;
    out_ << "> " << line << "\n";
    bool quit = false;
    if (auto failure = execute(*words, &quit)) {
      err_ << "script line " << lineNumber << ": " << *failure << "\n";
      return 1;
    }
    // Whatever the command set going (a tap, a request) runs before the next line.
    loop.runUntilIdle();
    out_.flush();
    if (quit) return 0;
  }
  return 0;
}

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
    if (!seconds) return "usage: advance SECONDS (a number, 0 or more)";
    platform::RunLoop::main().advance(*seconds);
    return std::nullopt;
  }
  const auto command = LaunchHooks::scriptCommand(name);
  if (!command) return "unknown command \"" + name + "\"";
  ScriptContext context{out_};
  std::optional<std::string> failure;
  try {
    failure = command->fn(args, context);
  } catch (const std::exception& e) {
    failure = "\"" + name + "\" failed: " + e.what();
  }
  if (failure && !command->usage.empty()) *failure += " (usage: " + command->usage + ")";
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

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/AtomicFile.h"
#include "platform/settings/AppSettings.h"

// What the README and the documents under docs/ state that the code can
// check: their tables render and the files they name exist, the settings
// example is a file the client reads, the label list is whole.
namespace qf::app::test {
namespace {

namespace fs = std::filesystem;

std::string sourceFile(const fs::path& relative) {
  return platform::AtomicFile::read(fs::path(QORFINITY_SOURCE_DIR) / relative).value_or(std::string());
}

std::string readme() { return sourceFile("README.md"); }

// The README and the documents beside it that its moved sections went to.
std::vector<fs::path> documents() {
  std::vector<fs::path> out{"README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(QORFINITY_SOURCE_DIR) / "docs")) {
    if (entry.path().extension() == ".md") out.push_back("docs" / entry.path().filename());
  }
  return out;
}

// The texts of the code spans ("`name`") in `text`, in order.
std::vector<std::string> codeSpans(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = text.find('`'); at != std::string::npos;) {
    const size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    out.push_back(text.substr(at + 1, end - at - 1));
    at = text.find('`', end + 1);
  }
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find('\n', from), text.size());
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

// A row's cells as Markdown splits them: at every "|" not escaped, code
// spans included; the outer pipes open and close the row.
std::vector<std::string> cells(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  if (row.starts_with('|')) row.erase(0, 1);
  if (row.ends_with('|') && !row.ends_with("\\|")) row.pop_back();
  std::vector<std::string> out(1);
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size()) {
      out.back() += row.substr(i, 2);
      ++i;
    } else if (row[i] == '|') {
      out.emplace_back();
    } else {
      out.back() += row[i];
    }
  }
  for (auto& cell : out) {
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
  }
  return out;
}

bool delimiterRow(const std::string& line) {
  if (!line.starts_with('|') || line.find('-') == std::string::npos) return false;
  return line.find_first_not_of("|-: ") == std::string::npos;
}

struct Table {
  size_t line = 0;  // of its header, from 1
  std::vector<std::vector<std::string>> rows;  // the header first, then the body; no delimiter row
  size_t delimiterCells = 0;
};

// Every table outside fenced code blocks.
std::vector<Table> tables(const std::string& text) {
  const auto all = lines(text);
  std::vector<Table> out;
  bool fenced = false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].starts_with("```")) fenced = !fenced;
    if (fenced || !all[i].starts_with('|') || i + 1 >= all.size() || !delimiterRow(all[i + 1])) continue;
    Table table{i + 1, {cells(all[i])}, cells(all[i + 1]).size()};
    for (i += 2; i < all.size() && all[i].starts_with('|'); ++i) table.rows.push_back(cells(all[i]));
    out.push_back(std::move(table));
  }
  return out;
}

// A row with more or fewer cells than its header breaks the table in most
// renderers, or drops what stands past the header's last column.
TEST(ReadmeTest, EveryTableRowHasAsManyCellsAsItsHeader) {
  ASSERT_GE(tables(readme()).size(), 4u);
  size_t count = 0;
  for (const auto& document : documents()) {
    const auto found = tables(sourceFile(document));
    count += found.size();
    for (const auto& table : found) {
      const size_t columns = table.rows.front().size();
      EXPECT_EQ(table.delimiterCells, columns)
          << "the delimiter row of the table at " << document.string() << ":" << table.line;
      for (size_t r = 1; r < table.rows.size(); ++r) {
        EXPECT_EQ(table.rows[r].size(), columns) << document.string() << ":" << table.line + r + 1
                                                 << " in the table of columns \"" << table.rows.front().front()
                                                 << "\"…";
      }
    }
  }
  EXPECT_GE(count, 10u);
}

// A section moved to docs/ leaves a link behind; a script renamed leaves its
// old name in the text. Each `docs/…` or `scripts/…` the documents name
// (a command's first word) is a file of the tree.
TEST(ReadmeTest, EveryDocumentAndScriptNamedExists) {
  size_t named = 0;
  for (const auto& document : documents()) {
    for (const auto& span : codeSpans(sourceFile(document))) {
      const std::string path = span.substr(0, span.find_first_of(" \n"));
      if (!path.starts_with("docs/") && !path.starts_with("scripts/")) continue;
      ++named;
      EXPECT_TRUE(fs::is_regular_file(fs::path(QORFINITY_SOURCE_DIR) / path))
          << document.string() << " names `" << span << "`";
    }
  }
  EXPECT_GE(named, 10u);
}

// The example is said to hold every key with its built-in value (the two
// without one, as the demo sets them); the reference table has a row for
// each.
TEST(ReadmeTest, TheSettingsExampleIsAFileTheClientReadsWithEveryKey) {
  const std::string text = readme();
  const size_t intro = text.find("Example (every key");
  ASSERT_NE(intro, std::string::npos);
  const size_t open = text.find("```json\n", intro);
  ASSERT_NE(open, std::string::npos);
  const size_t from = open + 8;
  const std::string example = text.substr(from, text.find("```", from) - from);
  const auto read = platform::AppSettings::fromJsonText(example, "the README's example", false);
  ASSERT_TRUE(std::holds_alternative<platform::AppSettings>(read)) << std::get<std::string>(read);
  const auto written = nlohmann::json::parse(example);
  // Every key the settings carry is in the example, and read back as written.
  const auto readBack = std::get<platform::AppSettings>(read).toJson(true);
  EXPECT_TRUE(readBack == written) << "read back, it differs: " << nlohmann::json::diff(written, readBack).dump();
  auto builtIn = written;
  for (const char* unset : {"randomSeed", "clockStart"}) {
    EXPECT_TRUE(builtIn.contains(unset)) << unset;
    builtIn.erase(unset);
  }
  const auto defaults = platform::AppSettings().toJson(true);
  EXPECT_TRUE(defaults == builtIn) << "the built-in values differ: " << nlohmann::json::diff(builtIn, defaults).dump();

  std::set<std::string> rows;
  for (const auto& table : tables(text)) {
    if (table.rows.front().front() != "key" || table.rows.front().size() < 2 ||
        table.rows.front()[1] != "meaning") {
      continue;
    }
    for (size_t r = 1; r < table.rows.size(); ++r) {
      // "`secrets.wechatAppSecret`, `secrets.weiboAppSecret`": each name.
      for (auto& name : codeSpans(table.rows[r].front())) rows.insert(std::move(name));
    }
  }
  ASSERT_FALSE(rows.empty()) << "no table of settings keys";
  for (const auto& [key, value] : written.items()) {
    if (key != "secrets") {
      EXPECT_TRUE(rows.contains(key)) << key;
      continue;
    }
    for (const auto& [secret, unused] : value.items()) EXPECT_TRUE(rows.contains("secrets." + secret)) << secret;
  }
}

// The README's layout table is the short form of the architecture's table
// of targets: every folder that holds a target has its row there too.
// (`bench/*`, `accountkit/ui/{base,…}` and `tests/…` name their parent.)
TEST(ReadmeTest, TheLayoutTableNamesEveryFolderOfATarget) {
  const auto parent = [](std::string folder) {
    const size_t group = folder.find_first_of("{*…");
    const size_t slash = group == std::string::npos ? group : folder.rfind('/', group);
    return slash == std::string::npos ? folder : folder.substr(0, slash);
  };
  auto tableOf = [](const std::string& text, const std::string& header) -> std::optional<Table> {
    for (auto& table : tables(text)) {
      if (table.rows.front().front() == header) return std::move(table);
    }
    return std::nullopt;
  };
  const auto layout = tableOf(readme(), "folder");
  ASSERT_TRUE(layout) << "no layout table in the README";
  std::set<std::string> listed;
  for (size_t r = 1; r < layout->rows.size(); ++r) {
    for (const auto& span : codeSpans(layout->rows[r].front())) listed.insert(parent(span));
  }
  const auto targets = tableOf(sourceFile("docs/ARCHITECTURE.md"), "layer");
  ASSERT_TRUE(targets && targets->rows.front().size() >= 3 && targets->rows.front()[2] == "folder")
      << "no table of targets in docs/ARCHITECTURE.md";
  size_t folders = 0;
  for (size_t r = 1; r < targets->rows.size(); ++r) {
    for (const auto& span : codeSpans(targets->rows[r][2])) {
      ++folders;
      EXPECT_TRUE(listed.contains(parent(span))) << span;
    }
  }
  EXPECT_GE(folders, 40u);
}

// Each folder under tests/ whose programs are registered gives its tests the
// folder's name as their label (cmake/Qorfinity.cmake); `ctest -L` takes
// only the names the README lists.
TEST(ReadmeTest, TheLabelListNamesEveryTestFolder) {
  const std::string text = readme();
  const size_t list = text.find("(labels:");
  ASSERT_NE(list, std::string::npos);
  const std::string words = text.substr(list, text.find(';', list) - list);
  const auto spans = codeSpans(words);
  const std::set<std::string> listed(spans.begin(), spans.end());
  const fs::path tests = fs::path(QORFINITY_SOURCE_DIR) / "tests";
  std::set<std::string> labels;
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    if (entry.path().filename() != "CMakeLists.txt") continue;
    const auto cmake = platform::AtomicFile::read(entry.path());
    if (cmake && cmake->find("qf_test(") != std::string::npos) {
      labels.insert(fs::relative(entry.path(), tests).begin()->string());
    }
  }
  EXPECT_GE(labels.size(), 10u);
  EXPECT_EQ(listed, labels);
}

}  // namespace
}  // namespace qf::app::test

/*
 * Filters and sorts table lines by their cell texts. parseFilter turns a typed line into a
 * TableFilter once, and matches is then asked for each line through a cell accessor. sortLines
 * orders line numbers by the cells of one column. All case-blind comparisons fold bytes through
 * one shared table. cellNumber reads the number a cell shows, so equality, bounds and sorting all
 * use the same reading.
 */
#include "workbench/engine/table_query.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/codecs.h"
#include "util/cp1251.h"

namespace kessik {

namespace {

// The upper case of every cp1251 byte, by the program's own rules.
const std::array<unsigned char, 256>& foldTable() {
  // Built on the first call only, so every later fold is one lookup per byte.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(upperChar(static_cast<char>(c)));
    return t;
  }();
  return table;
}

// Only spaces are stripped; tabs and other blanks stay.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace

// The needle is folded once here, so each search folds only the text it looks in.
FoldedText::FoldedText(std::string_view text) {
  const auto& fold = foldTable();
  folded_.reserve(text.size());
  for (char c : text) folded_ += static_cast<char>(fold[static_cast<unsigned char>(c)]);
}

// An empty needle is found in any text, even an empty one. Each start is tried on its first folded
// byte before the rest is compared.
bool FoldedText::foundIn(std::string_view text) const {
  const std::size_t n = folded_.size();
  if (n == 0) return true;
  if (text.size() < n) return false;
  const auto& fold = foldTable();
  const auto first = static_cast<unsigned char>(folded_[0]);
  for (std::size_t i = 0; i + n <= text.size(); ++i) {
    if (fold[static_cast<unsigned char>(text[i])] != first) continue;
    std::size_t j = 1;
    while (j < n && fold[static_cast<unsigned char>(text[i + j])] == static_cast<unsigned char>(folded_[j])) ++j;
    if (j == n) return true;
  }
  return false;
}

// Equal length plus a match found means the whole text matches, ignoring case.
bool FoldedText::equals(std::string_view text) const {
  return text.size() == folded_.size() && foundIn(text);
}

std::optional<double> cellNumber(std::string_view text) {
  // Blanks at the ends go first, so " 7 шт" still reads as 7 rather than as nothing.
  text = trimmed(text);
  // A number with its label: the number stands before the first blank.
  if (auto blank = text.find(' '); blank != std::string_view::npos) text = text.substr(0, blank);
  if (text.empty()) return std::nullopt;
  // "5E-6,0" and "1,5E20": the number display appends ",0" to a text
  // without a separator, after the exponent too.
  if (auto e = text.find_first_of("Ee"); e != std::string_view::npos) {
    auto mantissa = parseNumber(text.substr(0, e));
    std::string_view exponent = text.substr(e + 1);
    // "-6,0" becomes "-6"; a bare ",0" is left as it is.
    if (exponent.size() > 2 && exponent.substr(exponent.size() - 2) == ",0") exponent.remove_suffix(2);
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    auto power = parseInt32(exponent);
    if (!mantissa || !power) return std::nullopt;
    // "1,5E20": mantissa 1,5 and power 20 give 1.5e20.
    return *mantissa * std::pow(10.0, *power);
  }
  auto v = parseNumber(text);
  // A NaN counts as no number, so it never takes part in a comparison or a sort.
  if (v && std::isnan(*v)) return std::nullopt;
  return v;
}

TableFilter parseFilter(std::string_view line, const std::vector<std::string>& columnNames) {
  TableFilter f;
  if (line.empty()) return f;
  f.kind_ = TableFilter::Kind::Any;
  // Without an operator, or with nothing before it, the whole line is searched for as text in
  // every column.
  f.needle_ = FoldedText(line);
  const std::size_t op = line.find_first_of("=<>");
  if (op == std::string_view::npos) return f;
  const std::string_view name = trimmed(line.substr(0, op));
  const std::string_view value = trimmed(line.substr(op + 1));
  if (name.empty()) return f;
  // The column of exactly that name; else every column the name begins.
  const FoldedText folded(name);
  std::vector<int> exact, prefixed;
  for (int c = 0; c < static_cast<int>(columnNames.size()); ++c) {
    std::string_view columnName = trimmed(columnNames[c]);
    if (folded.equals(columnName)) exact.push_back(c);
    else if (columnName.size() > name.size() && folded.equals(columnName.substr(0, name.size()))) prefixed.push_back(c);
  }
  // An exact name wins. With columns "Цена" and "Цена закупки", "цена>5" takes only the first,
  // while "цен>5" takes both.
  std::vector<int> columns = exact.empty() ? std::move(prefixed) : std::move(exact);
  // A line not understood filters nothing out: every line, and why.
  auto refuse = [&](std::string why) {
    // Starting from a fresh filter leaves no half-set kind, needle or columns behind.
    f = TableFilter();
    f.problem_ = std::move(why) + ru(" Показаны все записи.");
    return f;
  };
  if (columns.empty()) return refuse(ru("Нет столбца «") + std::string(name) + ru("»."));
  if (line[op] == '=') {
    f.kind_ = TableFilter::Kind::Equals;
    f.pattern_ = std::string(value);
    // A value holding * or ? compares as text only. Otherwise "5" also matches a cell that reads
    // as the number 5.
    if (!hasWildcard(value)) f.number_ = cellNumber(value);
  } else {
    auto n = cellNumber(value);
    const std::string sign(1, line[op]);
    if (!n && value.empty()) return refuse(ru("После «") + sign + ru("» нужно число."));
    if (!n) return refuse(ru("После «") + sign + ru("» нужно число, а «") + std::string(value) + ru("» не число."));
    // The first operator in the line decides the kind.
    f.kind_ = line[op] == '>' ? TableFilter::Kind::Greater : TableFilter::Kind::Less;
    f.number_ = n;
  }
  f.columns_ = std::move(columns);
  return f;
}

bool TableFilter::matches(const CellAt& cell, int columnCount) const {
  switch (kind_) {
    case Kind::All:
      return true;
    // Ignores columns_ and looks in every column below columnCount.
    case Kind::Any:
      for (int c = 0; c < columnCount; ++c)
        if (needle_.foundIn(cell(c))) return true;
      return false;
    case Kind::Equals:
      for (int c : columns_) {
        const std::string_view text = cell(c);
        // Either the number or the pattern is enough to match.
        if (number_) {
          auto v = cellNumber(text);
          if (v && *v == *number_) return true;
        }
        if (wildcardMatch(text, pattern_)) return true;
      }
      return false;
    case Kind::Greater:
    case Kind::Less:
      for (int c : columns_) {
        auto v = cellNumber(cell(c));
        if (v && (kind_ == Kind::Greater ? *v > *number_ : *v < *number_)) return true;
      }
      return false;
  }
  return false;
}

void sortLines(std::vector<int>& lines, const std::function<std::string_view(int line)>& cellOf, bool descending) {
  struct Key {
    int line;
    bool number;
    double value;
    std::string_view text;
  };
  std::vector<Key> keys;
  keys.reserve(lines.size());
  // Each cell is read and parsed once here, not once per comparison.
  for (int line : lines) {
    const std::string_view text = cellOf(line);
    auto v = cellNumber(text);
    keys.push_back({line, v.has_value(), v.value_or(0), text});
  }
  auto less = [](const Key& a, const Key& b) {
    // Numbers sort ahead of texts. Descending swaps the arguments, so texts come first and numbers
    // run from high to low.
    if (a.number != b.number) return a.number;
    if (a.number) return a.value < b.value;
    return compareIgnoringCase(a.text, b.text) < 0;
  };
  // The stable sort keeps lines with equal keys in their previous order.
  if (descending)
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return less(b, a); });
  else
    std::stable_sort(keys.begin(), keys.end(), less);
  for (std::size_t i = 0; i < keys.size(); ++i) lines[i] = keys[i].line;
}

}  // namespace kessik

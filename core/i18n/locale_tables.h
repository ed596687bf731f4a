#pragma once
// The shipped locale tables: one flat table key → text per language code. They are parsed once
// from the JSON files compiled into the program and never change afterwards, so every page core
// shares them and they may be read from any thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"

namespace troka::i18n {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One language's texts by key. Looked up with string_view keys without copying them.
using LocaleTable = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

// Parses one table: a JSON object whose values are texts. kInvalidArgument when the JSON is
// malformed, is not an object, or holds a value that is not a text (naming the key).
Result<LocaleTable> parseLocaleTable(std::string_view json);

class LocaleTables {
 public:
  LocaleTables() = default;
  explicit LocaleTables(std::map<std::string, LocaleTable, std::less<>> tables)
      : tables_(std::move(tables)) {}

  // The table of `code`; nullptr when the code has none.
  const LocaleTable* table(std::string_view code) const;
  // The text of `key` in the table of `code`; nullptr when either is missing.
  const std::string* find(std::string_view code, std::string_view key) const;
  const std::map<std::string, LocaleTable, std::less<>>& all() const { return tables_; }

 private:
  std::map<std::string, LocaleTable, std::less<>> tables_;
};

// The tables compiled into the program ("fr.json" → code "fr"), parsed on first use. A table that
// fails to parse is logged and left empty, so lookups fall back to the French text of the caller.
const LocaleTables& builtinLocaleTables();

}  // namespace troka::i18n

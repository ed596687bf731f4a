/*
 * Parses the JSON locale files embedded in the program into one key → text table per language code
 * and keeps them in a single LocaleTables. parseLocaleTable checks the shape of one file,
 * loadBuiltin names each table after its file, and builtinLocaleTables builds the set on its first
 * call and hands back the same object afterwards.
 */
#include "core/i18n/locale_tables.h"

#include "base/embedded.h"
#include "base/json.h"
#include "base/log.h"
#include "trokaLocaleFiles.h"

namespace troka::i18n {

Result<LocaleTable> parseLocaleTable(std::string_view json) {
  // With exceptions turned off, malformed JSON yields a discarded value instead of throwing.
  const Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return makeError(ErrorCode::kInvalidArgument, "malformed JSON");
  if (!parsed.is_object()) return makeError(ErrorCode::kInvalidArgument, "not a JSON object");
  LocaleTable table;
  table.reserve(parsed.size());
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_string()) {
      return makeError(ErrorCode::kInvalidArgument, "value of '" + key + "' is not a text");
    }
    table.emplace(key, value.get<std::string>());
  }
  return table;
}

const LocaleTable* LocaleTables::table(std::string_view code) const {
  const auto it = tables_.find(code);
  return it == tables_.end() ? nullptr : &it->second;
}

const std::string* LocaleTables::find(std::string_view code, std::string_view key) const {
  const LocaleTable* texts = table(code);
  if (!texts) return nullptr;
  const auto it = texts->find(key);
  return it == texts->end() ? nullptr : &it->second;
}

namespace {

LocaleTables loadBuiltin() {
  std::map<std::string, LocaleTable, std::less<>> tables;
  for (const EmbeddedFile& file : trokaLocaleFiles()) {
    std::string_view code = file.path;
    // The code is the file name up to its first dot, so "core/locales/fr.json" gives "fr".
    if (const auto slash = code.rfind('/'); slash != std::string_view::npos) {
      code.remove_prefix(slash + 1);
    }
    if (const auto dot = code.find('.'); dot != std::string_view::npos) code = code.substr(0, dot);
    Result<LocaleTable> table = parseLocaleTable(embeddedContent(file));
    if (!table.ok()) {
      log::error("i18n", std::string(file.path) + ": " + table.error().message);
      // A table that fails to parse still gets an empty entry, so table(code) finds the code and
      // each of its keys falls back.
      tables[std::string(code)];
      continue;
    }
    tables[std::string(code)] = std::move(table).value();
  }
  return LocaleTables(std::move(tables));
}

}  // namespace

const LocaleTables& builtinLocaleTables() {
  static const LocaleTables tables = loadBuiltin();  // initialised once, thread-safe
  return tables;
}

}  // namespace troka::i18n

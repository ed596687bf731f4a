/*
 * Lets callers get a boolean or a fallback value instead of an exception. The writer retries once
 * after evicting keys outside the global and own-club prefixes. The readers turn missing, failing
 * or malformed entries into the caller's fallback.
 */
#include "core/club/store_helpers.h"

#include <exception>

#include "base/log.h"

namespace troka {

bool trokaLsSet(LocalStore& store, std::string_view clubId, std::string_view key,
                std::string_view value) {
  try {
    if (store.set(key, value)) return true;
    const std::string clubPrefix = clubId.empty() ? "" : std::string(clubId) + "_";
    int evicted = 0;
    for (const std::string& stored : store.keys()) {
      if (stored.starts_with("troka_")) continue;
      // The prefix includes the underscore, so club "zolt" keeps "zolt_…" keys but evicts
      // "zoltx_…" ones.
      if (!clubPrefix.empty() && stored.starts_with(clubPrefix)) continue;
      store.remove(stored);
      ++evicted;
    }
    log::warn("store", "store full writing " + std::string(key) + ": evicted " +
                           std::to_string(evicted) + " foreign keys");
    // There is one retry only, and its result is the answer even when eviction freed too little.
    return store.set(key, value);
  } catch (const std::exception& e) {
    log::error("store", "write of " + std::string(key) + " failed: " + e.what());
    return false;
  }
}

Json safeJsonParse(std::string_view text, Json fallback) {
  if (text.empty()) return fallback;
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return parsed.is_discarded() ? fallback : parsed;
}

Json lsGetJson(const LocalStore& store, std::string_view key, Json fallback) {
  std::optional<std::string> text;
  try {
    text = store.get(key);
  } catch (const std::exception& e) {
    log::warn("store", "read of " + std::string(key) + " failed: " + e.what());
  }
  return text ? safeJsonParse(*text, std::move(fallback)) : fallback;
}

}  // namespace troka

#pragma once
// Local store conventions shared by every module: the quota-safe writer and the tolerant JSON
// readers. Store access never throws here: a read failure behaves as a missing key.

#include <string>
#include <string_view>

#include "base/json.h"
#include "core/local_store.h"

namespace troka {

// Stores `value` under `key`. When the store is full, removes every key that belongs neither to
// the product's global keys ("troka_…") nor, when `clubId` is not empty, to that club
// ("<clubId>_…") — other clubs' data and foreign keys go first — and tries once more. Answers
// whether the value is stored. Writers of team data use it; writers that must never evict go
// straight to the store.
bool trokaLsSet(LocalStore& store, std::string_view clubId, std::string_view key,
                std::string_view value);

// `text` parsed as JSON; `fallback` when it is empty or malformed.
Json safeJsonParse(std::string_view text, Json fallback = nullptr);
// The JSON stored under `key`; `fallback` when the key is missing, empty or malformed.
Json lsGetJson(const LocalStore& store, std::string_view key, Json fallback = nullptr);

}  // namespace troka

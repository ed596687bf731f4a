#pragma once
// The persistent string key-value store the core mirrors its most used data into (the browser's
// local storage, in our hosts). Keys are exactly the product's local keys ("troka_lang",
// "<club>_<team>_history"). Writes can fail when the store is full; callers decide what to evict.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace troka {

class LocalStore {
 public:
  virtual ~LocalStore() = default;

  virtual std::optional<std::string> get(std::string_view key) const = 0;
  // Stores `value` under `key`. Returns false, leaving the old value in place, when the store's
  // quota would be exceeded or the write failed.
  virtual bool set(std::string_view key, std::string_view value) = 0;
  virtual void remove(std::string_view key) = 0;
  virtual std::vector<std::string> keys() const = 0;
};

}  // namespace troka

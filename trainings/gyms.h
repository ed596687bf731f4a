#pragma once
// The team's gyms: the shared list (`gyms` document, {items: [name…]}) together with the gyms of
// the sessions, one entry per place however it was typed. Pure.

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace troka::trainings {

// What makes two names one gym: trimmed, lower case, without accents, spaces collapsed
// ("Gymnase  Émile Zola " and "gymnase emile zola" are one).
std::string gymKey(std::string_view name);
// The stored items and the sessions' gyms, one per key (the first spelling met wins), sorted by key.
std::vector<std::string> mergeGyms(const Json& items, const Json& sessions);
// Adds `name` when its key is new; false when it is empty or already there.
bool addGym(std::vector<std::string>& gyms, std::string_view name);

}  // namespace troka::trainings

#pragma once
// Approximate search over a list of entries with several named texts each (a player's name and
// number, a page's title and keywords), tolerant of typos, case and French accents: "Dupnot"
// finds "Dupont", "eric" finds "Éric".
//
// Matching is Bitap with errors: a query matches a text when some stretch of the text is within
// `threshold × query length` edits (insertions, deletions, substitutions) of it. A key's score is
// errors / query length, plus, unless the location is ignored, the distance of the match from
// `location` divided by `distance`; 0 is reserved for a text equal to the query and an exact
// match elsewhere in a text scores 0.001. An entry's score multiplies, over the keys that match,
// keyScore ^ (weight / sum of weights), so a match in a heavier key ranks first. Lower is better.
//
// Texts are folded once when an entry is added, so searching is cheap to repeat.
// Thread-safety: search() may run on several threads at once; add() may not run during a search.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace troka::display {

struct FuzzyKey {
  std::string name;
  double weight = 1;  // relative importance; a weight that is not positive counts as 1
};

struct FuzzyOptions {
  double threshold = 0.6;       // 0 exact matches only … 1 anything
  bool ignoreLocation = false;  // where in a text the match lies does not matter
  int location = 0;             // the expected position of a match in a text
  int distance = 100;           // how far from `location` costs a whole point of score
  // Queries shorter than this find nothing, and a match needs a run of at least this many
  // consecutive text characters that each occur in the query.
  int minMatchCharLength = 1;
};

struct FuzzyMatch {
  size_t entry;     // the entry's number, counting from 0 in the order added
  double score;     // 0 (identical) … 1
  std::string key;  // name of the key whose match counted most
};

class FuzzyIndex {
 public:
  explicit FuzzyIndex(std::vector<FuzzyKey> keys, FuzzyOptions options = {});

  // Adds an entry whose text for key k is values[k]; missing or empty values are never matched.
  // Returns the entry's number.
  size_t add(const std::vector<std::string>& values);
  size_t size() const { return entries_.size(); }

  // The entries matching `query`, best first (equal scores in the order added), at most `limit`.
  // An empty query finds nothing.
  std::vector<FuzzyMatch> search(std::string_view query,
                                 size_t limit = std::numeric_limits<size_t>::max()) const;

 private:
  std::vector<FuzzyKey> keys_;
  std::vector<double> normalizedWeights_;  // summing to 1
  FuzzyOptions options_;
  std::vector<std::vector<std::u32string>> entries_;  // folded texts, one per key
};

// `text` as the index compares it: case-folded, accents and other combining marks removed,
// "œ" and "æ" spelled out, typographic apostrophes made straight. One code point per character.
std::u32string foldForSearch(std::string_view text);

}  // namespace troka::display

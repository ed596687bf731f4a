/*
 * Implements the approximate search: foldForSearch reduces texts to comparable code points, add
 * stores each entry's folded texts, and search folds the query, cuts it into pieces of at most 64
 * characters and runs matchText on every key of every entry. matchText rejects empty texts,
 * short-circuits identical ones, applies the run-of-letters filter, then averages the Bitap scores
 * Searcher computes for each piece against one text. The matching keys' scores are combined into a
 * weighted product, and entries are sorted by it.
 */
#include "core/display/fuzzy_index.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace troka::display {
namespace {

// One bit per query character; longer queries are searched as several pieces.
constexpr int kMaxBits = 64;

struct Piece {
  std::u32string pattern;
  int start;                                       // its position in the whole query
  std::unordered_map<char32_t, uint64_t> letters;  // bit (length − 1 − i) for pattern[i]
};

// Example: an 86-character query gives pieces starting at 0 and 22, both 64 long, so the last
// piece overlaps the first; a 128-character query gives two disjoint pieces.
std::vector<Piece> cutIntoPieces(const std::u32string& query) {
  const int length = static_cast<int>(query.size());
  std::vector<Piece> pieces;
  const auto addPiece = [&](int start, int size) {
    Piece piece{query.substr(start, size), start, {}};
    for (int i = 0; i < size; ++i) {
      // A character that occurs several times in the piece gets one bit per occurrence.
      piece.letters[piece.pattern[i]] |= uint64_t{1} << (size - 1 - i);
    }
    pieces.push_back(std::move(piece));
  };
  if (length <= kMaxBits) {
    addPiece(0, length);
    return pieces;
  }
  const int whole = length - length % kMaxBits;
  for (int start = 0; start < whole; start += kMaxBits) addPiece(start, kMaxBits);
  if (length % kMaxBits != 0) addPiece(length - kMaxBits, kMaxBits);  // the last 64, overlapping
  return pieces;
}

struct Found {
  bool isMatch = false;
  // A default Found is a non-match scored 1, the worst score, which is what a non-matching piece
  // adds to matchText's average.
  double score = 1;
};

class Searcher {
 public:
  // Holds references to the options and the text, so a Searcher must not outlive either.
  Searcher(const FuzzyOptions& options, const std::u32string& text)
      : options_(options), text_(text), textLength_(static_cast<int>(text.size())) {}

  // Example with distance 100: two errors in a six-character piece found 50 characters from the
  // expected location score 2/6 + 50/100 ≈ 0.83. With a distance of 0 or less, any displacement
  // scores a full 1.
  double score(int errors, int patternLength, int location, int expectedLocation) const {
    const double accuracy = static_cast<double>(errors) / patternLength;
    if (options_.ignoreLocation) return accuracy;
    const int proximity = std::abs(expectedLocation - location);
    if (options_.distance <= 0) return proximity != 0 ? 1.0 : accuracy;
    return accuracy + static_cast<double>(proximity) / options_.distance;
  }

  // Bitap with errors: for 0, 1, 2… errors, finds the best location of `piece` that scores under
  // the threshold, tightening the threshold as better locations turn up, and stops once even a
  // perfectly placed match with one more error could not do better.
  Found search(const Piece& piece, int location) const {
    const int patternLength = static_cast<int>(piece.pattern.size());
    const int expectedLocation = std::clamp(location, 0, textLength_);
    double threshold = options_.threshold;

    // Exact occurrences first: they bound the threshold for the approximate pass.
    for (size_t at = text_.find(piece.pattern); at != std::u32string::npos;
         at = text_.find(piece.pattern, at + piece.pattern.size())) {
      threshold =
          std::min(threshold, score(0, patternLength, static_cast<int>(at), expectedLocation));
    }

    // Each text character's bit mask for this piece is looked up once, outside the per-error loop.
    std::vector<uint64_t> letterBits(textLength_);
    for (int i = 0; i < textLength_; ++i) {
      const auto found = piece.letters.find(text_[i]);
      letterBits[i] = found == piece.letters.end() ? 0 : found->second;
    }
    const auto bitsAt = [](const std::vector<uint64_t>& bits, int j) {
      return j < static_cast<int>(bits.size()) ? bits[j] : uint64_t{0};
    };

    int bestLocation = -1;
    double bestScore = 1;
    std::vector<uint64_t> previous;  // the match state with one error fewer
    // binMax carries over from one error count to the next, so each pass's window is never wider
    // than the one before.
    int binMax = patternLength + textLength_;
    const uint64_t matched = uint64_t{1} << (patternLength - 1);
    for (int errors = 0; errors < patternLength; ++errors) {
      // How far from the expected location a match with this many errors may still lie.
      int binMin = 0;
      int binMid = binMax;
      // Binary search for the largest offset from the expected location at which a match with this
      // many errors still scores within the threshold; binMid ends at that offset.
      while (binMin < binMid) {
        if (score(errors, patternLength, expectedLocation + binMid, expectedLocation) <=
            threshold) {
          binMin = binMid;
        } else {
          binMax = binMid;
        }
        binMid = (binMax - binMin) / 2 + binMin;
      }
      binMax = binMid;

      // The scan covers roughly binMid characters on either side of the expected location plus a
      // piece's length, clamped to the text; j counts from 1, so it reads position j−1.
      int start = std::max(1, expectedLocation - binMid + 1);
      const int finish = std::min(expectedLocation + binMid, textLength_) + patternLength;
      std::vector<uint64_t> state(finish + 2, 0);
      state[finish + 1] = (uint64_t{1} << errors) - 1;
      // Scanning right to left reads the piece backwards: bit 0 is set where the text matches the
      // piece's last character, and each shift moves one character earlier, so the top bit, set by
      // the piece's first character, marks a match starting at position j−1.
      for (int j = finish; j >= start; --j) {
        const int at = j - 1;
        const uint64_t letter = at < textLength_ ? letterBits[at] : 0;
        state[j] = ((state[j + 1] << 1) | 1) & letter;
        if (errors > 0) {
          // The previous pass's states at j and j+1, shifted, and at j+1 unshifted, let a step
          // skip or replace a character at the cost of the one extra error.
          state[j] |=
              ((bitsAt(previous, j + 1) | bitsAt(previous, j)) << 1) | 1 | bitsAt(previous, j + 1);
        }
        if ((state[j] & matched) == 0) continue;
        const double found = score(errors, patternLength, at, expectedLocation);
        if (found > threshold) continue;
        threshold = found;
        bestScore = found;
        bestLocation = at;
        // A match at or left of the expected location cannot be improved by scanning further left,
        // which only moves away from it.
        if (bestLocation <= expectedLocation) break;
        // Otherwise the scan stops at this match's mirror image around the expected location,
        // beyond which proximity can only be worse.
        start = std::max(1, 2 * expectedLocation - bestLocation);
      }
      // Even an ideally placed match with one more error would exceed the tightened threshold, so
      // no later pass can improve.
      if (score(errors + 1, patternLength, expectedLocation, expectedLocation) > threshold) break;
      previous = std::move(state);
    }
    if (bestLocation < 0) return {};
    // An errorless Bitap hit can score 0 here; it is raised to 0.001 so that 0 stays reserved for
    // identical texts.
    return {true, std::max(0.001, bestScore)};
  }

  // Whether the text holds `minLength` consecutive characters that all occur in the query.
  bool hasRunOfQueryLetters(const std::u32string& query, int minLength) const {
    int run = 0;
    for (char32_t c : text_) {
      run = query.find(c) != std::u32string::npos ? run + 1 : 0;
      if (run >= minLength) return true;
    }
    return false;
  }

 private:
  const FuzzyOptions& options_;
  const std::u32string& text_;
  int textLength_;
};

Found matchText(const std::u32string& query, const std::vector<Piece>& pieces,
                const std::u32string& text, const FuzzyOptions& options) {
  // A missing value is stored as an empty text, so it never matches.
  if (text.empty()) return {};
  if (text == query) return {true, 0};
  const Searcher searcher(options, text);
  // Example: the query "dxx" against "jean dupont" has runs of at most one, so with a minimum of 3
  // nothing is searched.
  if (options.minMatchCharLength > 1 &&
      !searcher.hasRunOfQueryLetters(query, options.minMatchCharLength)) {
    return {};
  }
  // A long query matches when any piece does; its score is the pieces' average.
  bool any = false;
  double total = 0;
  for (const Piece& piece : pieces) {
    const Found found = searcher.search(piece, options.location + piece.start);
    any = any || found.isMatch;
    total += found.score;
  }
  // Non-matching pieces add their default score of 1: pieces scoring 0.1 and no match average to
  // 0.55.
  return {any, any ? total / static_cast<double>(pieces.size()) : 1};
}

}  // namespace

std::u32string foldForSearch(std::string_view text) {
  icu::UnicodeString folded = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Full case folding: "ß" becomes "ss", and "Œ" and "Æ" become the lower-case letters the switch
  // below expects.
  folded.foldCase();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
  // If the NFD normalizer cannot be obtained, the text stays undecomposed and its accented letters
  // are kept.
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = decomposition->normalize(folded, status);
    if (U_SUCCESS(status)) folded = std::move(decomposed);
  }
  std::u32string out;
  out.reserve(static_cast<size_t>(folded.length()));
  // moveIndex32 steps over surrogate pairs, so each iteration reads one whole code point.
  for (int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
    const UChar32 c = folded.char32At(i);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;  // the accents NFD split off
    switch (c) {
      case U'œ':
        out += U"oe";
        break;
      case U'æ':
        out += U"ae";
        break;
      case U'\u2019':
      case U'\u2018':
        out += U'\'';
        break;
      default:
        out += static_cast<char32_t>(c);
    }
  }
  return out;
}

FuzzyIndex::FuzzyIndex(std::vector<FuzzyKey> keys, FuzzyOptions options)
    : keys_(std::move(keys)), options_(options) {
  double total = 0;
  for (FuzzyKey& key : keys_) {
    // A zero, negative or NaN weight fails the first test and an infinite one the second; either
    // counts as 1.
    if (!(key.weight > 0) || !std::isfinite(key.weight)) key.weight = 1;
    total += key.weight;
  }
  // Example: weights 2 and 1 normalize to 2/3 and 1/3.
  for (const FuzzyKey& key : keys_) normalizedWeights_.push_back(key.weight / total);
}

size_t FuzzyIndex::add(const std::vector<std::string>& values) {
  // One text per key: values beyond the key count are dropped, and missing ones stay empty, which
  // matchText never matches.
  std::vector<std::u32string> folded(keys_.size());
  for (size_t k = 0; k < keys_.size() && k < values.size(); ++k)
    folded[k] = foldForSearch(values[k]);
  entries_.push_back(std::move(folded));
  return entries_.size() - 1;
}

std::vector<FuzzyMatch> FuzzyIndex::search(std::string_view query, size_t limit) const {
  const std::u32string folded = foldForSearch(query);
  // The length compared is in folded code points, after accents are removed.
  if (folded.empty() || static_cast<int>(folded.size()) < options_.minMatchCharLength) return {};
  const std::vector<Piece> pieces = cutIntoPieces(folded);

  std::vector<FuzzyMatch> matches;
  for (size_t e = 0; e < entries_.size(); ++e) {
    // Keys that do not match leave the product untouched rather than raising it; only entries with
    // at least one matching key are kept.
    double total = 1;
    double strongest = 2;  // the smallest factor, i.e. the key that counted most
    size_t strongestKey = 0;
    bool any = false;
    for (size_t k = 0; k < keys_.size(); ++k) {
      const Found found = matchText(folded, pieces, entries_[e][k], options_);
      if (!found.isMatch) continue;
      // An identical text scores 0, which would erase the other keys' part in the product.
      const double factor =
          std::pow(found.score == 0 ? std::numeric_limits<double>::epsilon() : found.score,
                   normalizedWeights_[k]);
      total *= factor;
      any = true;
      if (factor < strongest) {
        strongest = factor;
        strongestKey = k;
      }
    }
    if (any) matches.push_back({e, total, keys_[strongestKey].name});
  }
  // stable_sort keeps equal scores in the order the entries were added.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const FuzzyMatch& a, const FuzzyMatch& b) { return a.score < b.score; });
  if (matches.size() > limit) matches.resize(limit);
  return matches;
}

}  // namespace troka::display

#pragma once
// "Is a match being scored on this device?" — asked by navigation (the match button, leaving the
// console), the language page (a reload would interrupt the match) and the team sync (no forced
// reset mid-match). The match subsystem provides it; Core::matchInProgress() answers from the
// stored running match until one is installed.

namespace troka {

class MatchStatus {
 public:
  virtual ~MatchStatus() = default;
  virtual bool matchInProgress() const = 0;
};

}  // namespace troka

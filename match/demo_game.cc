#include "match/demo_game.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "match/clock.h"
#include "match/console.h"
#include "match/defence.h"
#include "match/match_options.h"
#include "match/match_setup.h"
#include "match/possession.h"
#include "match/systems.h"

namespace troka::match {

std::size_t DemoDice::weighted(const std::vector<double>& weights) {
  double total = 0;
  for (double w : weights) total += std::max(0.0, w);
  if (total <= 0) return 0;
  double draw = unit() * total;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    draw -= std::max(0.0, weights[i]);
    if (draw < 0) return i;
  }
  return weights.size() - 1;
}

namespace {

constexpr int kPeriods = 4;
constexpr int kPeriodSeconds = 600;
constexpr int kGameSeconds = kPeriods * kPeriodSeconds;
// A player with five fouls leaves the game for good.
constexpr int kFoulsToFoulOut = 5;
// Seconds of game between two looks at the rotation, at least and at most.
constexpr int kRotationAfter[] = {200, 380};

// Weights by role (index 1 to 5; 0 unused), how amateur seniors share the ball.
constexpr double kShotShare[] = {0, 1.0, 1.15, 1.05, 0.9, 0.85};
constexpr double kThreeRate[] = {0, 0.42, 0.45, 0.36, 0.2, 0.05};
constexpr double kReboundShare[] = {0, 0.45, 0.6, 0.9, 1.35, 1.7};
constexpr double kPassShare[] = {0, 2.3, 1.2, 1.0, 0.6, 0.45};
constexpr double kStealShare[] = {0, 1.6, 1.4, 1.0, 0.7, 0.5};
constexpr double kBlockShare[] = {0, 0.2, 0.3, 0.8, 1.4, 2.2};
constexpr double kFoulShare[] = {0, 0.9, 0.9, 1.0, 1.2, 1.3};
constexpr double kFreeThrowRate[] = {0, 0.78, 0.76, 0.72, 0.66, 0.6};
// The rest of the squad's share of the minutes, bench order; a starter counts 1.
constexpr double kBenchShare[] = {0.55, 0.45, 0.38, 0.3, 0.22, 0.15, 0.1};

enum class Side { kUs, kThem };

// A tap on the half-court drawing, in percent.
struct Spot {
  double x = 0, y = 0;
};

Side other(Side side) { return side == Side::kUs ? Side::kThem : Side::kUs; }

class DemoGame {
 public:
  DemoGame(const Json& teamRoster, const DemoFixture& fixture, const std::string& clubShortName)
      : fixture_(fixture), dice_(fixture.seed) {
    for (const DemoPlayer& p : fixture.squad) players_[p.id] = p;
    StartInput input;
    input.teamRoster = teamRoster;
    for (const DemoPlayer& p : fixture.squad) input.setup.matchSquad.push_back(p.id);
    for (std::size_t i = 0; i < fixture.squad.size() && i < std::size_t{kStarterCount}; ++i)
      input.setup.selectedStarters.push_back(fixture.squad[i].id);
    input.opponentField = fixture.opponent;
    input.matchType = "Championnat";
    input.matchLocation = fixture.home ? "Domicile" : "Extérieur";
    input.opts = defaultMatchOpts();
    input.nowMs = fixture.tipOffMs;
    state_ = startMatch(input).state;
    // What the live console does when a match starts: the first stint and defence segment.
    openStint(state_);
    openDefSegment(state_);
    ctx_.nowMs = fixture.tipOffMs;
    ctx_.clubShortName = clubShortName;
    planMinutes();
  }

  MatchState play() {
    const bool weWinTheJump = dice_.chance(0.5);
    apply(jumpBall(state_, ctx_, weWinTheJump ? "us" : "opp"));
    const bool zoneInSecond = dice_.chance(0.35), theirZoneInThird = dice_.chance(0.3);
    for (int quarter = 1; quarter <= kPeriods; ++quarter) {
      Side ball = weWinTheJump == (quarter % 2 == 1) ? Side::kUs : Side::kThem;
      if (quarter > 1) {
        ctx_.nowMs += quarter == 3 ? 900'000 : 120'000;  // the break
        apply(setQuarter(state_, ctx_, Period{quarter, false}));
        rotate(3);
      }
      if (quarter == 2 && zoneInSecond) apply(setDefense(state_, "us", "zone"));
      if (quarter == 3) {
        apply(setDefense(state_, "us", "man"));
        if (theirZoneInThird) apply(setDefense(state_, "opp", "zone"));
      }
      if (quarter == 4) apply(setDefense(state_, "opp", "man"));
      while (state_.timeInSeconds > 0) {
        std::optional<MatchState> before;
        if (quarter == kPeriods) before = state_;
        possession(ball);
        // Four periods and no overtime: a last possession that leaves the score level is played
        // again as a basket when it was level before, else as a miss.
        if (before && state_.timeInSeconds == 0 && state_.scoreUs == state_.scoreOpp) {
          const bool levelBefore = before->scoreUs == before->scoreOpp;
          state_ = std::move(*before);
          runClock(kPeriodSeconds);
          buzzerBeater(ball, levelBefore);
        }
        afterPossession();
        ball = other(ball);
      }
    }
    return std::move(state_);
  }

 private:
  // What the live console does around every operation: the stint's plus-minus and the context
  // stamp. Each action takes a few seconds of the scorer's time.
  ConsoleReply apply(ConsoleReply reply) {
    if (reply.plusMinus != 0 && state_.currentLineupStint)
      state_.currentLineupStint->pm += reply.plusMinus;
    stampContext(state_, reply);
    if (reply.recordsAdded > 0) ctx_.nowMs += 1500 + dice_.between(0, 3000);
    return reply;
  }

  void runClock(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      if (tick(state_) == Tick::kStopped) return;
      ctx_.nowMs += 1000;
    }
  }

  int elapsed() const {
    return (state_.currentQuarter.quarter - 1) * kPeriodSeconds +
           (kPeriodSeconds - state_.timeInSeconds);
  }

  const DemoPlayer& player(int id) const { return players_.at(id); }

  bool fouledOut(int id) const { return findPlayer(state_, id)->stats.pf >= kFoulsToFoulOut; }

  // One of ours on court, drawn by `share` of his role (and his skill when `bySkill`).
  int pick(const double* share, bool bySkill, std::optional<int> except = std::nullopt) {
    std::vector<int> ids;
    std::vector<double> weights;
    for (int id : onCourtIds(state_)) {
      if (except == id) continue;
      ids.push_back(id);
      const DemoPlayer& p = player(id);
      weights.push_back(share[p.role] * (bySkill ? p.skill * p.skill : 1.0));
    }
    return ids[dice_.weighted(weights)];
  }

  // The pass before a basket: often, from a team-mate, mostly the guards.
  std::optional<int> assister(int scorer, double rate) {
    if (!dice_.chance(rate)) return std::nullopt;
    return pick(kPassShare, false, scorer);
  }

  // A spot on the half-court drawing, in percent, worth `points`: 2 in the paint or mid-range,
  // 3 beyond the arc (the grid is 500 × 310 with the basket at (250, 50)).
  Spot spot(int points, bool paint) {
    for (;;) {
      const double angle = std::numbers::pi * (0.03 + 0.94 * dice_.unit());
      const double radius = points == 3 ? 232 + 30 * dice_.unit()
                            : paint     ? 15 + 70 * dice_.unit()
                                        : 90 + 125 * dice_.unit();
      const double gx = std::clamp(250 + radius * std::cos(angle), 4.0, 496.0);
      const double gy = std::clamp(50 + radius * std::sin(angle), 4.0, 306.0);
      const double x = std::round(gx / 5 * 10) / 10, y = std::round(gy / 3.1 * 10) / 10;
      if (shotPoints(x, y) == points) return {x, y};
    }
  }

  // ---- possessions ----

  // A possession of `side`, from the moment it has the ball until the other side has it.
  void possession(Side side) {
    runClock(dice_.between(13, 23));  // the ball brought up, the play set
    for (int chance = 0; chance < 4; ++chance) {
      const bool over = side == Side::kUs ? ourChance() : theirChance();
      if (over || state_.timeInSeconds == 0) return;
      runClock(dice_.between(3, 8));
    }
    // The offence ran out of time.
    apply(teamStat(state_, ctx_, side == Side::kUs ? "us" : "opp", "tov", "24s"));
  }

  // One chance of ours; false when we keep the ball (an offensive rebound, a foul before the
  // bonus).
  bool ourChance() {
    const double r = dice_.unit();
    const int handler = pick(kShotShare, true);
    if (r < 0.12) {
      if (dice_.chance(0.12)) {
        foulOnUs(handler, "offensive");
        return true;
      }
      apply(quickStat(state_, ctx_, "TOV", handler));
      if (dice_.chance(0.5)) apply(oppLiveStat(state_, ctx_, "stl"));
      return true;
    }
    if (r < 0.17) return foulByThem(handler, "hors_tir");
    if (r < 0.25) return foulByThem(handler, dice_.chance(0.1) ? "sur_tir_3" : "sur_tir_2");
    if (r < 0.265) return foulByThem(handler, "and_one_2");
    if (ourShot(handler)) return true;
    if (dice_.chance(0.04)) apply(oppLiveStat(state_, ctx_, "blk"));
    if (state_.timeInSeconds == 0 || !dice_.chance(0.28)) {
      apply(oppLiveStat(state_, ctx_, "dreb"));
      return true;
    }
    apply(quickStat(state_, ctx_, "OREB", pick(kReboundShare, false)));
    return false;
  }

  // A shot of `shooter` placed on the court; answers whether it went in.
  bool ourShot(int shooter, std::optional<bool> forced = std::nullopt) {
    const DemoPlayer& p = player(shooter);
    const int points = !forced && dice_.chance(kThreeRate[p.role]) ? 3 : 2;
    const bool paint = points == 2 && dice_.chance(0.3 + 0.1 * p.role);
    const double rate = (points == 3 ? 0.31 : paint ? 0.5 : 0.36) + 0.12 * (p.skill - 1) + fixture_.edge;
    const bool made = forced.value_or(dice_.chance(rate));
    const Spot at = spot(points, paint);
    apply(selectPlayer(state_, shooter));
    apply(handleCourtClick(state_, ctx_, at.x, at.y));
    const ConsoleReply result = apply(confirmShotChoice(state_, ctx_, made));
    if (made && result.next == Next::kAssistChoice)
      apply(confirmScoreWithAssist(state_, ctx_, assister(shooter, points == 3 ? 0.8 : 0.55)));
    return made;
  }

  // An opponent's foul on `fouled` of ours; answers whether our possession is over (free
  // throws, or the basket of an and-one).
  bool foulByThem(int fouled, const std::string& context) {
    apply(addOppFoul(state_));
    selectFoulType(state_, "personnelle");
    selectFoulContext(state_, context);
    selectFTShooter(state_, fouled);
    const ConsoleReply foul = apply(confirmFoul(state_, ctx_));
    if (foul.next == Next::kAndOneShot) {
      const Spot at = spot(2, true);
      apply(handleCourtClick(state_, ctx_, at.x, at.y));
      const ConsoleReply basket = apply(confirmScoreWithAssist(state_, ctx_, assister(fouled, 0.5)));
      if (basket.next == Next::kFreeThrow) ourFreeThrows(fouled);
      return true;
    }
    if (foul.next != Next::kFreeThrow) return false;
    ourFreeThrows(fouled);
    return true;
  }

  void ourFreeThrows(int shooter) {
    const DemoPlayer& p = player(shooter);
    ConsoleReply last;
    while (state_.flow.freeThrows)
      last = apply(recordFT(state_, ctx_, dice_.chance(kFreeThrowRate[p.role] + 0.1 * (p.skill - 1))));
    if (last.next == Next::kFreeThrowAssist)
      apply(confirmFTAssist(state_, ctx_, assister(shooter, 0.45)));
  }

  // Our player `fouler` is called for a foul of `type` ("offensive" or "personnelle" with
  // `context`); their free throws follow when the foul gives any. Answers whether it did.
  bool foulOnUs(int fouler, const std::string& type, const std::string& context = "") {
    apply(openFoulModal(state_, "ZOLT", fouler));
    selectFoulType(state_, type);
    selectFoulContext(state_, context);
    const ConsoleReply foul = apply(confirmFoul(state_, ctx_));
    if (fouledOut(fouler)) replace(fouler);
    if (foul.next != Next::kFreeThrow) return false;
    while (state_.flow.freeThrows) apply(recordFT(state_, ctx_, dice_.chance(0.68)));
    return true;
  }

  // One chance of theirs, the same way.
  bool theirChance() {
    const double r = dice_.unit();
    if (r < 0.13) {
      if (dice_.chance(0.55)) apply(quickStat(state_, ctx_, "STL", pick(kStealShare, false)));
      else apply(oppLiveStat(state_, ctx_, "tov"));
      return true;
    }
    if (r < 0.18) return foulOnUs(pick(kFoulShare, false), "personnelle", "hors_tir");
    if (r < 0.26) {
      foulOnUs(pick(kFoulShare, false), "personnelle", dice_.chance(0.1) ? "sur_tir_3" : "sur_tir_2");
      return true;
    }
    const int points = dice_.chance(0.33) ? 3 : 2;
    const bool made = dice_.chance((points == 3 ? 0.31 : 0.46) - fixture_.edge);
    if (!made && points == 2 && dice_.chance(0.1)) {
      apply(quickStat(state_, ctx_, "BLK", pick(kBlockShare, false)));
    } else {
      apply(made ? oppLiveScore(state_, ctx_, points) : oppLiveMiss(state_, ctx_, points));
      if (made) return true;
    }
    if (state_.timeInSeconds == 0 || dice_.chance(0.72)) {
      apply(quickStat(state_, ctx_, "DREB", pick(kReboundShare, false)));
      return true;
    }
    apply(oppLiveStat(state_, ctx_, "oreb"));
    return false;
  }

  // The last possession of the match, played again so that it does not end level.
  void buzzerBeater(Side ball, bool scores) {
    if (ball == Side::kUs) {
      if (!ourShot(pick(kShotShare, true), scores))
        apply(oppLiveStat(state_, ctx_, "dreb"));
    } else if (scores) {
      apply(oppLiveScore(state_, ctx_, 2));
    } else {
      apply(oppLiveMiss(state_, ctx_, 2));
      apply(quickStat(state_, ctx_, "DREB", pick(kReboundShare, false)));
    }
  }

  // ---- the bench ----

  // Each player's share of the game's 5 × 40 minutes: starters alike, then the bench in order.
  void planMinutes() {
    double total = 0;
    std::vector<double> shares;
    const std::size_t starters = kStarterCount;
    for (std::size_t i = 0; i < fixture_.squad.size(); ++i) {
      const double share = i < starters                             ? 1.0
                           : i - starters < std::size(kBenchShare) ? kBenchShare[i - starters]
                                                                    : 0.05;
      shares.push_back(share);
      total += share;
    }
    for (std::size_t i = 0; i < fixture_.squad.size(); ++i)
      plannedSeconds_[fixture_.squad[i].id] = std::min(2100.0, 5 * kGameSeconds * shares[i] / total);
  }

  // How far behind his planned minutes a player is at this point of the game, in seconds.
  double owed(int id) const {
    return plannedSeconds_.at(id) * elapsed() / kGameSeconds - findPlayer(state_, id)->stats.timePlayed;
  }

  // Up to `most` changes, each sending in the bench player furthest behind his minutes for the one
  // on court furthest ahead of his, when they are far enough apart.
  void rotate(int most) {
    nextRotation_ = elapsed() + dice_.between(kRotationAfter[0], kRotationAfter[1]);
    std::vector<int> outs, ins;
    std::vector<int> court = onCourtIds(state_);
    for (int n = 0; n < most; ++n) {
      std::optional<int> out, in;
      for (int id : court)
        if (std::find(outs.begin(), outs.end(), id) == outs.end() && (!out || owed(id) < owed(*out))) out = id;
      for (const MatchPlayer& p : state_.roster) {
        if (p.onCourt() || fouledOut(p.id) || std::find(ins.begin(), ins.end(), p.id) != ins.end()) continue;
        if (!in || owed(p.id) > owed(*in)) in = p.id;
      }
      if (!out || !in || owed(*in) - owed(*out) < 150) break;
      outs.push_back(*out);
      ins.push_back(*in);
    }
    if (!outs.empty()) apply(confirmSubs(state_, ctx_, outs, ins));
  }

  // A player who fouled out goes to the bench for good.
  void replace(int id) {
    std::optional<int> in;
    for (const MatchPlayer& p : state_.roster)
      if (!p.onCourt() && !fouledOut(p.id) && (!in || owed(p.id) > owed(*in))) in = p.id;
    if (in) apply(confirmSubs(state_, ctx_, {id}, {*in}));
  }

  void afterPossession() {
    const int us = state_.scoreUs - lastScoreUs_, them = state_.scoreOpp - lastScoreOpp_;
    lastScoreUs_ = state_.scoreUs, lastScoreOpp_ = state_.scoreOpp;
    runUs_ = them > 0 ? 0 : runUs_ + us;
    runThem_ = us > 0 ? 0 : runThem_ + them;
    if (state_.timeInSeconds == 0) return;
    // A run of eight points calls for a timeout from the side that suffers it.
    for (const bool ours : {true, false}) {
      int& run = ours ? runThem_ : runUs_;
      const int taken = ours ? state_.timeoutsZOLT : state_.timeoutsOpp;
      if (run >= 8 && taken < timeoutSlots(state_)) {
        apply(takeTimeout(state_, ctx_, ours));
        run = 0;
        ctx_.nowMs += 60'000;
        rotate(2);
      }
    }
    if (state_.currentQuarter.quarter == kPeriods && state_.timeInSeconds < 180 &&
        state_.scoreOpp - state_.scoreUs >= 6 && state_.ourDefense != "press")
      apply(setDefense(state_, "us", "press"));
    if (elapsed() >= nextRotation_) rotate(2);
  }

  const DemoFixture& fixture_;
  DemoDice dice_;
  std::map<int, DemoPlayer> players_;
  std::map<int, double> plannedSeconds_;
  MatchState state_;
  EventContext ctx_;
  int nextRotation_ = kRotationAfter[0];
  int lastScoreUs_ = 0, lastScoreOpp_ = 0, runUs_ = 0, runThem_ = 0;
};

}  // namespace

MatchState playDemoMatch(const Json& teamRoster, const DemoFixture& fixture,
                         const std::string& clubShortName) {
  return DemoGame(teamRoster, fixture, clubShortName).play();
}

}  // namespace troka::match

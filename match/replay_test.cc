/*
 * Checks replay.h against the live console with a seeded random session. Session picks weighted
 * console operations, answers whatever flow each one leaves open, and keeps undo steps and the
 * open stint's plus-minus as the live match does. After every operation, check rebuilds the match
 * with replayMatch from the untouched start and the records. It compares the counters and then
 * tests invariants: points sum to our score, plus-minus follows the margin, time played is five
 * times the game time, and five players are on court in courtOrder. A table test also reads record
 * time texts back.
 */
#include "match/replay.h"

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "match/clock.h"
#include "match/match_json.h"
#include "match/match_test_util.h"
#include "match/pbp_edit.h"
#include "match/undo_history.h"

namespace troka::match {
namespace {

// The same figures compared directly (the JSON form only names the differences).
bool sameCounters(const MatchState& a, const MatchState& b, const std::vector<ActionRecord>& bRecords) {
  // An absent team total compares as empty totals, so absent and all-zero totals count as the
  // same.
  const auto usTeam = [](const MatchState& s) { return s.filmState.usTeam.value_or(TeamTotals{}); };
  // Records match only by id and running score, in the same order and count; the other record
  // fields are left out.
  const auto sameRecords = [](const std::vector<ActionRecord>& x, const std::vector<ActionRecord>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const ActionRecord& r, const ActionRecord& q) {
      return r.id == q.id && r.scoreUs == q.scoreUs && r.scoreOpp == q.scoreOpp;
    });
  };
  const auto sameRoster = std::equal(a.roster.begin(), a.roster.end(), b.roster.begin(), b.roster.end(),
                                     [](const MatchPlayer& p, const MatchPlayer& q) {
                                       return p.id == q.id && p.stats == q.stats;
                                     });
  const auto sameOpp = std::equal(a.oppPlayers.begin(), a.oppPlayers.end(), b.oppPlayers.begin(),
                                  b.oppPlayers.end(), [](const OppPlayer& p, const OppPlayer& q) {
                                    return p.id == q.id && p.stats == q.stats;
                                  });
  // `a`'s play-by-play is compared against `bRecords` instead of b's own, because the live state
  // is copied with its records swapped out.
  return sameRoster && sameOpp && a.scoreUs == b.scoreUs && a.scoreOpp == b.scoreOpp &&
         a.foulsZOLT == b.foulsZOLT && a.foulsOpp == b.foulsOpp &&
         a.quarterFoulsZOLT == b.quarterFoulsZOLT && a.quarterFoulsOpp == b.quarterFoulsOpp &&
         a.timeoutsZOLT == b.timeoutsZOLT && a.timeoutsOpp == b.timeoutsOpp &&
         a.matchDuos == b.matchDuos &&
         a.filmState.opp.value_or(TeamTotals{}) == b.filmState.opp.value_or(TeamTotals{}) &&
         usTeam(a) == usTeam(b) && a.filmState.teamUs == b.filmState.teamUs &&
         a.filmState.teamOpp == b.filmState.teamOpp && sameRecords(a.currentMatchPbP, bRecords) &&
         a.matchLineups == b.matchLineups && a.currentLineupStint == b.currentLineupStint;
}

std::string describe(const Json& expected, const Json& actual) {
  std::string text = Json::diff(expected, actual).dump();
  // Long diffs are cut at 1500 characters so one failure message stays readable.
  return text.size() > 1500 ? text.substr(0, 1500) + "…" : text;
}

int periodLength(const MatchState& s, const Period& p) {
  return p.overtime ? overtimeSeconds(s.opts) : periodSeconds(s.opts);
}

// Game time gone by, the periods before the current one played in full.
int elapsed(const MatchState& s) {
  int total = 0;
  if (s.currentQuarter.overtime) {
    total += numberOfPeriods(s.opts) * periodSeconds(s.opts) + (s.otCount - 1) * overtimeSeconds(s.opts);
  } else {
    total += (s.currentQuarter.quarter - 1) * periodSeconds(s.opts);
  }
  return total + periodLength(s, s.currentQuarter) - s.timeInSeconds;
}

// The settings one seed plays with.
struct Settings {
  // Default one-minute periods, while the clock operation ticks up to 25 times, so sessions pass
  // period ends and reach overtime.
  int minutes = 1;
  std::string bonusReset = "quarter";
  std::string usEntry = "individual";
  std::string rightPanel = "shotchart";
  bool film = false;  // the film room
  std::string oppEntry = "individual";
};

// Seven players make the match squad, so a substitution finds someone on the bench. With the film
// room, six opponents are entered and every number but 21 starts. syncOppPlayers then builds the
// opponent players from that roster.
MatchState startingMatch(const Settings& settings) {
  StartInput input = fixtures::startInput();
  input.setup.matchSquad = {4, 5, 7, 9, 10, 12, 13};
  input.opts.minutes = settings.minutes;
  input.opts.otMinutes = 1;
  input.opts.bonusReset = settings.bonusReset;
  input.opts.console.usEntry = settings.usEntry;
  input.opts.console.rightPanel = settings.rightPanel;
  input.opts.console.oppEntry = settings.oppEntry;
  if (settings.film) {
    input.film = true;
    for (int number : {4, 6, 8, 11, 15, 21}) {
      OppRosterEntry entry;
      entry.id = number;
      entry.starter = number != 21;
      input.oppRoster.push_back(entry);
    }
  }
  MatchState state = startMatch(input).state;
  if (settings.film) syncOppPlayers(state);
  openStint(state);  // as the live match does when it starts
  return state;
}

// A random console session driven through the console's operations the way the live match runs
// them: an undo step kept before every recording operation, the plus-minus owed to the open
// stint, the clock ticking between operations.
class Session {
 public:
  // oppCards_ chooses the cardsWeight column. It is true only with the film room and opponents
  // entered one by one. start_ stays untouched as the base every replay starts from.
  Session(unsigned seed, const Settings& settings)
      : seed_(seed), oppCards_(settings.film && settings.oppEntry != "team"), rng_(seed), start_(startingMatch(settings)), state_(start_) {}

  // Plays `operations` random operations; after each one the match must equal the replay of its
  // play-by-play and keep its invariants. Stops at the first failure.
  void play(int operations) {
    // index_ is a member so check can name the failing operation.
    for (index_ = 0; index_ < operations; ++index_) {
      const Operation& op = pickOperation();
      name_ = op.name;
      note_.clear();
      op.run(*this);
      finishFlows();
      // Stopping at the first failure keeps each seed to one report; later operations would differ
      // from the replay anyway.
      if (!check()) return;
    }
  }

 private:
  struct Operation {
    const char* name;
    int weight, cardsWeight;  // how often, with the opponents entered as a team or from cards
    std::function<void(Session&)> run;
  };

  using Op = std::function<ConsoleReply(MatchState&, const EventContext&)>;
  // `records` false: the operation only selects or opens a view, so no undo step is taken.
  ConsoleReply run(const Op& op, bool records = true) {
    std::optional<MatchState> before;
    if (records) before = snapshotOf(state_);
    const ConsoleReply reply = op(state_, ctx());
    if (reply.ok() && reply.undoStep && before) history_.push(std::move(*before));
    if (reply.ok() && reply.plusMinus != 0 && state_.currentLineupStint) {
      state_.currentLineupStint->pm += reply.plusMinus;
    }
    return reply;
  }

  EventContext ctx() {
    // Each operation gets a timestamp 1000 later than the previous one.
    EventContext c = fixtures::context(now_ += 1000);
    c.wideScreen = true;
    return c;
  }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <typename T>
  T pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
  }
  // Returns nothing for empty candidates, or with probability 1 - p.
  std::optional<int> maybe(const std::vector<int>& candidates, double p = 0.7) {
    if (candidates.empty() || !chance(p)) return std::nullopt;
    return pick(candidates);
  }

  std::vector<int> bench() const {
    std::vector<int> ids;
    for (const MatchPlayer& p : state_.roster)
      if (!p.onCourt()) ids.push_back(p.id);
    return ids;
  }

  // `three` selects which of two fixed court points is clicked.
  void tap(bool three) {
    run([&](MatchState& s, const EventContext& c) {
      return three ? handleCourtClick(s, c, 5, 90) : handleCourtClick(s, c, 50, 30);
    });
  }

  // Selecting the shooter only opens a view, so it takes no undo step. An assist is asked only
  // when the confirm reply names the assist choice.
  void shot(bool made) {
    const int shooter = pick(onCourtIds(state_));
    run([&](MatchState& s, const EventContext&) { return selectPlayer(s, shooter); }, false);
    tap(chance(0.35));
    const ConsoleReply reply =
        run([&](MatchState& s, const EventContext& c) { return confirmShotChoice(s, c, made); });
    if (reply.next == Next::kAssistChoice) {
      const std::optional<int> assister = maybe(reply.candidates);
      run([&](MatchState& s, const EventContext& c) { return confirmScoreWithAssist(s, c, assister); });
    }
  }

  // The same stat is recorded half the time with one quick call, the other half by selecting the
  // player and then adding the stat.
  void playerStat() {
    static const std::vector<std::string> kTypes = {"OREB", "DREB", "STL", "BLK", "TOV", "2PA", "3PA"};
    const std::string type = pick(kTypes);
    const int player = pick(onCourtIds(state_));
    if (chance(0.5)) {
      run([&](MatchState& s, const EventContext& c) { return quickStat(s, c, type, player); });
    } else {
      run([&](MatchState& s, const EventContext&) { return selectPlayer(s, player); }, false);
      run([&](MatchState& s, const EventContext& c) { return addStat(s, c, type); });
    }
  }

  // "personnelle" is listed three times so it comes up three times as often as each other type.
  // The fouler is preset 80% of the time, and the modal's candidates may replace it. A failed
  // confirm is cancelled so the foul flow does not stay open into the next operation.
  void foul(const char* side) {
    static const std::vector<std::string> kTypes = {"personnelle", "personnelle", "personnelle",
                                                    "offensive",   "technique",   "antisportive",
                                                    "disqualifiante"};
    const bool ours = std::string(side) == "ZOLT";
    const std::optional<int> fouler = maybe(ours ? onCourtIds(state_) : oppOnCourtIds(state_), 0.8);
    const ConsoleReply opened =
        run([&](MatchState& s, const EventContext&) { return openFoulModal(s, side, fouler); }, false);
    if (!opened.candidates.empty() && chance(0.8)) selectFoulingPlayer(state_, pick(opened.candidates));
    const std::string type = pick(kTypes);
    selectFoulType(state_, type);
    const std::vector<std::string> contexts = foulContexts(type);
    if (!contexts.empty()) selectFoulContext(state_, pick(contexts));
    if (type == "disqualifiante" && chance(0.3)) toggleFoulNoVictim(state_);
    const FoulQuestion question = foulQuestion(state_);
    if (!question.candidates.empty() && chance(0.9)) selectFTShooter(state_, pick(question.candidates));
    const ConsoleReply reply = run([&](MatchState& s, const EventContext& c) { return confirmFoul(s, c); });
    if (!reply.ok()) cancelFoul(state_);
  }

  void substitution() {
    std::vector<int> court = onCourtIds(state_), free = bench();
    std::shuffle(court.begin(), court.end(), rng_);
    std::shuffle(free.begin(), free.end(), rng_);
    // One or two players go out, never more than the bench holds: with two on the bench, n is 1 or
    // 2.
    const int n = uniform(1, static_cast<int>(std::min<std::size_t>(2, free.size())));
    const std::vector<int> outs(court.begin(), court.begin() + n), ins(free.begin(), free.begin() + n);
    run([&](MatchState& s, const EventContext& c) { return confirmSubs(s, c, outs, ins); });
  }

  void clock() {
    // Each tick runs down the clock and stops at zero. A regular period that reaches zero is
    // followed by the next one. The last regular period is followed by the first overtime, and
    // from an overtime the operation only ticks.
    for (int n = uniform(1, 25); n > 0 && state_.timeInSeconds > 0; --n) tick(state_);
    if (state_.timeInSeconds > 0 || state_.currentQuarter.overtime) return;
    // The period is over: the next one, then an overtime.
    const bool last = state_.currentQuarter.quarter >= numberOfPeriods(state_.opts);
    const Period next = last ? Period{1, true} : Period{state_.currentQuarter.quarter + 1, false};
    run([&](MatchState& s, const EventContext& ctx) { return setQuarter(s, ctx, next, 1); });
  }

  void deleteOne() {
    std::vector<std::string> ids;
    // Deleting a substitution record leaves the lineups alone: a replay would not.
    for (const ActionRecord& r : state_.currentMatchPbP)
      if (!r.actionData || (r.actionData->type != "SUB_IN" && r.actionData->type != "SUB_OUT"))
        ids.push_back(r.id);
    if (ids.empty()) return;
    // Records without actionData are kept as deletion candidates.
    const std::string id = pick(ids);
    note_ = describeRecord(id);
    run([&](MatchState& s, const EventContext& c) { return deleteSpecificAction(s, c, id); });
  }

  // Any roster player may receive the role, including one on the bench or the one already holding
  // it.
  void reassign() {
    std::vector<std::string> ids;
    for (const ActionRecord& r : state_.currentMatchPbP)
      if (!editableRoles(r).empty()) ids.push_back(r.id);
    if (ids.empty()) return;
    const std::string id = pick(ids);
    const ActionRecord* record = nullptr;
    for (const ActionRecord& r : state_.currentMatchPbP)
      if (r.id == id) record = &r;
    const EditRole role = pick(editableRoles(*record));
    std::vector<int> players;
    for (const MatchPlayer& p : state_.roster) players.push_back(p.id);
    const int player = pick(players);
    note_ = describeRecord(id) + " to #" + std::to_string(player);
    run([&](MatchState& s, const EventContext&) { return reassignAction(s, id, role, player); });
  }

  // An opponent's shot from his card in the film room.
  void oppCardShot(bool made) {
    const int shooter = pick(oppOnCourtIds(state_));
    run([&](MatchState& s, const EventContext&) { return selectOppForShot(s, shooter); }, false);
    tap(chance(0.35));
    run([&](MatchState& s, const EventContext& c) { return confirmShotChoice(s, c, made); });
  }

  // "FTM by #7 [Q2 0:31]": what the failure message names.
  std::string describeRecord(const std::string& id) const {
    for (const ActionRecord& r : state_.currentMatchPbP)
      if (r.id == id) return (r.actionData ? r.actionData->type : "?") + " by " + r.player + " " + r.time;
    return id;
  }

  // Answers whatever the console asks next, as a scorer would.
  void finishFlows() {
    for (int guard = 0; guard < 20; ++guard) {
      ConsoleFlow& f = state_.flow;
      if (f.placement) {
        tap(chance(0.5));
      } else if (f.andOne) {
        tap(f.andOne->points == 3);
      } else if (f.assist) {
        const std::optional<int> assister = maybe(teammatesOnCourtOf(f.assist->scorerId));
        run([&](MatchState& s, const EventContext& c) { return confirmScoreWithAssist(s, c, assister); });
      } else if (f.freeThrows) {
        const bool made = chance(0.7);
        run([&](MatchState& s, const EventContext& c) { return recordFT(s, c, made); });
      } else if (f.ftAssist) {
        const std::optional<int> assister = maybe(f.ftAssist->candidates, 0.6);
        run([&](MatchState& s, const EventContext& c) { return confirmFTAssist(s, c, assister); });
      } else if (f.ownBasket) {
        const std::optional<OwnBasketSituation> situation =
            chance(0.3) ? std::nullopt
                        : std::optional(chance(0.5) ? OwnBasketSituation::kRebound : OwnBasketSituation::kTheirBall);
        run([&](MatchState& s, const EventContext& c) { return ownBasketFinish(s, c, situation); });
      } else if (f.coachFoulSide) {
        run([&](MatchState& s, const EventContext& c) { return confirmCoachFoul(s, c, std::nullopt); });
      } else if (f.shot || f.foul) {
        cancelShot(state_);
        cancelFoul(state_);
      } else {
        return;
      }
    }
  }

  std::vector<int> teammatesOnCourtOf(int id) const {
    std::vector<int> ids = onCourtIds(state_);
    std::erase(ids, id);
    return ids;
  }

  // Weighted choice: the weights sum to 107 with the team columns and to 100 with cards. The drawn
  // value is walked down the list. For example, 20 passes "made shot" (12) and "missed shot" (6),
  // leaving 2, which falls in "player stat".
  const Operation& pickOperation() {
    static const std::vector<Operation> kOperations = {
        {"made shot", 12, 12, [](Session& t) { t.shot(true); }},
        {"missed shot", 6, 6, [](Session& t) { t.shot(false); }},
        {"player stat", 10, 10, [](Session& t) { t.playerStat(); }},
        {"our foul", 5, 5, [](Session& t) { t.foul("ZOLT"); }},
        {"their foul", 5, 5, [](Session& t) { t.foul("OPP"); }},
        {"their card shot", 0, 10, [](Session& t) { t.oppCardShot(t.chance(0.55)); }},
        {"their card stat", 0, 6, [](Session& t) {
           const std::string type = t.pick(std::vector<std::string>{"OREB", "DREB", "STL", "BLK", "TOV"});
           const int number = t.pick(oppOnCourtIds(t.state_));
           t.run([&](MatchState& s, const EventContext& c) { return oppQuickStat(s, c, number, type); });
         }},
        {"their basket", 8, 0, [](Session& t) {
           const int points = t.uniform(1, 3);
           t.run([&](MatchState& s, const EventContext& c) { return oppLiveScore(s, c, points); });
         }},
        {"their miss", 4, 0, [](Session& t) {
           const int points = t.uniform(1, 3);
           t.run([&](MatchState& s, const EventContext& c) { return oppLiveMiss(s, c, points); });
         }},
        {"their stat", 5, 0, [](Session& t) {
           const std::string kind = t.pick(std::vector<std::string>{"oreb", "dreb", "stl", "blk", "tov"});
           t.run([&](MatchState& s, const EventContext& c) { return oppLiveStat(s, c, kind); });
         }},
        {"our team entry", 6, 0, [](Session& t) {
           const int points = t.uniform(1, 3);
           const int which = t.uniform(0, 2);
           const std::string kind = t.pick(std::vector<std::string>{"oreb", "dreb", "stl", "blk", "tov"});
           t.run([&](MatchState& s, const EventContext& c) {
             return which == 0 ? usLiveScore(s, c, points) : which == 1 ? usLiveMiss(s, c, points) : usLiveStat(s, c, kind);
           });
         }},
        {"timeout", 2, 2, [](Session& t) {
           const bool us = t.chance(0.5);
           t.run([&](MatchState& s, const EventContext& c) { return takeTimeout(s, c, us); });
         }},
        {"team stat", 3, 3, [](Session& t) {
           const std::string side = t.chance(0.5) ? "us" : "opp";
           const std::string kind = t.pick(std::vector<std::string>{"oreb", "dreb", "tov"});
           const std::optional<std::string> tovKind =
               kind == "tov" ? std::optional<std::string>("24s") : std::nullopt;
           t.run([&](MatchState& s, const EventContext& c) { return teamStat(s, c, side, kind, tovKind); });
         }},
        {"coach foul", 1, 1, [](Session& t) {
           const std::string side = t.chance(0.5) ? "us" : "opp";
           const ConsoleReply opened =
               t.run([&](MatchState& s, const EventContext& c) { return openCoachFoulModal(s, c, side); }, false);
           std::optional<CoachFoulShooter> shooter;
           if (t.chance(0.8)) shooter = CoachFoulShooter{t.maybe(opened.candidates, 1.0)};
           t.run([&](MatchState& s, const EventContext& c) { return confirmCoachFoul(s, c, shooter); });
         }},
        {"own basket", 1, 1, [](Session& t) {
           const std::string side = t.chance(0.5) ? "us" : "opp";
           const ConsoleReply opened =
               t.run([&](MatchState& s, const EventContext& c) { return openOwnBasket(s, c, side); }, false);
           const std::optional<int> player = t.maybe(opened.candidates);
           t.run([&](MatchState& s, const EventContext& c) { return ownBasketCredit(s, c, player); });
         }},
        {"substitution", 6, 6, [](Session& t) { t.substitution(); }},
        {"clock", 14, 14, [](Session& t) { t.clock(); }},
        {"undo", 6, 6, [](Session& t) { t.history_.undo(t.state_); }},
        {"redo", 3, 3, [](Session& t) { t.history_.redo(t.state_); }},
        {"delete", 5, 5, [](Session& t) { t.deleteOne(); }},
        {"reassign", 5, 5, [](Session& t) { t.reassign(); }},
    };
    const auto weight = [&](const Operation& op) { return oppCards_ ? op.cardsWeight : op.weight; };
    int total = 0;
    for (const Operation& op : kOperations) total += weight(op);
    int at = uniform(0, total - 1);
    for (const Operation& op : kOperations) {
      if (at < weight(op)) return op;
      at -= weight(op);
    }
    return kOperations.back();
  }

  // The match now against a fresh replay of its records, and the invariants of its figures.
  bool check() {
    std::ostringstream where;
    where << "seed " << seed_ << ", operation #" << index_ << " (" << name_
          << (note_.empty() ? "" : " " + note_) << ")";
    const EventContext c = fixtures::context();
    const std::vector<ActionRecord>& records = state_.currentMatchPbP;
    const MatchState replayed = replayMatch(start_, {records.rbegin(), records.rend()}, clockPosition(state_), c);
    // The match with its time played summed from its stints (its records are not copied).
    std::vector<ActionRecord> pbp;
    // Swapping the records out before the copy keeps them from being duplicated.
    // consolidateTimePlayed then sums time played from the stints as the replay does.
    std::swap(pbp, state_.currentMatchPbP);
    MatchState live = state_;
    std::swap(pbp, state_.currentMatchPbP);
    consolidateTimePlayed(live, true);
    if (!sameCounters(replayed, live, records)) {
      live.currentMatchPbP = records;
      ADD_FAILURE() << where.str() << ": the match differs from the replay of its records: "
                    << describe(fixtures::figures(replayed), fixtures::figures(live));
      return false;
    }

    // Points: the players' and those credited to our team make our score.
    int points = 0;
    for (const MatchPlayer& p : live.roster) points += p.stats.pts;
    points += live.filmState.usTeam.value_or(TeamTotals{}).pts;
    // Plus-minus: every point scored with players listed on court moved the stint on court once
    // and each of its five players once.
    int unlisted = 0;
    // Scoring records written without courtIds moved no stint or player, so their points come off
    // the margin. For example, 40-35 with one such 2PM gives a margin of 3.
    for (const ActionRecord& r : records) {
      const ActionData& d = *r.actionData;
      if (!d.courtIds && (d.type == "2PM" || d.type == "3PM" || d.type == "FTM")) {
        unlisted += d.type == "FTM" ? 1 : d.type == "2PM" ? 2 : 3;
      }
    }
    const int margin = live.scoreUs - live.scoreOpp - unlisted;
    // The open stint's plus-minus counts along with the closed stints'.
    int stintPm = live.currentLineupStint ? live.currentLineupStint->pm : 0;
    for (const Stint& s : live.matchLineups) stintPm += s.pm;
    int playerPm = 0, played = 0;
    for (const MatchPlayer& p : live.roster) playerPm += p.stats.pm, played += p.stats.timePlayed;
    std::vector<int> court = onCourtIds(live), order = live.courtOrder;
    std::sort(court.begin(), court.end());
    std::sort(order.begin(), order.end());

    bool ok = true;
    const auto expect = [&](bool holds, const std::string& what) {
      if (!holds) ADD_FAILURE() << where.str() << ": " << what;
      ok = ok && holds;
    };
    expect(points == live.scoreUs, "our players' and team's points " + std::to_string(points) +
                                       " are not our score " + std::to_string(live.scoreUs));
    expect(stintPm == margin, "the stints' plus-minus " + std::to_string(stintPm) +
                                  " is not the margin " + std::to_string(margin));
    // Every listed point moves each of the five players on court once.
    expect(playerPm == 5 * margin, "the players' plus-minus " + std::to_string(playerPm) +
                                       " is not five times the margin " + std::to_string(margin));
    // Five players are on court for every second of game time.
    expect(played == 5 * elapsed(live), "time played " + std::to_string(played) +
                                            " is not five times the game time " +
                                            std::to_string(elapsed(live)));
    expect(court.size() == 5u, "not five on court");
    expect(order == court, "the court order does not hold those on court");
    return ok;
  }

  unsigned seed_;
  bool oppCards_;  // the opponents recorded from their cards
  std::mt19937 rng_;
  const MatchState start_;
  MatchState state_;
  UndoHistory history_;
  std::int64_t now_ = 1700000000000;
  int index_ = 0;
  const char* name_ = "";
  std::string note_;
};

TEST(ReplayTest, RecordTimesReadBack) {
  // "OT" without a number reads as the first overtime, and "10:00" is taken as 600 seconds. Text
  // without brackets, a time, a known period letter or plain digits gives nullopt.
  const struct {
    const char* text;
    std::optional<ClockPosition> position;
  } kCases[] = {
      {"[Q1 9:58]", ClockPosition{Period{1, false}, 1, 598}},
      {"[Q4 0:00]", ClockPosition{Period{4, false}, 1, 0}},
      {"[OT 4:05]", ClockPosition{Period{1, true}, 1, 245}},
      {"[OT3 0:07]", ClockPosition{Period{1, true}, 3, 7}},
      {"[Q2 10:00]", ClockPosition{Period{2, false}, 1, 600}},
      {"", std::nullopt},
      {"[Q1]", std::nullopt},
      {"[X1 1:00]", std::nullopt},
      {"[Q1 1:0x]", std::nullopt},
      {"Q1 1:00", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseRecordTime(c.text), c.position);
  }
  // What the clock writes reads back as where the clock was.
  MatchState s = fixtures::liveMatch();
  s.currentQuarter = Period{1, true};
  s.otCount = 2;
  s.timeInSeconds = 61;
  // Round trip through a second overtime: clockText's output must parse back to the same position.
  EXPECT_EQ(parseRecordTime(clockText(s)), clockPosition(s));
}

TEST(ReplayTest, ARandomSessionEqualsTheReplayOfItsRecords) {
  // The settings vary period length, bonus rule, how each side is entered and the film room. Seed
  // 11 has the film room but opponents entered as a team, so it uses the team weight column.
  const struct {
    unsigned seed;
    Settings settings;
  } kSeeds[] = {
      {1, {}},
      {2, {.minutes = 2, .bonusReset = "half"}},
      {3, {.usEntry = "team", .rightPanel = "oppButtons"}},
      {4, {.bonusReset = "half"}},
      {5, {.minutes = 2}},
      {6, {.bonusReset = "half", .usEntry = "team"}},
      {7, {}},
      {8, {.rightPanel = "oppButtons"}},
      {9, {.film = true}},
      {10, {.minutes = 2, .bonusReset = "half", .film = true}},
      {11, {.film = true, .oppEntry = "team"}},
  };
  for (const auto& [seed, settings] : kSeeds) {
    Session session(seed, settings);
    session.play(250);
  }
}

}  // namespace
}  // namespace troka::match

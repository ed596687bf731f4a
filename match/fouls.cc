// Fouls and free throws of the console (console.h).

#include <algorithm>

#include "match/console.h"
#include "match/console_internal.h"

namespace troka::match {

using namespace internal;

namespace {

// Fouls on a made shot: foulFreeThrows gives them one free throw, and confirmFoul gives a basket
// to place.
bool isAndOne(std::string_view context) {
  return context == "and_one_2" || context == "and_one_3";
}

// Only these two contexts let a made free throw become an assist target in recordFT; and-ones and
// bonus fouls do not.
bool isShootingFoul(std::string_view context) {
  return context == "sur_tir_2" || context == "sur_tir_3";
}

// Unknown types come back unchanged.
std::string foulTypeText(std::string_view type) {
  if (type == "personnelle") return "Personnelle";
  if (type == "offensive") return "Offensive";
  if (type == "technique") return "Technique";
  if (type == "antisportive") return "Antisportive";
  if (type == "disqualifiante") return "Disqualifiante";
  return std::string(type);
}

// Each text starts with a space so it follows the type text directly; an unknown or empty context
// adds nothing.
std::string foulContextText(std::string_view context) {
  if (context == "sur_tir_2") return " sur tir 2pts";
  if (context == "sur_tir_3") return " sur tir 3pts";
  if (context == "and_one_2") return " And One 2pts";
  if (context == "and_one_3") return " And One 3pts";
  if (context == "hors_tir") return " hors tir";
  if (context == "en_defense") return " en défense";
  if (context == "en_attaque") return " en attaque";
  return "";
}

// A foul that costs the ball: an offensive foul, or an unsportsmanlike or disqualifying foul by
// the team that had it.
std::optional<std::string> turnoverType(const FoulDraft& foul) {
  if (foul.type == "offensive") return "faute_offensive";
  // Unsportsmanlike and disqualifying fouls cost the ball only in the "en_attaque" context; in
  // defence they give no turnover.
  if (foul.context == "en_attaque") {
    if (foul.type == "antisportive") return "faute_antisportive";
    if (foul.type == "disqualifiante") return "faute_disqualifiante";
  }
  return std::nullopt;
}

int bonusFoulsOf(const MatchState& state, std::string_view side) {
  // Any side other than "ZOLT" reads the opponent's count for this period.
  return side == "ZOLT" ? state.quarterFoulsZOLT : state.quarterFoulsOpp;
}

bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// With total 2, n 1, made and side "opp" this gives "LF 1/2 Marqué ✓ (adv)"; only side "us" leaves
// out the suffix.
std::string ftText(const FreeThrowRun& run, int n, bool made) {
  std::string text = "LF " + std::to_string(n) + "/" + std::to_string(run.total) +
                     (made ? " Marqué ✓" : " Raté ✗");
  return run.side == "us" ? text : text + " (adv)";
}

ConsoleReply freeThrowStep(const FreeThrowRun& run) {
  ConsoleReply reply;
  reply.next = Next::kFreeThrow;
  // The attempt shown is 1-based: current 0 of 3 prompts "LF 1 / 3".
  reply.text = "LF " + std::to_string(run.current + 1) + " / " + std::to_string(run.total);
  return reply;
}

// Moves the follow-up of `from` (the view to open next) into `into`.
void follow(ConsoleReply& into, const ConsoleReply& from) {
  into.next = from.next;
  into.text = from.text;
  // The other fields of `into`, set while recording the foul or shot, are left as they are.
  into.candidates = from.candidates;
}

}  // namespace

std::vector<std::string> foulContexts(std::string_view type) {
  // Offensive and technical fouls have no contexts, so their context stays empty.
  if (type == "personnelle") return {"sur_tir_2", "sur_tir_3", "hors_tir", "and_one_2", "and_one_3"};
  if (type == "antisportive" || type == "disqualifiante") return {"en_defense", "en_attaque"};
  return {};
}

// Counts the free throws a foul awards, given the fouling side's fouls this period before it. A
// personal off-shot foul with 4 before gives 2 and with 3 before gives 0; offensive and unknown
// types give none.
int foulFreeThrows(std::string_view type, std::string_view context, int bonusFoulsBefore) {
  if (type == "technique") return 1;
  if (type == "antisportive" || type == "disqualifiante") return 2;
  if (type != "personnelle") return 0;
  if (context == "sur_tir_2") return 2;
  if (context == "sur_tir_3") return 3;
  if (isAndOne(context)) return 1;
  // From the fifth team foul of the period every defensive foul sends the fouled player to the
  // line for two.
  if (context == "hors_tir") return bonusFoulsBefore >= 4 ? 2 : 0;
  return 0;
}

ConsoleReply openFoulModal(MatchState& state, std::string_view side, std::optional<int> playerId) {
  // Any other side leaves no draft and returns an empty reply.
  if (side != "ZOLT" && side != "OPP") return ConsoleReply{};
  FoulDraft foul;
  foul.side = std::string(side);
  ConsoleReply reply;
  reply.next = Next::kFoulView;
  reply.pauseClock = state.opts.chronoPause.foul;
  if (side == "ZOLT") {
    // For our side the player passed in is tried first, then the selected player. The first one on
    // court becomes the fouler; otherwise the view offers every player on court.
    for (std::optional<int> id : {playerId, state.selectedPlayerId}) {
      const MatchPlayer* player = id ? findPlayer(state, *id) : nullptr;
      if (player && player->onCourt()) {
        foul.foulerId = player->id;
        break;
      }
    }
    if (!foul.foulerId) reply.candidates = onCourtIds(state);
  } else if (playerId && findOppPlayer(state, *playerId)) {
    foul.foulerId = playerId;
  }
  // Starting a foul replaces any draft in progress.
  state.flow.foul = foul;
  return reply;
}

void selectFoulType(MatchState& state, std::string_view type) {
  if (!state.flow.foul) return;
  FoulDraft& foul = *state.flow.foul;
  static const char* const kTypes[] = {"personnelle", "offensive", "technique", "antisportive",
                                       "disqualifiante"};
  // Types outside the five known ones are ignored, and the draft stays as it was.
  if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == t; })) {
    return;
  }
  foul.type = std::string(type);
  const std::vector<std::string> contexts = foulContexts(type);
  // A context that does not belong to the new type is cleared: personnelle with sur_tir_2 switched
  // to antisportive loses its context. noVictim survives only for disqualifying fouls.
  if (std::find(contexts.begin(), contexts.end(), foul.context) == contexts.end()) foul.context.clear();
  if (foul.type != "disqualifiante") foul.noVictim = false;
}

void selectFoulContext(MatchState& state, std::string_view context) {
  if (!state.flow.foul) return;
  const std::vector<std::string> contexts = foulContexts(state.flow.foul->type);
  // Contexts are checked against the current type, so every context is ignored until a type is
  // picked.
  if (std::find(contexts.begin(), contexts.end(), context) != contexts.end()) {
    state.flow.foul->context = std::string(context);
  }
}

void toggleFoulNoVictim(MatchState& state) {
  if (state.flow.foul && state.flow.foul->type == "disqualifiante") {
    state.flow.foul->noVictim = !state.flow.foul->noVictim;
  }
}

void selectFoulingPlayer(MatchState& state, int playerId) {
  if (!state.flow.foul || state.flow.foul->side != "ZOLT") return;
  const MatchPlayer* player = findPlayer(state, playerId);
  // Only our side's draft takes a fouler this way, and only a player on court.
  if (player && player->onCourt()) state.flow.foul->foulerId = playerId;
}

void selectFTShooter(MatchState& state, int playerId) {
  if (!state.flow.foul) return;
  const FoulQuestion question = foulQuestion(state);
  // The shooter must be among the current question's candidates; it is stored in fouledId, the
  // same field the fouled-player question fills.
  if (contains(question.candidates, playerId)) state.flow.foul->fouledId = playerId;
}

FoulPreview foulPreview(const MatchState& state, const EventContext& ctx) {
  FoulPreview preview;
  if (!state.flow.foul) return preview;
  const FoulDraft& foul = *state.flow.foul;
  // `team` is the side that benefits: the opponent when we fouled, us otherwise.
  const std::string team = foul.side == "ZOLT" ? oppSideName(state) : ourSideName(ctx);
  // `before` excludes this foul, so before + 1 is its rank in the period. A personal off-shot foul
  // with 4 before previews "5e faute d'équipe ce QT → 2 LF"; with 2 before it previews "Faute hors
  // tir (3e ce QT) — remise en jeu".
  const int before = bonusFoulsOf(state, foul.side);
  preview.freeThrows = foulFreeThrows(foul.type, foul.context, before);
  if (foul.type == "offensive") {
    preview.text = "Faute offensive — pas de LF, perte de possession";
    preview.key = "foul.previewOffensive";
  } else if (foul.type == "technique") {
    preview.text = "1 LF + possession pour " + team;
    preview.key = "foul.previewTechnical";
  } else if (foul.type == "antisportive") {
    preview.text = "2 LF + possession pour " + team;
    preview.key = "foul.previewUnsportsmanlike";
  } else if (foul.type == "disqualifiante") {
    preview.text = "2 LF + possession + exclusion du joueur";
    preview.key = "foul.previewDisqualifying";
  } else if (foul.type == "personnelle") {
    const std::string n = std::to_string(before + 1);
    const auto say = [&](const char* key, std::string text) {
      preview.key = key;
      preview.text = std::move(text);
    };
    if (foul.context == "sur_tir_2") say("foul.previewOnShot2", "2 LF pour " + team);
    if (foul.context == "sur_tir_3") say("foul.previewOnShot3", "3 LF pour " + team);
    if (foul.context == "and_one_2") say("foul.previewAndOne2", "And One ! Panier 2pts marqué + 1 LF");
    if (foul.context == "and_one_3") say("foul.previewAndOne3", "And One ! Panier 3pts marqué + 1 LF");
    if (foul.context == "hors_tir") {
      if (preview.freeThrows > 0) say("foul.previewBonus", n + "e faute d'équipe ce QT → 2 LF");
      else say("foul.previewOffShot", "Faute hors tir (" + n + "e ce QT) — remise en jeu");
    }
  }
  if (preview.freeThrows > 0) {
    preview.countLine = "→ " + std::to_string(preview.freeThrows) + " lancer(s) franc(s)";
  }
  // The key and params let the caller translate the text; a personal foul without a context leaves
  // key and text empty.
  preview.params = {{"team", team}, {"n", before + 1}};
  return preview;
}

FoulQuestion foulQuestion(const MatchState& state) {
  FoulQuestion question;
  if (!state.flow.foul) return question;
  const FoulDraft& foul = *state.flow.foul;
  const int freeThrows = foulFreeThrows(foul.type, foul.context, bonusFoulsOf(state, foul.side));
  const bool weFouled = foul.side == "ZOLT";
  // The fouled player is asked for offensive fouls, for unsportsmanlike or disqualifying fouls
  // with a victim, and for personal fouls once a context is set.
  const bool askFouled = foul.type == "offensive" ||
                         ((foul.type == "antisportive" || foul.type == "disqualifiante") &&
                          !foul.noVictim) ||
                         (foul.type == "personnelle" && !foul.context.empty());
  if (askFouled) {
    question.kind = FoulQuestion::Kind::kFouled;
    question.opponent = weFouled;
    question.label = freeThrows > 0 ? "Joueur fauté (tire les LF)" : "Joueur qui subit la faute";
    question.labelKey = freeThrows > 0 ? "lv.fouledShoots" : "lv.fouledOnly";
  } else if (freeThrows > 0 && (!weFouled || oppIndividual(state))) {
    question.kind = FoulQuestion::Kind::kShooter;
    // `opponent` true means the player to name is an opponent, which is the case when we fouled.
    question.opponent = weFouled;
    question.label = "Joueur qui tire les LF";
    question.labelKey = "lv.ftShooter";
  }
  // Opponents entered as a team have no players to name.
  if (question.opponent && !oppIndividual(state)) return FoulQuestion{};
  if (question.kind != FoulQuestion::Kind::kNone) {
    // The candidates are the on-court players of the side asked about.
    question.candidates = question.opponent ? oppOnCourtIds(state) : onCourtIds(state);
  }
  return question;
}

ConsoleReply confirmFoul(MatchState& state, const EventContext& ctx) {
  if (!state.flow.foul) return ConsoleReply{};
  // The draft is copied because it is reset before the record is written. Refusals return before
  // that reset, so the draft stays in state.flow.foul for the view to finish.
  const FoulDraft foul = *state.flow.foul;
  if (foul.type.empty()) return refused(kPickFoulType);
  if (foul.type == "personnelle" && foul.context.empty()) return refused(kPickFoulContext);
  const bool weFouled = foul.side == "ZOLT";
  const int freeThrows = foulFreeThrows(foul.type, foul.context, bonusFoulsOf(state, foul.side));
  const FoulQuestion question = foulQuestion(state);
  // The player named in the view, when the view asked for one (-1: nobody; 0 is a jersey number).
  int fouled = -1;
  if (question.kind != FoulQuestion::Kind::kNone && foul.fouledId) fouled = *foul.fouledId;
  const bool hasFouled = fouled >= 0;
  const bool andOne = foul.type == "personnelle" && isAndOne(foul.context);
  // An and-one by the opponent needs our fouled player, who owns the basket to place. A foul of
  // ours that gives free throws to individually tracked opponents needs their shooter.
  if (!weFouled && andOne && !hasFouled) return refused(kPickFouledPlayer);
  if (weFouled && oppIndividual(state) && freeThrows > 0 && !hasFouled) {
    return refused(kPickFouledOpp);
  }

  state.flow.foul.reset();
  ConsoleReply reply;
  const std::optional<std::string> tovType = turnoverType(foul);
  ActionData data;
  data.foulType = foul.type;
  if (!foul.context.empty()) data.foulContext = foul.context;
  data.noVictim = foul.noVictim;
  data.tovType = tovType;
  std::string actor;
  int bonusCount = 0;
  // Both branches count the foul for the whole match and for the period. bonusCount is the period
  // count after this foul, so the fifth one adds "(5e QT!)" to the text.
  if (weFouled) {
    MatchPlayer* fouler = foul.foulerId ? findPlayer(state, *foul.foulerId) : nullptr;
    if (fouler) {
      fouler->stats.pf += 1;
      if (tovType) fouler->stats.tov += 1;
    } else if (tovType) {
      state.filmState.teamUs.tov += 1;
    }
    state.foulsZOLT += 1;
    bonusCount = ++state.quarterFoulsZOLT;
    data.type = "PF";
    if (fouler) {
      data.playerId = fouler->id;
    } else {
      data.team = true;
    }
    // A victim is credited with a drawn foul only when the view asked for the fouled player and
    // one was named.
    if (question.kind == FoulQuestion::Kind::kFouled && hasFouled) {
      if (OppPlayer* victim = findOppPlayer(state, fouled)) {
        const TeamTotals before = victim->stats;
        victim->stats.fd += 1;
        state.filmState.oppCoverage.ft = true;
        data.oppDrawnById = victim->id;
        followOppLine(state, before, victim->stats);
      }
    }
    actor = fouler ? playerActor(*fouler) : teamActor(ctx);
  } else {
    OppPlayer* fouler = foul.foulerId ? findOppPlayer(state, *foul.foulerId) : nullptr;
    state.foulsOpp += 1;
    bonusCount = ++state.quarterFoulsOpp;
    if (fouler) {
      const TeamTotals before = fouler->stats;
      fouler->stats.pf += 1;
      if (tovType) fouler->stats.tov += 1;
      followOppLine(state, before, fouler->stats);
    } else if (tovType) {
      state.filmState.teamOpp.tov += 1;
      state.filmState.oppCoverage.tov = true;
    }
    data.type = "OPP_FOUL";
    if (fouler) data.oppPlayerId = fouler->id;
    if (question.kind == FoulQuestion::Kind::kFouled && hasFouled) {
      if (MatchPlayer* victim = findPlayer(state, fouled)) {
        victim->stats.fd += 1;
        data.drawnById = victim->id;
      }
    }
    actor = fouler ? oppPlayerActor(state, fouler->id) : visActor(state);
  }
  data.quarterFoul = bonusCount;
  std::string text = "Faute " + foulTypeText(foul.type) + foulContextText(foul.context);
  if (bonusCount >= 5) text += " (" + std::to_string(bonusCount) + "e QT!)";
  if (foul.noVictim) text += " (sans fauté)";
  appendRecord(state, ctx, actor, text, std::move(data), reply);

  // 3 points for and_one_3, otherwise 2; the value matters only for and-ones.
  const int andOnePoints = foul.context == "and_one_3" ? 3 : 2;
  if (!weFouled && andOne) {
    // Our player scored while fouled: the next court tap places his basket.
    state.flow.andOne = PendingAndOne{andOnePoints, fouled, freeThrows, false};
    state.selectedPlayerId = fouled;
    reply.next = Next::kAndOneShot;
    reply.text = kAndOnePrompt;
  } else if (weFouled && freeThrows > 0 && !oppIndividual(state)) {
    if (andOne) {
      OppShot shot;
      shot.points = andOnePoints;
      shot.andOne = true;
      shot.text = "And One +" + std::to_string(andOnePoints) + " (adv)";
      recordOppShot(state, ctx, shot, reply);
    }
    follow(reply, openFTSequence(state, 0, freeThrows, "opp-team", foul.context));
  } else if (weFouled && freeThrows > 0) {
    if (andOne) {
      // With individually tracked opponents the basket waits for its court tap; this pending
      // and-one is flagged true, where ours above is flagged false.
      state.flow.andOne = PendingAndOne{andOnePoints, fouled, freeThrows, true};
      reply.next = Next::kAndOneShot;
      reply.text = kAndOnePrompt;
    } else {
      follow(reply, openFTSequence(state, fouled, freeThrows, "opp", foul.context));
    }
  } else if (!weFouled && freeThrows > 0 && hasFouled) {
    follow(reply, openFTSequence(state, fouled, freeThrows, "us", foul.context));
  }
  return reply;
}

void cancelFoul(MatchState& state) { state.flow.foul.reset(); }

ConsoleReply openFTSequence(MatchState& state, int shooterId, int count, std::string_view side,
                            std::string_view context) {
  // Counts below 1 open nothing. A shooter must exist for "us" and "opp", and any side other than
  // those two and "opp-team" is refused.
  if (count < 1) return ConsoleReply{};
  if (side == "us" && !findPlayer(state, shooterId)) return ConsoleReply{};
  if (side == "opp" && !findOppPlayer(state, shooterId)) return ConsoleReply{};
  if (side != "us" && side != "opp" && side != "opp-team") return ConsoleReply{};
  FreeThrowRun run;
  // An "opp-team" run has no shooter and stores 0.
  run.shooterId = side == "opp-team" ? 0 : shooterId;
  run.side = std::string(side);
  run.total = count;
  run.context = std::string(context);
  // Replaces any run in progress and returns the prompt for its current attempt.
  state.flow.freeThrows = run;
  return freeThrowStep(run);
}

ConsoleReply recordFT(MatchState& state, const EventContext& ctx, bool made) {
  if (!state.flow.freeThrows) return ConsoleReply{};
  // The run is edited as a copy and written back only while attempts remain.
  FreeThrowRun run = *state.flow.freeThrows;
  if (run.current >= run.total) return ConsoleReply{};
  const int n = run.current + 1;
  ConsoleReply reply;
  if (run.side == "us") {
    MatchPlayer* shooter = findPlayer(state, run.shooterId);
    // A shooter who can no longer be found ends the run, and nothing is recorded.
    if (!shooter) {
      state.flow.freeThrows.reset();
      return reply;
    }
    ActionData data;
    data.type = made ? "FTM" : "FTA";
    data.ftSeq = FtSeq{n, run.total};
    data.playerId = shooter->id;
    shooter->stats.fta += 1;
    if (made) {
      shooter->stats.ftm += 1;
      shooter->stats.pts += 1;
      state.scoreUs += 1;
      // A made free throw adds one point to the shooter, to the score and to plus-minus, and
      // records who was on court.
      applyPlusMinus(state, 1, reply);
      data.courtIds = onCourtIds(state);
    }
    appendRecord(state, ctx, playerActor(*shooter), ftText(run, n, made), std::move(data), reply);
  } else {
    // Opponent attempts go through recordOppShot as one-point shots marked as free throws; the
    // shooter is set only for side "opp".
    OppShot shot;
    shot.points = 1;
    shot.made = made;
    if (run.side == "opp") shot.playerId = run.shooterId;
    shot.text = ftText(run, n, made);
    ActionData extra;
    extra.ft = true;
    extra.ftSeq = FtSeq{n, run.total};
    shot.extra = extra;
    recordOppShot(state, ctx, shot, reply);
  }
  // The pass that drew a shooting foul counts as an assist on the first free throw made.
  if (made && !run.assistTargetId && isShootingFoul(run.context) && run.side != "opp-team") {
    // Only the first made throw sets the target, which is the id of the play-by-play's front
    // record.
    run.assistTargetId = state.currentMatchPbP.front().id;
  }
  run.current = n;
  if (made) run.made += 1;
  if (run.current < run.total) {
    state.flow.freeThrows = run;
    follow(reply, freeThrowStep(run));
    return reply;
  }
  // After the last attempt the run ends. If one throw was made and a target was set, the shooter's
  // on-court teammates are offered as the assister; with none, no question follows. For example, a
  // sur_tir_2 run missed then made asks for the assister.
  state.flow.freeThrows.reset();
  if (run.made > 0 && run.assistTargetId) {
    const std::vector<int> mates = run.side == "us" ? teammatesOnCourt(state, run.shooterId)
                                                    : oppTeammatesOnCourt(state, run.shooterId);
    if (!mates.empty()) {
      state.flow.ftAssist = PendingFtAssist{run.shooterId, run.side, *run.assistTargetId, mates};
      reply.next = Next::kFreeThrowAssist;
      reply.text = kWhoAssistedFoul;
      reply.candidates = mates;
    }
  }
  return reply;
}

void closeFTSequence(MatchState& state) { state.flow.freeThrows.reset(); }

ConsoleReply confirmFTAssist(MatchState& state, const EventContext& ctx,
                             std::optional<int> assisterId) {
  if (!state.flow.ftAssist) return ConsoleReply{};
  const PendingFtAssist pending = *state.flow.ftAssist;
  // The pending question is cleared first, so an absent assister, or one outside the candidates,
  // ends it with an empty reply.
  state.flow.ftAssist.reset();
  if (!assisterId || !contains(pending.candidates, *assisterId)) return ConsoleReply{};
  ActionRecord* target = findRecord(state, pending.targetId);
  if (!target || !target->actionData) return ConsoleReply{};
  ConsoleReply reply;
  if (pending.side == "us") {
    MatchPlayer* assister = findPlayer(state, *assisterId);
    if (!assister) return ConsoleReply{};
    assister->stats.ast += 1;
    // Duo counts are keyed assister-shooter: player 7 assisting player 12 adds to "7-12".
    state.matchDuos[std::to_string(assister->id) + "-" + std::to_string(pending.shooterId)] += 1;
    target->actionData->assistId = assister->id;
    target->actionData->assistName = displayFirstName(*assister);
  } else {
    OppPlayer* assister = findOppPlayer(state, *assisterId);
    if (!assister) return ConsoleReply{};
    // Opponents entered as a team get the assist on their totals instead of the player line.
    if (state.opts.console.oppEntry == "team") {
      oppTotals(state).ast += 1;
    } else {
      const TeamTotals before = assister->stats;
      assister->stats.ast += 1;
      followOppLine(state, before, assister->stats);
    }
    target->actionData->oppAssist = assister->id;
  }
  // Flags the reply as a change and as an undo step.
  reply.changed = true;
  reply.undoStep = true;
  return reply;
}

}  // namespace troka::match

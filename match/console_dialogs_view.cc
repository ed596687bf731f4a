// The dialogs the console's operations open, drawn from what the match waits for.

#include <algorithm>

#include "base/html.h"
#include "core/core.h"
#include "match/clock.h"
#include "match/console_page.h"
#include "match/live_match.h"
#include "match/opp_names.h"

namespace troka {
namespace {

using match::MatchState;

// Serializes a button's argument object with dump() into the text that choiceButton puts in its
// data-args attribute, so an empty Json::object() and a keyed object such as {{"q", 2}} both
// travel as JSON text.
std::string args(const Json& value) { return value.dump(); }

// Starts two nested divs that stay open: the overlay, whose data-outside-action is closeAction,
// and the dialog card with the id, aria attributes and an h3 title. Every call must be paired with
// close(), which closes exactly two divs.
void open(Html& h, const std::string& id, const std::string& title, const char* closeAction) {
  h.open("div", {{"class", "troka-modal"}, {"data-outside-action", closeAction}});
  h.open("div", {{"id", id}, {"class", "troka-modal-card match-modal"}, {"role", "dialog"},
                 {"aria-modal", "true"}, {"aria-label", title}})
      .element("h3", {}, title);
}
// Closes the card first, then the overlay, mirroring the two opens in open(); an unpaired call
// would leave markup open or close a caller's element.
void close(Html& h) { h.close("div").close("div"); }

// Renders one button whose action and JSON arguments are carried in data-action and data-args.
// When on is true the class gains " is-on" and aria-pressed becomes "true", so with the default
// class a selected choice reads "btn btn-choice is-on".
void choiceButton(Html& h, const std::string& action, const Json& a, const std::string& text,
                  bool on = false, const std::string& cls = "btn btn-choice") {
  h.element("button", {{"type", "button"}, {"class", on ? cls + " is-on" : cls},
                       {"aria-pressed", on ? "true" : "false"}, {"data-action", action},
                       {"data-args", args(a)}},
            text);
}

}  // namespace

// Draws at most one dialog, chosen in the order periodPicker_, regulator_, substitutions_; if
// several flags are set only the first one shows, and with none set nothing is written.
void ConsolePage::renderClockDialogs(Html& h, const MatchState& s) const {
  // Shared by the period and regulator dialogs; the substitutions dialog uses its own "Annuler"
  // label instead.
  const auto cancel = core_._tkT("common.close", "Fermer");
  if (periodPicker_) {
    // Exactly two periods gives the halves title; any other count gives the quarter title.
    const bool halves = match::numberOfPeriods(s.opts) == 2;
    open(h, "period-modal", halves ? core_._tkT("x.4903d250", "Mi-temps") : core_._tkT("match.quarter", "Quart-temps"),
         "match-period-close");
    h.open("div", {{"class", "match-modal-row"}});
    // periodChoices is walked twice with opposite filters, so one list feeds two rows: regulation
    // periods here, overtimes in the second loop.
    for (const match::PeriodChoice& c : match::periodChoices(s)) {
      if (c.period.overtime) continue;
      // A regulation button is on only outside overtime. For example, in overtime with quarter 4
      // still stored, the fourth-quarter button stays off.
      const bool on = !s.currentQuarter.overtime && s.currentQuarter.quarter == c.period.quarter;
      // Regulation choices send {"q": quarter} while overtime choices send {"ot": otCount}, so the
      // argument key tells the two kinds apart.
      choiceButton(h, "match-period", {{"q", c.period.quarter}}, c.label, on);
    }
    h.close("div");
    h.element("p", {{"class", "match-label"}}, core_._tkT("h.f131fedc", "Prolongations"));
    h.open("div", {{"class", "match-modal-row"}});
    for (const match::PeriodChoice& c : match::periodChoices(s)) {
      if (!c.period.overtime) continue;
      // An overtime button is on only while in overtime and when its otCount equals s.otCount.
      const bool on = s.currentQuarter.overtime && s.otCount == c.otCount;
      choiceButton(h, "match-period", {{"ot", c.otCount}}, c.label, on);
    }
    h.close("div");
    // The close button sends empty arguments with the same action as clicking outside the card.
    choiceButton(h, "match-period-close", Json::object(), cancel, false, "btn btn-ghost");
    close(h);
  } else if (regulator_) {
    // The regulator is a form whose data-action is match-regulator-set; it is sent by the submit
    // button, not by a choice button.
    open(h, "regulator-modal", core_._tkT("h.19641b42", "Régler le chrono"), "match-regulator-close");
    h.open("form", {{"class", "regulator"}, {"data-action", "match-regulator-set"}});
    // The minutes field is capped by regulatorMaxMinutes(opts) and prefilled by integer division:
    // 425 seconds on the clock gives 7.
    h.open("label", {{"class", "match-field"}, {"for", "regulator-minutes"}})
        .element("span", {}, core_._tkT("match.minutes", "Minutes"))
        .empty("input", {{"id", "regulator-minutes"}, {"name", "minutes"}, {"type", "number"}, {"min", "0"},
                         {"max", std::to_string(match::regulatorMaxMinutes(s.opts))}, {"class", "troka-input"},
                         {"value", std::to_string(s.timeInSeconds / 60)}})
        .close("label");
    // The seconds field takes the remainder, so 425 gives 5, and its max of 59 keeps it below a
    // minute; together the two fields reproduce 7:05.
    h.open("label", {{"class", "match-field"}, {"for", "regulator-seconds"}})
        .element("span", {}, core_._tkT("match.seconds", "Secondes"))
        .empty("input", {{"id", "regulator-seconds"}, {"name", "seconds"}, {"type", "number"}, {"min", "0"},
                         {"max", "59"}, {"class", "troka-input"}, {"value", std::to_string(s.timeInSeconds % 60)}})
        .close("label");
    h.open("div", {{"class", "troka-modal-actions"}});
    choiceButton(h, "match-regulator-close", Json::object(), cancel, false, "btn btn-ghost");
    // This is the only button of type submit, so it is the one that submits the form with both
    // fields.
    h.element("button", {{"type", "submit"}, {"id", "regulator-set"}, {"class", "btn btn-primary"}},
              core_._tkT("h.b643a777", "Régler"));
    h.close("div").close("form");
    close(h);
  } else if (substitutions_) {
    open(h, "subs-modal", core_._tkT("lv.substitutions2", "Remplacements"), "match-subs-close");
    h.element("p", {{"class", "match-label"}}, core_._tkT("lv.whoOut", "Qui sort ?"));
    h.open("div", {{"class", "match-modal-row"}});
    // Both rows send match-subs-toggle with the player's id. An on-court button is marked on when
    // its id is in subOuts_, and a bench button when its id is in subIns_.
    for (int id : match::onCourtIds(s)) {
      const bool on = std::find(subOuts_.begin(), subOuts_.end(), id) != subOuts_.end();
      choiceButton(h, "match-subs-toggle", {{"id", id}}, playerLabel(s, id), on);
    }
    h.close("div");
    h.element("p", {{"class", "match-label"}}, core_._tkT("lv.whoIn", "Qui rentre ?"));
    h.open("div", {{"class", "match-modal-row"}});
    // The bench row is the roster minus the players on court, so a player never appears in both
    // rows.
    for (const match::MatchPlayer& p : s.roster) {
      if (p.onCourt()) continue;
      const bool on = std::find(subIns_.begin(), subIns_.end(), p.id) != subIns_.end();
      choiceButton(h, "match-subs-toggle", {{"id", p.id}}, playerLabel(s, p.id), on);
    }
    h.close("div");
    // substitutionValid(s, subOuts_, subIns_) decides both whether confirm is disabled and its
    // text. For example, when valid with two players out, the text reads "VALIDER (2)"; when not
    // valid, it asks to balance the choices.
    const bool valid = match::substitutionValid(s, subOuts_, subIns_);
    h.open("div", {{"class", "troka-modal-actions"}});
    choiceButton(h, "match-subs-close", Json::object(), core_._tkT("common.cancel", "Annuler"), false, "btn btn-ghost");
    // Attr::when adds the disabled attribute only when the selection is not valid.
    h.element("button", {{"type", "button"}, {"id", "subs-confirm"}, {"class", "btn btn-primary"},
                         {"data-action", "match-subs-confirm"}, Attr::when("disabled", !valid)},
              valid ? core_._tkT("match.subsConfirm", "VALIDER ({n})", {{"n", subOuts_.size()}})
                    : core_._tkT("x.725663e2", "ÉQUILIBREZ LES CHOIX"));
    h.close("div");
    close(h);
  }
}

// Picks one dialog by priority: clock dialogs, system rename, end view, then the flow's pending
// step in the order foul, shot, assist, free throws, free-throw assist, team-turnover picker,
// coach foul, own basket. A later dialog shows only when every earlier one is absent; when none
// applies, nothing is written.
void ConsolePage::renderDialog(Html& h, const MatchState& s) const {
  if (clockDialogOpen()) return renderClockDialogs(h, s);
  if (renamingSystem_) return renderSystemRename(h);
  if (endView_) return renderEndView(h);
  const auto& f = s.flow;
  const auto cancel = core_._tkT("common.cancel", "Annuler");
  // The foul dialog has its own method, which reads s.flow.foul again and dereferences it, so it
  // is only called on this branch.
  if (f.foul) {
    renderFoulView(h, s);
  } else if (f.shot) {
    // The title line says 3P only when the shot is worth exactly 3; any other value shows 2P.
    open(h, "shot-result-modal", core_._tkT("lv.shotResult", "Résultat du tir"), "match-shot-cancel");
    h.element("p", {}, core_._tkT("m.shotDetected", "Tir à {type} détecté",
                                  {{"type", f.shot->points == 3 ? "3P" : "2P"}}));
    h.open("div", {{"class", "match-modal-row"}});
    // Both result buttons send match-shot-result and differ only by made true or false.
    choiceButton(h, "match-shot-result", {{"made", true}}, core_._tkT("lv.scored", "MARQUÉ"), false,
                 "btn btn-made");
    choiceButton(h, "match-shot-result", {{"made", false}}, core_._tkT("lv.missed", "RATÉ"), false,
                 "btn btn-missed");
    h.close("div");
    choiceButton(h, "match-shot-cancel", Json::object(), cancel, false, "btn btn-ghost");
    close(h);
  } else if (f.assist) {
    // Clicking outside sends match-assist, the same action as the no-assist button, which carries
    // empty arguments.
    open(h, "assist-modal", core_._tkT("live.whoAssisted", match::kWhoAssisted), "match-assist");
    h.open("div", {{"class", "match-modal-row"}});
    // Candidates are our players on court except the scorer.
    for (int id : match::onCourtIds(s))
      if (id != f.assist->scorerId) {
        const match::MatchPlayer* p = match::findPlayer(s, id);
        // The name is cut to its first 8 characters, so "Alexandre" shows as "#7 Alexandr". An id
        // with no player found gives an empty name and the label "#7 ".
        const std::string name = p ? match::displayFirstName(*p).substr(0, 8) : "";
        choiceButton(h, "match-assist", {{"id", id}}, "#" + std::to_string(id) + " " + name);
      }
    h.close("div");
    choiceButton(h, "match-assist", Json::object(), core_._tkT("lv.noAssist", match::kNoAssist), false,
                 "btn btn-ghost");
    close(h);
  } else if (f.freeThrows) {
    // The branch guarantees that f.freeThrows is set before it is dereferenced.
    const match::FreeThrowRun& run = *f.freeThrows;
    open(h, "ft-modal", core_._tkT("stat.freeThrows2", "Lancers Francs"), "match-ft-close");
    std::string shooter;
    // The shooter text depends on the side: "us" gives our player label, "opp" gives the number
    // plus "Adversaire", and any other side gives the opponent name followed by " — LF".
    if (run.side == "us") shooter = playerLabel(s, run.shooterId);
    else if (run.side == "opp") shooter = "#" + std::to_string(run.shooterId) + " " + core_._tkT("match.opponent", "Adversaire");
    else shooter = s.opponentName + " — LF";
    h.element("p", {{"class", "ft-shooter"}}, shooter);
    // run.current counts from zero, so current 0 with total 2 shows "LF 1 / 2".
    h.element("p", {{"id", "ft-count"}, {"class", "ft-count"}},
              "LF " + std::to_string(run.current + 1) + " / " + std::to_string(run.total));
    // This dialog offers no cancel button; only clicking outside sends match-ft-close.
    h.open("div", {{"class", "match-modal-row"}});
    choiceButton(h, "match-ft", {{"made", true}}, core_._tkT("lv.scored", "MARQUÉ"), false, "btn btn-made");
    choiceButton(h, "match-ft", {{"made", false}}, core_._tkT("lv.missed", "RATÉ"), false, "btn btn-missed");
    h.close("div");
    close(h);
  } else if (f.ftAssist) {
    open(h, "ft-assist-modal", core_._tkT("live.whoAssistedFoul", match::kWhoAssistedFoul), "match-ft-assist");
    h.open("div", {{"class", "match-modal-row"}});
    // The candidates come from the flow. Our side gets player labels; any other side gets bare
    // numbers.
    for (int id : f.ftAssist->candidates) {
      const std::string label = f.ftAssist->side == "us" ? playerLabel(s, id) : "#" + std::to_string(id);
      choiceButton(h, "match-ft-assist", {{"id", id}}, label);
    }
    h.close("div");
    choiceButton(h, "match-ft-assist", Json::object(), core_._tkT("lv.noAssist", match::kNoAssist), false,
                 "btn btn-ghost");
    close(h);
  } else if (tovPickerSide_) {
    open(h, "team-tov-modal", core_._tkT("team.turnoverTitle", "Balle perdue d'équipe"), "match-team-tov-close");
    h.element("p", {{"class", "match-help"}},
              core_._tkT("team.turnoverHelp",
                         "Seules ces violations sont des pertes d'équipe (FIBA). Toute autre perte "
                         "revient à un joueur."));
    h.open("div", {{"class", "match-modal-row"}});
    choiceButton(h, "match-team-tov", {{"kind", "24s"}}, core_._tkT("team.tov24", "24 secondes"));
    choiceButton(h, "match-team-tov", {{"kind", "8s"}}, core_._tkT("team.tov8", "8 secondes"));
    choiceButton(h, "match-team-tov", {{"kind", "5s"}}, core_._tkT("team.tov5", "5 secondes (remise en jeu)"));
    h.close("div");
    choiceButton(h, "match-team-tov-close", Json::object(), cancel, false, "btn btn-ghost");
    close(h);
  } else if (f.coachFoulSide) {
    // us means the coach foul is charged to our side. The free throw and possession go to the
    // other side, hence sideName(s, !us).
    const bool us = *f.coachFoulSide == "us";
    open(h, "coach-foul-modal", core_._tkT("team.coachFoulTitle", "Faute technique — coach / banc"),
         "match-coach-foul-close");
    h.element("p", {{"class", "match-help"}},
              core_._tkT("team.coachFoulHelp",
                         "Enregistrée contre le coach : elle ne compte pas dans les fautes d'équipe et ne "
                         "fait pas avancer vers le bonus. 1 LF + possession pour {team}.",
                         {{"team", sideName(s, !us)}}));
    h.element("p", {}, core_._tkT("team.coachFtWho", "Qui tire le lancer franc ?"));
    h.open("div", {{"class", "match-modal-row"}});
    // For our coach foul the shooter is an opponent: one of their on-court numbers when they are
    // recorded individually, else a single team shot. For an opponent coach foul it is one of our
    // on-court players.
    if (us) {
      if (match::oppIndividual(s)) {
        for (int id : match::oppOnCourtIds(s))
          choiceButton(h, "match-coach-foul", {{"who", "player"}, {"id", id}}, "#" + std::to_string(id));
      } else {
        choiceButton(h, "match-coach-foul", {{"who", "team"}}, core_._tkT("team.coachFtTeam", "Tir d'équipe"));
      }
    } else {
      for (int id : match::onCourtIds(s))
        choiceButton(h, "match-coach-foul", {{"who", "player"}, {"id", id}}, playerLabel(s, id));
    }
    h.close("div");
    // "later" records the foul without its free throw, while the next button only closes the
    // dialog.
    choiceButton(h, "match-coach-foul", {{"who", "later"}},
                 core_._tkT("team.coachFtLater", "Enregistrer sans les lancers francs"), false, "btn btn-ghost");
    choiceButton(h, "match-coach-foul-close", Json::object(), cancel, false, "btn btn-ghost");
    close(h);
  } else if (f.ownBasket) {
    // The points go to the side opposite the one that scored into its own basket, so side "opp"
    // credits us.
    const bool creditUs = f.ownBasket->side == "opp";
    open(h, "own-basket-modal", core_._tkT("team.ownBasketTitle", "Panier contre son camp"),
         "match-own-basket-close");
    // The dialog has two stages: while not yet credited it asks who gets the credit; once credited
    // it asks the situation, rebound or ball.
    if (!f.ownBasket->credited) {
      h.element("p", {}, core_._tkT("m.ownBasketTo", "+2 pour {team}", {{"team", sideName(s, creditUs)}}));
      h.element("p", {{"class", "match-help"}},
                core_._tkT("team.ownBasketHelp", "Le manuel crédite le capitaine sur le terrain."));
      h.open("div", {{"class", "match-modal-row"}});
      std::vector<int> ids;
      // ids stays empty when we are in team entry, or when opponents are not recorded
      // individually; the single team-credit button below then replaces the player list.
      if (creditUs && !match::usTeamEntry(s, live_.context())) ids = match::onCourtIds(s);
      if (!creditUs && match::oppIndividual(s)) ids = match::oppOnCourtIds(s);
      for (int id : ids)
        choiceButton(h, "match-own-basket-credit", {{"id", id}},
                     creditUs ? playerLabel(s, id) : "#" + std::to_string(id));
      if (ids.empty())
        choiceButton(h, "match-own-basket-credit", Json::object(),
                     core_._tkT("team.ownBasketTeam", "Aucun joueur désigné — créditer l'équipe"));
      h.close("div");
      choiceButton(h, "match-own-basket-close", Json::object(), cancel, false, "btn btn-ghost");
    } else {
      h.element("p", {}, core_._tkT("team.ownBasketSituation", "Dans quelle situation ?"));
      h.open("div", {{"class", "match-modal-row"}});
      choiceButton(h, "match-own-basket-finish", {{"situation", "rebound"}},
                   core_._tkT("team.ownBasketRebound", "Sur un rebond"));
      choiceButton(h, "match-own-basket-finish", {{"situation", "ball"}},
                   core_._tkT("team.ownBasketBall", "Ils avaient le ballon"));
      h.close("div");
    }
    close(h);
  }
}

// Builds the foul dialog top to bottom: fouler, type, context, no-victim toggle, fouled-player
// question, preview and actions, each part shown only when the draft calls for it.
void ConsolePage::renderFoulView(Html& h, const MatchState& s) const {
  const match::FoulDraft& foul = *s.flow.foul;
  // Only a side equal to "ZOLT" counts as ours; any other value is treated as the opponent.
  const bool us = foul.side == "ZOLT";
  open(h, "foul-modal",
       core_._tkT("match.foulTitle", "Faute — {team}", {{"team", sideName(s, us)}}),
       "match-foul-cancel");
  // Our fouler, when neither the card nor the selection gave one.
  if (us && !foul.foulerId && !match::usTeamEntry(s, live_.context())) {
    h.element("p", {{"class", "match-label"}}, core_._tkT("lv.foulingPlayer", "Joueur fautif"));
    h.open("div", {{"class", "match-modal-row"}});
    for (int id : match::onCourtIds(s)) choiceButton(h, "match-foul-fouler", {{"id", id}}, playerLabel(s, id));
    h.close("div");
  } else if (foul.foulerId) {
    h.element("p", {{"class", "match-label"}},
              us ? playerLabel(s, *foul.foulerId) : "#" + std::to_string(*foul.foulerId));
  }
  // Each pair holds the value sent and compared against foul.type, and the translated label shown
  // on the button.
  const std::pair<const char*, std::string> types[] = {
      {"personnelle", core_._tkT("foul.personal", "Personnelle")},
      {"offensive", core_._tkT("foul.offensive", "Offensive")},
      {"technique", core_._tkT("foul.technical", "Technique")},
      {"antisportive", core_._tkT("foul.unsportsmanlike", "Antisportive")},
      {"disqualifiante", core_._tkT("foul.disqualifying", "Disqualifiante")}};
  h.open("div", {{"class", "match-modal-row foul-types"}});
  for (const auto& [type, label] : types)
    choiceButton(h, "match-foul-type", {{"type", type}}, label, foul.type == type);
  h.close("div");
  // The contexts depend on the chosen type; an empty list hides the whole context section, heading
  // included.
  const std::vector<std::string> contexts = match::foulContexts(foul.type);
  if (!contexts.empty()) {
    h.element("p", {{"class", "match-label"}},
              foul.type == "personnelle" ? core_._tkT("foul.contextPersonal", "Contexte (faute perso.)")
                                         : core_._tkT("foul.contextBall", "Contexte (qui avait le ballon)"));
    h.open("div", {{"class", "match-modal-row foul-contexts"}});
    for (const std::string& c : contexts) {
      // The label defaults to the raw context code, so a code without a translation below is shown
      // as it stands.
      std::string label = c;
      if (c == "sur_tir_2") label = core_._tkT("foul.onShot2", "Sur tir 2pts");
      if (c == "sur_tir_3") label = core_._tkT("foul.onShot3", "Sur tir 3pts");
      if (c == "hors_tir") label = core_._tkT("foul.offShot", "Hors tir");
      if (c == "and_one_2") label = core_._tkT("foul.andOne2", "And One 2pts");
      if (c == "and_one_3") label = core_._tkT("foul.andOne3", "And One 3pts");
      if (c == "en_defense") label = core_._tkT("foul.inDefence", "En défense — contre-attaque coupée");
      if (c == "en_attaque") label = core_._tkT("foul.inAttack", "En attaque — l'équipe fautive avait le ballon");
      choiceButton(h, "match-foul-context", {{"context", c}}, label, foul.context == c);
    }
    h.close("div");
  }
  // The no-victim toggle appears only for a disqualifying foul and is on while foul.noVictim is
  // set.
  if (foul.type == "disqualifiante") {
    choiceButton(h, "match-foul-novictim", Json::object(),
                 core_._tkT("lv.foulNoVictim", "Pas commise sur un joueur (insulte, banc…)"), foul.noVictim,
                 "btn btn-check");
  }
  const match::FoulQuestion question = match::foulQuestion(s);
  // kNone skips the question entirely.
  if (question.kind != match::FoulQuestion::Kind::kNone) {
    h.element("p", {{"class", "match-label"}}, core_._tkT(question.labelKey, question.label));
    h.open("div", {{"class", "match-modal-row"}});
    // With no candidates, the help text is written inside the row, which is then left without
    // buttons.
    if (question.candidates.empty()) {
      h.element("p", {{"class", "match-help"}}, core_._tkT("h.f97913d5", "Aucun adversaire sur le terrain."));
    }
    for (int id : question.candidates) {
      // Opponent candidates read "#id Adv"; ours use the player label. A button is on when its id
      // equals foul.fouledId.
      const std::string label = question.opponent ? "#" + std::to_string(id) + " " + core_._tkT("h.9a769993", "Adv")
                                                  : playerLabel(s, id);
      choiceButton(h, "match-foul-fouled", {{"id", id}}, label, foul.fouledId == id);
    }
    h.close("div");
  }
  const match::FoulPreview preview = match::foulPreview(s, live_.context());
  // The preview appears only when its text is non-empty. Its free-throw line appears only for a
  // positive count: 2 gives "→ 2 lancer(s) franc(s)".
  if (!preview.text.empty()) {
    h.open("div", {{"id", "foul-preview"}, {"class", "foul-preview"}})
        .element("p", {}, core_._tkT(preview.key, preview.text, preview.params));
    if (preview.freeThrows > 0) {
      h.element("p", {}, "→ " + std::to_string(preview.freeThrows) + " " +
                             core_._tkT("h.31c004b5", "lancer(s) franc(s)"));
    }
    h.close("div");
  }
  h.open("div", {{"class", "troka-modal-actions"}});
  choiceButton(h, "match-foul-cancel", Json::object(), core_._tkT("common.cancel", "Annuler"), false, "btn btn-ghost");
  // Confirm carries no disabled attribute, so it is always clickable whatever the draft holds.
  choiceButton(h, "match-foul-confirm", Json::object(), core_._tkT("common.confirm", "Confirmer"), false,
               "btn btn-primary");
  h.close("div");
  close(h);
}

}  // namespace troka

/*
 * Turns a record's action data into a display line through a `Translate` callback that takes a
 * key, a default text and its arguments. `label` checks the type against a fixed order of cases,
 * building foul, free-throw and assist parts from the smaller helpers and suffixing opponent
 * records with the "(adv)" text. `pbpDisplay` falls back to the record's stored text when no label
 * applies. `storedText` decodes HTML entities in stored text, and `opponentRecord` tells opponent
 * records apart by type.
 */
#include "match/pbp_labels.h"

namespace troka::match {
namespace {

std::string ftLabel(const ActionData& d, const Translate& t) {
  // A sequence with a positive total gives "LF 1/2"; a sequence with a total of 0, or no sequence,
  // gives plain "LF".
  if (d.ftSeq && d.ftSeq->total > 0) {
    return t("pbp.ftSeq", "LF {n}/{total}", {{"n", d.ftSeq->n}, {"total", d.ftSeq->total}});
  }
  return t("abbr.freeThrow", "LF", Json());
}

std::string assistText(const ActionData& d, const Translate& t) {
  // Both the assister's id and name are needed. The leading space lets callers append the result
  // directly.
  if (!d.assistId || !d.assistName) return "";
  return " " + t("pbp.assistFrom", "(Passe de #{id} {name})",
                 {{"id", *d.assistId}, {"name", *d.assistName}});
}

std::string foulTypeLabel(const std::string& type, const Translate& t) {
  if (type == "personnelle") return t("pbp.foulPersonal", "Personnelle", Json());
  if (type == "offensive") return t("pbp.foulOffensive", "Offensive", Json());
  if (type == "technique") return t("pbp.foulTechnical", "Technique", Json());
  if (type == "antisportive") return t("pbp.foulUnsportsmanlike", "Antisportive", Json());
  if (type == "disqualifiante") return t("pbp.foulDisqualifying", "Disqualifiante", Json());
  // An unknown foul type is shown as stored.
  return type;
}

std::optional<std::string> foulContextLabel(const std::string& context, const Translate& t) {
  if (context == "sur_tir_2") return t("live.onShot2", "sur tir 2pts", Json());
  if (context == "sur_tir_3") return t("live.onShot3", "sur tir 3pts", Json());
  if (context == "and_one_2") return t("lv.andOne2", "And One 2pts", Json());
  if (context == "and_one_3") return t("lv.andOne3", "And One 3pts", Json());
  if (context == "hors_tir") return t("pbp.noShot", "hors tir", Json());
  // An unknown context adds nothing to the foul label.
  return std::nullopt;
}

std::string foulLabel(const ActionData& d, const Translate& t) {
  std::string text = t("pbp.foul", "Faute", Json());
  if (d.foulType) text += " " + foulTypeLabel(*d.foulType, t);
  if (d.foulContext) {
    if (auto context = foulContextLabel(*d.foulContext, t)) text += " " + *context;
  }
  // The count is flagged only from the fifth team foul of the period: 5 gives "(5e QT!)".
  if (d.quarterFoul && *d.quarterFoul >= 5) {
    text += " " + t("pbp.quarterFoul", "({n}e QT!)", {{"n", *d.quarterFoul}});
  }
  return text;
}

// The label of a player action type ("OREB"…"TOV"), also used for the opponent's.
std::optional<std::string> playerActionLabel(std::string_view type, const Translate& t) {
  if (type == "OREB") return t("pbp.oreb", "Rebond Offensif", Json());
  if (type == "DREB") return t("live.defRebound", "Rebond Défensif", Json());
  if (type == "STL") return t("pbp.steal", "Interception", Json());
  if (type == "BLK") return t("pbp.block", "Contre", Json());
  if (type == "TOV") return t("pbp.turnover", "Balle Perdue", Json());
  return std::nullopt;
}

// Appends the translated opponent suffix after a space.
std::string opp(std::string text, const Translate& t) {
  return text + " " + t("pbp.oppSuffix", "(adv)", Json());
}

std::optional<std::string> label(const ActionData& d, const Translate& t) {
  const std::string& type = d.type;
  if (type == "2PM" || type == "3PM") {
    // 2PM and 3PM share one text, which differs only in points.
    const int n = type == "3PM" ? 3 : 2;
    const std::string made = d.andOne.value_or(false)
                                 ? t("pbp.madeAndOne", "{n} PTS Marqué (And One)", {{"n", n}})
                                 : t("pbp.made", "{n} PTS Marqué", {{"n", n}});
    return made + assistText(d, t);
  }
  if (type == "2PA" || type == "3PA") {
    return t("pbp.missed", "{n} PTS Raté", {{"n", type == "3PA" ? 3 : 2}});
  }
  if (type == "FTM") return ftLabel(d, t) + " " + t("pbp.made1", "Marqué ✓", Json()) + assistText(d, t);
  if (type == "FTA") return ftLabel(d, t) + " " + t("pbp.missed1", "Raté ✗", Json());
  // OREB, DREB, STL, BLK and TOV are checked before fouls and substitutions.
  if (auto player = playerActionLabel(type, t)) return player;
  if (type == "PF") return foulLabel(d, t);
  if (type == "OPP_FOUL") return opp(foulLabel(d, t), t);
  if (type == "SUB_OUT") return t("pbp.subOut", "Sort du terrain ↓", Json());
  if (type == "SUB_IN") return t("pbp.subIn", "Entre en jeu ↑", Json());
  if (type == "OPP_SUB_OUT") return opp(t("pbp.subOut", "Sort du terrain ↓", Json()), t);
  if (type == "OPP_SUB_IN") return opp(t("pbp.subIn", "Entre en jeu ↑", Json()), t);
  if (type == "TM_ZOLT" || type == "TM_OPP") return t("pbp.timeout", "Temps Mort", Json());
  if (type == "JUMP") return t("pbp.jumpball", "Entre-deux — ballon accordé", Json());
  if (type == "TIPOFF") return t("pbp.tipoff", "Engagement gagné", Json());
  if (type == "ARROW") return t("pbp.arrow", "Flèche corrigée", Json());
  // The side matters only for team stats and coach fouls below.
  const bool oppSide = d.side && *d.side == "opp";
  if (type == "TEAM_OREB" || type == "TEAM_DREB" || type == "TEAM_TOV") {
    std::string text;
    if (type == "TEAM_OREB") text = t("pbp.teamOreb", "Rebond offensif d'équipe", Json());
    if (type == "TEAM_DREB") text = t("pbp.teamDreb", "Rebond défensif d'équipe", Json());
    if (type == "TEAM_TOV") {
      text = t("pbp.teamTov", "Balle perdue d'équipe", Json());
      // A missing kind, or any kind other than 24s, 8s or 5s, adds no detail.
      const std::string kind = d.tovKind.value_or("");
      if (kind == "24s") text += " (" + t("pbp.tov24", "24 secondes", Json()) + ")";
      if (kind == "8s") text += " (" + t("pbp.tov8", "8 secondes", Json()) + ")";
      if (kind == "5s") text += " (" + t("pbp.tov5", "5 secondes", Json()) + ")";
    }
    return oppSide ? opp(text, t) : text;
  }
  if (type == "COACH_FOUL") {
    const std::string text = d.foulType && *d.foulType == "disqualifiante"
                                 ? t("pbp.coachDisq", "Faute disqualifiante — coach / banc", Json())
                                 : t("pbp.coachTech", "Faute technique — coach / banc", Json());
    return oppSide ? opp(text, t) : text;
  }
  if (type == "OPP_SCORE") {
    const int n = d.val.value_or(0);
    // One point counts as a free throw unless `ft` is explicitly false, in which case it shows as
    // "+1 PTS".
    if (n == 1 && d.ft.value_or(true)) {
      return opp(ftLabel(d, t) + " " + t("pbp.made1", "Marqué ✓", Json()), t);
    }
    if (d.andOne.value_or(false)) return opp(t("pbp.oppAndOne", "And One +{n}", {{"n", n}}), t);
    return opp(t("pbp.oppPts", "+{n} PTS", {{"n", n}}), t);
  }
  if (type == "OPP_MISS") {
    // Here a missing `ft` means a field shot, so 2 or 3 points comes from `is3`.
    if (d.ft.value_or(false)) return opp(ftLabel(d, t) + " " + t("pbp.missed1", "Raté ✗", Json()), t);
    return opp(t("pbp.missedShot", "{n} PTS raté", {{"n", d.is3.value_or(false) ? 3 : 2}}), t);
  }
  if (type == "OPP_FTM") return opp(ftLabel(d, t) + " " + t("pbp.made1", "Marqué ✓", Json()), t);
  // The remaining opponent types reuse the player labels without their prefix: "OPP_STL" becomes
  // "Interception (adv)". Opponent fouls, substitutions, scores and misses were matched earlier.
  if (type.rfind("OPP_", 0) == 0) {
    if (auto player = playerActionLabel(std::string_view(type).substr(4), t)) return opp(*player, t);
  }
  // An unknown type gets no label.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> pbpLabel(const ActionRecord& record, const Translate& t) {
  // Without action data there is nothing to label.
  if (!record.actionData) return std::nullopt;
  return label(*record.actionData, t);
}

std::string pbpDisplay(const ActionRecord& record, const Translate& t) {
  if (auto text = pbpLabel(record, t)) return *text;
  // Falls back to the text stored with the record.
  return record.action;
}

// Decodes only the listed entities, in a single pass: "a &amp;lt; b" becomes "a &lt; b", and an
// unknown entity is copied character by character.
std::string storedText(std::string_view escaped) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&#x27;", '\''}};
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size();) {
    bool decoded = false;
    if (escaped[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        // `substr` stops at the end, so a trailing partial entity such as "&am" does not match.
        if (escaped.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) out += escaped[i++];
  }
  return out;
}

bool opponentRecord(const ActionRecord& record) {
  if (!record.actionData) return false;
  const std::string& type = record.actionData->type;
  // `rfind` from position 0 tests for the "OPP_" prefix. Opponent timeouts use "TM_OPP" and are
  // added by name.
  return type.rfind("OPP_", 0) == 0 || type == "TM_OPP";
}

}  // namespace troka::match

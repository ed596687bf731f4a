/*
 * Pure rules for the match console tour: the storage keys, when to offer the tour, the fixed list
 * of fifteen steps, and how a page action maps to a console operation. tutorialOperation turns
 * what the console did into an operation name. stepAwaits checks that name against the current
 * step's waitsFor. stepButton uses consoleOffers to decide whether a step can wait on an operation
 * at all. Step indexes are positions in the static list returned by tutorialSteps.
 */
#include "match/tutorial.h"

#include <algorithm>

namespace troka::match {

// An empty club id falls back to the prefix "app": "c1" gives "c1_tutorial_match_done", and ""
// gives "app_tutorial_match_done".
std::string tutorialDoneKey(std::string_view clubId) {
  return std::string(clubId.empty() ? "app" : clubId) + "_tutorial_match_done";
}

std::string tutorialSnapshotKey(std::string_view clubId) {
  return std::string(clubId.empty() ? "app" : clubId) + "_tutorial_match_snapshot";
}

bool shouldOfferTutorial(std::string_view role, const std::optional<std::string>& doneFlag,
                         const MatchState* match) {
  // Only the exact roles "coach" and "admin" pass; any other string, including the empty one,
  // refuses the offer.
  if (role != "coach" && role != "admin") return false;
  // Only the stored value "1" counts as done; no value, or any other value such as "0", still lets
  // the tour be offered.
  if (doneFlag && *doneFlag == "1") return false;
  // The tour records real actions on the running match and takes them back at the end; on a match
  // already under way that would mix the tour into the real sheet.
  return match && match->currentMatchPbP.empty() && match->scoreUs == 0 && match->scoreOpp == 0;
}

const std::vector<TutorialStep>& tutorialSteps() {
  // Built once on first call and returned by reference afterwards. Each entry holds a translation
  // key with its French fallback for title and body, the console element to point at, the
  // operations that move it on, and whether its button may skip.
  static const std::vector<TutorialStep> kSteps = {
      {"tuto.match.s1.title",
       "Bienvenue dans le tutoriel",
       "tuto.match.s1.body",
       "On va faire le tour de la console ensemble, sur ton vrai match. Tout ce que tu saisis "
       "pendant le tutoriel sera effacé à la fin : ton effectif et ton 5 de départ restent.",
       "",
       {},
       false},
      {"tuto.match.s2.title",
       "Démarrer le chrono",
       "tuto.match.s2.body",
       "Le chrono est en haut, au centre du tableau de marque. En match, tu le lances à "
       "l'entre-deux et tu l'arrêtes à chaque coup de sifflet.",
       "match-score",
       {"toggleTimer"},
       false},
      {"tuto.match.s3.title",
       "Saisir un tir : choisir le joueur",
       "tuto.match.s3.body",
       "Chaque carte en bas, c'est un de tes joueurs sur le terrain. Touche son numéro pour le "
       "sélectionner, ou un de ses petits boutons (RO, RD, INT…) pour lui donner l'action "
       "directement.",
       "court-cards",
       {"quickStat"},
       true},
      {"tuto.match.s4.title",
       "Placer un tir sur le shot chart",
       "tuto.match.s4.body",
       "Ton joueur est sélectionné ? Touche le terrain là où il a tiré. La console sait toute "
       "seule si c'est à 2 ou à 3 points.",
       "court-svg",
       {"handleCourtClick"},
       true},
      {"tuto.match.s5.title",
       "Valider 2/3 points + passeur",
       "tuto.match.s5.body",
       "Dis si le tir est rentré ou raté. S'il est rentré, choisis le passeur, ou « sans passe » "
       "s'il a fait ça tout seul.",
       "match-dialog",
       {"confirmShotChoice", "confirmScoreWithAssist"},
       true},
      {"tuto.match.s6.title",
       "Adversaire qui marque",
       "tuto.match.s6.body",
       "Quand l'adversaire marque, touche +1, +2 ou +3 dans sa grille. Les ratés, rebonds et "
       "balles perdues adverses sont juste à côté.",
       "opp-grid",
       {},
       false},
      {"tuto.match.s7.title",
       "Faute commise par nous",
       "tuto.match.s7.body",
       "Un de tes joueurs siffle ? Touche le F de sa carte : choisis le type de faute et la "
       "situation, puis valide.",
       "court-cards",
       {"openFoulModal", "confirmFoul"},
       true},
      {"tuto.match.s8.title",
       "Faute commise par l'adversaire",
       "tuto.match.s8.body",
       "Pour une faute adverse, touche le F de sa grille. Au clavier, la touche F ouvre le "
       "détail : type de faute, joueur fauté, puis valide.",
       "opp-grid",
       // The opponent's grid records a foul in one tap, without the foul view.
       {"confirmFoul", "addOppFoul"},
       true},
      {"tuto.match.s9.title",
       "Lancers francs",
       "tuto.match.s9.body",
       "Après une faute sur tir, la console enchaîne les lancers francs : un bouton pour réussi, "
       "un pour raté, lancer par lancer.",
       "match-dialog",
       {"recordFT"},
       true},
      {"tuto.match.s10.title",
       "Temps mort",
       "tuto.match.s10.body",
       "Les temps morts se prennent depuis le tableau de marque, pour toi comme pour "
       "l'adversaire. Le chrono s'arrête tout seul.",
       "match-score",
       {"takeTimeout"},
       false},
      {"tuto.match.s11.title",
       "Changer de quart-temps",
       "tuto.match.s11.body",
       "À la fin d'une période, passe à la suivante depuis le tableau de marque : le chrono "
       "repart à la durée prévue et les fautes d'équipe suivent la règle choisie.",
       "match-score",
       {"changeQuarter"},
       false},
      {"tuto.match.s12.title",
       "Substitutions",
       "tuto.match.s12.body",
       "Pour faire tourner, choisis qui sort et qui entre, puis valide : le temps de jeu et le "
       "+/- de chacun suivent.",
       "court-cards",
       {"confirmSubs"},
       true},
      {"tuto.match.s13.title",
       "Annuler une action",
       "tuto.match.s13.body",
       "Une erreur de saisie, ça arrive. Le bouton Annuler reprend la dernière action, score et "
       "stats compris.",
       "match-score",
       {"undoAction"},
       true},
      {"tuto.match.s14.title",
       "Bascule vers le Tableau",
       "tuto.match.s14.body",
       "L'onglet Tableau te donne la feuille de stats de tout le monde en direct. Touche-le pour "
       "voir.",
       "match-tabs",
       {"switchLiveMatchTab"},
       true},
      {"tuto.match.s15.title",
       "🎉 Tu maîtrises !",
       "tuto.match.s15.body",
       "C'est tout bon. Termine le tutoriel : ton match repart à zéro, avec ton effectif et ton "
       "5 de départ.",
       "",
       {},
       false},
  };
  return kSteps;
}

// A missing, non-object or non-string "type" reads as "", so only a stat whose type is exactly
// "PF" is sent to the foul view.
std::string tutorialOperation(std::string_view action, const Json& args) {
  const std::string type = args.is_object() && args.contains("type") && args["type"].is_string()
                               ? args["type"].get<std::string>()
                               : "";
  // Actions not listed here give "", which stepAwaits never accepts. No action maps to the clock,
  // timeout, period, substitution or undo operations, the same ones consoleOffers leaves out.
  if (action == "match-court-tap") return "handleCourtClick";
  if (action == "match-shot-result") return "confirmShotChoice";
  if (action == "match-assist") return "confirmScoreWithAssist";
  // {"type":"DREB"} gives "quickStat", while {"type":"PF"} gives "openFoulModal".
  if (action == "match-quick") return type == "PF" ? "openFoulModal" : "quickStat";
  if (action == "match-stat") return type == "PF" ? "openFoulModal" : "addStat";
  if (action == "match-foul-open") return "openFoulModal";
  if (action == "match-foul-confirm") return "confirmFoul";
  if (action == "match-opp-foul") return "addOppFoul";
  if (action == "match-ft") return "recordFT";
  if (action == "match-tab") return "switchLiveMatchTab";
  return "";
}

bool consoleOffers(std::string_view operation) {
  // These ten names cover every operation tutorialOperation can return, and the comparison is
  // exact and case-sensitive.
  static const char* const kOffered[] = {"addStat",
                                         "quickStat",
                                         "handleCourtClick",
                                         "confirmShotChoice",
                                         "confirmScoreWithAssist",
                                         "openFoulModal",
                                         "confirmFoul",
                                         "addOppFoul",
                                         "switchLiveMatchTab",
                                         "recordFT"};
  return std::any_of(std::begin(kOffered), std::end(kOffered),
                     [&](const char* op) { return operation == op; });
}

namespace {

// True when at least one awaited operation is offered; a step with an empty waitsFor never waits.
bool waitsOnConsole(const TutorialStep& step) {
  return std::any_of(step.waitsFor.begin(), step.waitsFor.end(),
                     [](const std::string& op) { return consoleOffers(op); });
}

}  // namespace

StepButton stepButton(size_t index) {
  const auto& steps = tutorialSteps();
  // Checked first, so the last step always finishes whatever it waits for, and so does any index
  // past the end: with fifteen steps, index 14 and beyond give kFinish.
  if (index + 1 >= steps.size()) return StepButton::kFinish;
  const TutorialStep& step = steps[index];
  // A step whose operations are all absent from the console cannot be passed by a tap, so it shows
  // a plain next button: index 1 waits only for "toggleTimer" and gives kNext.
  if (!waitsOnConsole(step)) return StepButton::kNext;
  // Index 2 waits for "quickStat" and is skippable, so it gives kSkip.
  return step.skippable ? StepButton::kSkip : StepButton::kWaiting;
}

bool stepAwaits(size_t index, std::string_view operation) {
  const auto& steps = tutorialSteps();
  // An out-of-range index, or the "" returned for an unfollowed action, never advances a step.
  if (index >= steps.size() || operation.empty()) return false;
  const auto& waits = steps[index].waitsFor;
  // Any one listed operation is enough: index 4 accepts both "confirmShotChoice" and
  // "confirmScoreWithAssist".
  return std::find(waits.begin(), waits.end(), operation) != waits.end();
}

}  // namespace troka::match

/*
 * Holds the glossary shown with the box score: each abbreviation with its translation key and
 * French meaning, in display order.
 */
#include "stats/glossary.h"

namespace troka::stats {

const std::vector<GlossaryEntry>& boxScoreGlossary() {
  // Built on the first call and then shared by reference. The Éval text repeats kEvalTooltip's
  // formula under another key, so a change to the wording needs both.
  static const std::vector<GlossaryEntry> kEntries = {
      {"PTS", {"lx.pts", "Points marqués."}},
      {"MIN", {"lx.min", "Temps de jeu, en minutes et secondes."}},
      {"FG%", {"lx.fgPct", "Réussite aux tirs du terrain : tirs à 2 et 3 points réussis / tentés."}},
      {"2PTS / 3PTS / LF", {"lx.shots", "Tirs à 2 points, à 3 points et lancers francs : réussis / tentés."}},
      {"RT / RO / RD", {"lx.reb", "Rebonds totaux, offensifs et défensifs."}},
      {"PD / INT / CT / BP", {"lx.plays", "Passes décisives, interceptions, contres et balles perdues."}},
      {"FP / FPP", {"lx.fouls", "Fautes personnelles commises et fautes provoquées."}},
      {"Éval", {"lx.eval", "Évaluation classique : PTS + REB + AST + STL + BLK − TirsR − LFR − TOV."}},
      {"TS%", {"lx.ts", "True Shooting % = PTS / (2 × (FGA + 0,44 × FTA))."}},
      {"AST/TO", {"lx.astTo", "Passes décisives / balles perdues."}},
      {"+/-", {"lx.pm", "Écart de points de l'équipe pendant que le joueur est sur le terrain."}},
      {"MVP", {"lx.mvp", "Le joueur à la meilleure évaluation du match, si elle est positive."}},
  };
  return kEntries;
}

}  // namespace troka::stats

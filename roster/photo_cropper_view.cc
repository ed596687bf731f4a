/*
 * Draws the cropper dialog while it is open. It holds a stage sized to the current frame,
 * containing the page-owned picture holder and the guide overlay, then the hint line, the zoom
 * slider and the cancel and validate buttons. Everything shown comes from PhotoCropper's fields.
 * The picture inside the holder is placed by the page hooks, not by this markup.
 */
#include <cstdio>

#include "base/html.h"
#include "core/core.h"
#include "roster/photo_cropper.h"

namespace troka {
namespace {

// Whole pixels for CSS: 380.4 becomes "380px".
std::string px(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0fpx", value);
  return buffer;
}

// Two decimals, which matches the slider's 0.01 step.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// The guides, drawn on the 300 × 400 reference frame and stretched to the stage: the thirds, the
// oval the face goes in and the line of the shoulders under it.
void guides(Html& h) {
  // preserveAspectRatio none lets the 300 × 400 drawing fill whatever box the stage has.
  h.open("svg", {{"class", "cropper-guides"},
                 {"viewBox", "0 0 300 400"},
                 {"preserveAspectRatio", "none"},
                 {"aria-hidden", "true"}});
  // The thirds of 300 and 400: x at 100 and 200, y at 133.33 and 266.67.
  for (const char* line : {"M100 0V400", "M200 0V400", "M0 133.33H300", "M0 266.67H300"})
    h.element("path", {{"class", "cropper-third"}, {"d", line}}, "");
  h.element("ellipse",
            {{"class", "cropper-oval"}, {"cx", "150"}, {"cy", "150"}, {"rx", "78"}, {"ry", "98"}},
            "");
  h.element(
      "path",
      {{"class", "cropper-shoulders"}, {"d", "M28 400C38 318 92 282 150 282S262 318 272 400"}}, "");
  h.close("svg");
}

}  // namespace

void PhotoCropper::render(Html& h) const {
  if (!open_) return;
  // The outside action is the same cancel action as the Annuler button, so it ends the session
  // with nothing.
  h.open("div", {{"id", "photo-cropper"},
                 {"class", "troka-modal open cropper-modal"},
                 {"role", "dialog"},
                 {"aria-modal", "true"},
                 {"data-outside-action", "roster-cropper-cancel"}});
  h.open("div", {{"class", "troka-modal-card cropper-card"}});
  const std::string stageStyle = "width:" + px(frame_.width) + ";height:" + px(frame_.height);
  // The page client owns the picture's holder (it puts the picture in and moves it).
  h.open("div", {{"id", "cropper-stage"}, {"class", "cropper-stage"}, {"style", stageStyle}})
      .element("div", {{"class", "cropper-picture"}, {"data-hook-owned", "1"}}, "");
  guides(h);
  h.close("div");
  h.element("p", {{"id", "cropper-hint"}, {"class", "cropper-hint"}}, fetching_ ? "…" : hintText());
  // Without a picture, as while fetching, the slider shows its minimum, 1.
  const double zoom = picture_ ? cropper::sliderValue(placement_, picture_->size(), frame_) : 1;
  h.empty("input", {{"id", "cropper-zoom"},
                    {"class", "cropper-zoom"},
                    {"type", "range"},
                    {"min", "1"},
                    {"max", "4"},
                    {"step", "0.01"},
                    {"value", number(zoom)},
                    {"data-action", "roster-cropper-zoom"},
                    Attr::when("data-live", true),
                    {"aria-label", core_._tkT("x.9b3cbed5", "Zoom")}});
  // Valider is disabled until the page reports ready, matching the shown_ guard of the OK action.
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button",
               {{"id", "cropper-cancel"},
                {"type", "button"},
                {"class", "btn btn-ghost"},
                {"data-action", "roster-cropper-cancel"}},
               core_._tkT("common.cancel", "Annuler"))
      .element("button",
               {{"id", "cropper-ok"},
                {"type", "button"},
                {"class", "btn btn-primary"},
                {"data-action", "roster-cropper-ok"},
                Attr::when("disabled", !shown_)},
               core_._tkT("x.be4220f7", "Valider"))
      .close("div");
  h.close("div").close("div");
}

}  // namespace troka

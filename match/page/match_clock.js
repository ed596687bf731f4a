// The game clock counts down on the page between the core's answers. The core draws the clock
// (#match-clock) with its seconds left, whether it runs and how far it is into the current second;
// from the moment that drawing lands, the page takes a second off every second (never below 0)
// until the core draws the clock again, which sets the count back to the core's, or draws it
// stopped. No message crosses the wire for the seconds in between.
(function () {
  'use strict';

  const format = (s) => Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');

  let drawn = null;  // the core's last drawing: { el, key, seconds, running, origin }
  let timer = null;

  // The seconds to show now, counted from the core's drawing.
  function secondsNow() {
    if (!drawn.running) return drawn.seconds;
    return Math.max(0, drawn.seconds - Math.floor((performance.now() - drawn.origin) / 1000));
  }

  function show() {
    clearTimeout(timer);
    timer = null;
    if (!drawn || !drawn.el.isConnected) return;
    const seconds = secondsNow();
    const text = format(seconds);
    const el = drawn.el;
    if (el.textContent !== text) el.textContent = text;
    const label = el.getAttribute('aria-label');
    if (label && /\d+:\d\d$/.test(label)) {
      const next = label.replace(/\d+:\d\d$/, text);
      if (next !== label) el.setAttribute('aria-label', next);
    }
    if (drawn.running && seconds > 0) {
      const elapsed = performance.now() - drawn.origin;
      timer = setTimeout(show, 1000 - (elapsed % 1000) + 5);
    }
  }

  // Takes the core's drawing when it is a new one, then shows the count. The same figures drawn
  // again (the scoreboard sent for another change) stand for the same moment: the count goes on;
  // the page's own writes leave the drawing as it was.
  function sync() {
    const el = document.getElementById('match-clock');
    if (!el || el.dataset.clockSeconds === undefined) {
      drawn = null;
      clearTimeout(timer);
      return;
    }
    const key = [el.dataset.clockSeconds, el.dataset.clockRunning, el.dataset.clockMs].join('|');
    if (drawn && drawn.key === key) {
      drawn.el = el;
    } else {
      const ms = Math.min(999, Math.max(0, Number(el.dataset.clockMs) || 0));
      drawn = {
        el,
        key,
        seconds: Math.max(0, Math.floor(Number(el.dataset.clockSeconds) || 0)),
        running: el.dataset.clockRunning === 'true',
        origin: performance.now() - ms,
      };
    }
    show();
  }

  new MutationObserver(sync).observe(document.documentElement, {
    childList: true, subtree: true, characterData: true,
    attributes: true, attributeFilter: ['data-clock-seconds', 'data-clock-running', 'data-clock-ms'],
  });
  // A page hidden for a while gets its timers slowed down: catch up when it shows again.
  document.addEventListener('visibilitychange', () => { if (!document.hidden) show(); });
  sync();
})();

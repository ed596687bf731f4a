// The match console's page hooks: a tap on the court drawing is sent as percentages of the
// drawing (the core decides 2 or 3 points), and the page's width is reported so the core can
// choose the console's layout. Loaded after the page client (assets/client/troka.js).
(function () {
  'use strict';

  const troka = window.troka;

  document.addEventListener('click', (e) => {
    const court = e.target.closest && e.target.closest('svg[data-court]');
    if (!court) return;
    const box = court.getBoundingClientRect();
    if (!box.width || !box.height) return;
    const x = Math.min(100, Math.max(0, (100 * (e.clientX - box.left)) / box.width));
    const y = Math.min(100, Math.max(0, (100 * (e.clientY - box.top)) / box.height));
    court.classList.add('is-tapped');
    setTimeout(() => court.classList.remove('is-tapped'), 150);
    troka.event('click', 'match-court-tap', { x, y });
  });

  let lastWidth = 0;
  function reportWidth() {
    const width = window.innerWidth;
    if (width === lastWidth) return;
    lastWidth = width;
    troka.event('hook', 'match-viewport', { width });
  }
  let pending = null;
  window.addEventListener('resize', () => {
    clearTimeout(pending);
    pending = setTimeout(reportWidth, 150);
  });
  // The console appearing (a morph) is the time to tell its width.
  new MutationObserver(() => {
    if (document.querySelector('[data-match-console]')) reportWidth();
    else lastWidth = 0;
  }).observe(document.documentElement, { childList: true, subtree: true });
})();

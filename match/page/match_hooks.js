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

  // A bench player dropped on a court card replaces him: a mouse drag, or on a touch screen a
  // press held 420 ms without moving, which lifts a copy of the chip to carry.
  function dropOn(x, y, benchId) {
    const target = document.elementFromPoint(x, y);
    const card = target && target.closest('.court-card[data-player]');
    if (card) troka.event('click', 'match-sub-drag', { in: benchId, out: card.dataset.player });
  }
  document.addEventListener('dragstart', (e) => {
    const chip = e.target.closest && e.target.closest('[data-drag-bench]');
    if (chip) e.dataTransfer.setData('text/plain', chip.dataset.dragBench);
  });
  document.addEventListener('dragover', (e) => {
    if (e.target.closest && e.target.closest('.court-card[data-player]')) e.preventDefault();
  });
  document.addEventListener('drop', (e) => {
    const benchId = e.dataTransfer && e.dataTransfer.getData('text/plain');
    if (!benchId || !/^[0-9]{1,3}$/.test(benchId)) return;
    e.preventDefault();
    dropOn(e.clientX, e.clientY, benchId);
  });

  let lift = null;
  function endLift() {
    if (!lift) return;
    clearTimeout(lift.timer);
    if (lift.ghost) lift.ghost.remove();
    lift = null;
  }
  document.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    const chip = e.target.closest && e.target.closest('[data-drag-bench]');
    if (!chip) return;
    endLift();
    lift = { chip, x: e.clientX, y: e.clientY, ghost: null };
    lift.timer = setTimeout(() => {
      const ghost = chip.cloneNode(true);
      ghost.classList.add('bench-ghost');
      ghost.style.left = lift.x + 'px';
      ghost.style.top = lift.y + 'px';
      document.body.appendChild(ghost);
      lift.ghost = ghost;
      if (navigator.vibrate) navigator.vibrate(30);
    }, 420);
  });
  document.addEventListener('pointermove', (e) => {
    if (!lift) return;
    if (!lift.ghost) {
      if (Math.hypot(e.clientX - lift.x, e.clientY - lift.y) > 10) endLift();
      return;
    }
    e.preventDefault();
    lift.ghost.style.left = e.clientX + 'px';
    lift.ghost.style.top = e.clientY + 'px';
  }, { passive: false });
  document.addEventListener('pointerup', (e) => {
    if (lift && lift.ghost) {
      lift.ghost.remove();
      lift.ghost = null;
      dropOn(e.clientX, e.clientY, lift.chip.dataset.dragBench);
    }
    endLift();
  });
  document.addEventListener('pointercancel', endLift);
})();

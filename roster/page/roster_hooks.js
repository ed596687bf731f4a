// The roster's page hooks: the photo cropper and the print of the trombinoscope's sheet. Loaded
// after the page client (assets/client/troka.js), whose troka.hook() and troka.event() they use.
(function () {
  'use strict';

  const troka = window.troka;

  // The core decides every placement (cropperPlace); this only shows the picture and reports the
  // gestures, merged to one report per display frame: drag {dx, dy}, wheel {delta, x, y},
  // pinch {ratio, x, y, dx, dy} (points in frame pixels), and ready {window} once loaded.
  troka.hook('cropperOpen', (args) => {
    const stage = document.querySelector(args.selector);
    const holder = stage && stage.querySelector('[data-hook-owned]');
    if (!holder || !/^data:image\/(jpeg|png|webp);base64,/.test(args.src || '')) return;
    const report = (data) => troka.event('hook', args.report, data);
    const img = new Image();
    img.className = 'cropper-img';
    img.draggable = false;
    img.alt = '';
    img.style.visibility = 'hidden';
    img.onload = () => report({ op: 'ready', window: window.innerWidth });
    img.onerror = () => report({ op: 'error' });
    holder.replaceChildren(img);
    img.src = args.src;
    watchCropperGestures(stage, report);
  });

  troka.hook('cropperPlace', (args) => {
    const stage = document.querySelector(args.selector);
    const img = stage && stage.querySelector('.cropper-img');
    if (!img) return;
    img.style.transform = `translate(${Number(args.x)}px, ${Number(args.y)}px) scale(${Number(args.scale)})`;
    img.style.visibility = 'visible';
    const zoom = document.getElementById('cropper-zoom');
    if (zoom && document.activeElement !== zoom) zoom.value = String(args.zoom);
  });

  // The stored photo, fetched afresh (the address carries its cache breaker), is handed to the
  // core like a picked file; a failure is reported without one.
  troka.hook('cropperFetch', (args) => {
    if (!/^https?:/i.test(args.url || '')) { troka.event('change', args.report, { failed: true }); return; }
    fetch(args.url, { cache: 'no-store' })
      .then((r) => { if (!r.ok) throw new Error(String(r.status)); return r.blob(); })
      .then((blob) => new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve({ blob, url: String(reader.result || '') });
        reader.onerror = reject;
        reader.readAsDataURL(blob);
      }))
      .then(({ blob, url }) => troka.event('change', args.report, {
        file: { name: 'photo', type: blob.type || '', size: blob.size, data: url.slice(url.indexOf(',') + 1) },
      }))
      .catch(() => troka.event('change', args.report, { failed: true }));
  });

  function watchCropperGestures(stage, report) {
    if (stage._cropperWatched) { stage._cropperReport = report; return; }
    stage._cropperWatched = true;
    stage._cropperReport = report;
    stage.style.touchAction = 'none';
    const pointers = new Map();
    let pending = null;
    const local = (e) => { const r = stage.getBoundingClientRect(); return { x: e.clientX - r.left, y: e.clientY - r.top }; };
    const queue = (g) => {
      if (pending && pending.op === g.op && g.op === 'drag') { pending.dx += g.dx; pending.dy += g.dy; }
      else if (pending && pending.op === g.op && g.op === 'wheel' && pending.x === g.x && pending.y === g.y) { pending.delta += g.delta; }
      else if (pending && pending.op === g.op && g.op === 'pinch') { pending.ratio *= g.ratio; pending.dx += g.dx; pending.dy += g.dy; }
      else {
        if (pending) stage._cropperReport(pending);
        pending = Object.assign({}, g);
        requestAnimationFrame(() => { if (pending) { stage._cropperReport(pending); pending = null; } });
      }
    };
    const pair = () => {
      const [a, b] = Array.from(pointers.values());
      return { d: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    };
    stage.addEventListener('pointerdown', (e) => {
      stage.setPointerCapture(e.pointerId);
      pointers.set(e.pointerId, local(e));
    });
    stage.addEventListener('pointermove', (e) => {
      const before = pointers.get(e.pointerId);
      if (!before) return;
      if (pointers.size === 1) {
        const now = local(e);
        pointers.set(e.pointerId, now);
        queue({ op: 'drag', dx: now.x - before.x, dy: now.y - before.y });
      } else if (pointers.size === 2) {
        const was = pair();
        pointers.set(e.pointerId, local(e));
        const is = pair();
        if (was.d > 0) queue({ op: 'pinch', ratio: is.d / was.d, x: was.x, y: was.y, dx: is.x - was.x, dy: is.y - was.y });
      }
    });
    const release = (e) => { pointers.delete(e.pointerId); };
    stage.addEventListener('pointerup', release);
    stage.addEventListener('pointercancel', release);
    stage.addEventListener('wheel', (e) => {
      e.preventDefault();
      const at = local(e);
      const delta = e.deltaMode === 1 ? e.deltaY * 16 : e.deltaY;
      queue({ op: 'wheel', delta, x: at.x, y: at.y });
    }, { passive: false });
  }

  // Prints one element of the page alone (a printable sheet), with the print rules of trombino.css.
  troka.hook('printSheet', (args) => {
    const el = document.querySelector(args.selector);
    if (!el) return;
    const root = document.documentElement;
    const done = () => {
      el.classList.remove('troka-print-target');
      root.classList.remove('troka-printing');
      window.removeEventListener('afterprint', done);
    };
    el.classList.add('troka-print-target');
    root.classList.add('troka-printing');
    window.addEventListener('afterprint', done);
    window.print();
  });
})();

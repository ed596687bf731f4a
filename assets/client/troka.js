// TROKA page client. The application lives in the core; this script only
//  1. sends the user's events to the core (elements carry data-action, data-args),
//  2. morphs the page into the HTML the core sends back (morphdom),
//  3. runs the few named hooks only a browser can do (carousel scrolling, video streams, focus…),
//  4. shows toasts and obeys the core's commands.
// It never evaluates code sent by the core. Protocol: see core/page_protocol.h.
// A subsystem's own hooks live in its page scripts, loaded after this one; they add themselves with
// troka.hook(name, fn) and report with troka.event(kind, action, args).
(function () {
  'use strict';

  const PROTOCOL_VERSION = 1;
  const pageId = makeId();
  let transport = null;
  let lastSeq = 0;
  let waitingFull = false;
  let nextEventId = 1;
  let backoff = 250;
  let holdUntil = 0;  // tests: no reconnection before this time
  const sentElements = new Map(); // event id → element, for lock/unlock
  const hooks = {};

  function makeId() {
    const bytes = new Uint8Array(12);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function hello() {
    const query = {};
    new URLSearchParams(location.search).forEach((v, k) => { query[k] = v; });
    return {
      t: 'hello', v: PROTOCOL_VERSION, page: pageId, lastSeq,
      href: location.href, protocol: location.protocol, hostname: location.hostname, port: location.port,
      path: location.pathname, query,
      languages: Array.from(navigator.languages || [navigator.language || 'fr']),
      desktop: !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.troka),
      native: false,
    };
  }

  // --- transports: the desktop shell's script messages, else a WebSocket with back-off ---
  function connect() {
    const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.troka;
    if (bridge) {
      transport = { send: (m) => bridge.postMessage(JSON.stringify(m)), open: true };
      window.trokaReceive = (text) => receive(text);
      transport.send(hello());
      flushOutbox();
      return;
    }
    const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
    transport = { send: (m) => { if (ws.readyState === 1) ws.send(JSON.stringify(m)); }, open: false, close: () => ws.close() };
    ws.onopen = () => {
      transport.open = true;
      backoff = 250;
      document.documentElement.classList.remove('troka-offline');
      transport.send(hello());
      flushOutbox();
      showOutbox();
    };
    ws.onmessage = (e) => receive(e.data);
    ws.onclose = () => {
      transport.open = false;
      document.documentElement.classList.add('troka-offline');
      showOutbox();
      setTimeout(connect, holdUntil > Date.now() ? holdUntil - Date.now() : backoff);
      backoff = Math.min(backoff * 2, 5000);
    };
  }

  function send(message) {
    if (transport) transport.send(message);
  }

  // Every event waits in the outbox, in order, until the core answers it: a tap made while the
  // connection is down goes when it returns (the core applies an id it has seen once only), and
  // the tab's storage keeps the outbox through a reload, whose page sends it on behalf of the
  // load that made it.
  const OUTBOX_KEY = 'troka_outbox';
  const OUTBOX_MAX = 1000;
  let outbox = [];
  function saveOutbox() {
    try { sessionStorage.setItem(OUTBOX_KEY, JSON.stringify(outbox)); } catch (e) { /* kept in memory */ }
    showOutbox();
  }
  function loadOutbox() {
    let kept = [];
    try { kept = JSON.parse(sessionStorage.getItem(OUTBOX_KEY) || '[]'); } catch (e) { kept = []; }
    if (!Array.isArray(kept)) kept = [];
    for (const e of kept.slice(-OUTBOX_MAX)) {
      if (!e || typeof e.action !== 'string') continue;
      const origin = e.origin || { page: e.page, id: e.id };
      outbox.push({ t: 'ev', id: nextEventId++, page: pageId, kind: e.kind, action: e.action, args: e.args || {}, origin });
    }
    saveOutbox();
  }
  function showOutbox() {
    const waiting = outbox.length > 0 && !(transport && transport.open);
    if (!document.body) return;
    let badge = document.getElementById('troka-outbox');
    if (!waiting) {
      if (badge) badge.remove();
      return;
    }
    if (!badge) {
      badge = document.createElement('div');
      badge.id = 'troka-outbox';
      badge.className = 'troka-outbox';
      badge.setAttribute('role', 'status');
      document.body.appendChild(badge);
    }
    const root = document.getElementById('troka-root');
    const template = (root && root.dataset.outboxText) || '{n} action(s) en attente d\'envoi';
    badge.textContent = template.replace('{n}', String(outbox.length));
  }
  function flushOutbox() {
    for (const e of outbox) {
      const m = { t: 'ev', id: e.id, kind: e.kind, action: e.action, args: e.args };
      if (e.origin) m.origin = e.origin;
      send(m);
    }
  }

  function sendEvent(kind, action, args, element) {
    const id = nextEventId++;
    if (element) sentElements.set(id, element);
    if (sentElements.size > 200) sentElements.delete(sentElements.keys().next().value);
    const event = { t: 'ev', id, page: pageId, kind, action, args: args || {} };
    // A paint report only means something to the connection that asked for it.
    if (kind !== 'painted') {
      outbox.push(event);
      if (outbox.length > OUTBOX_MAX) outbox.shift();
      saveOutbox();
    }
    send({ t: 'ev', id, kind, action, args: event.args });
    return id;
  }

  // --- messages from the core ---
  function receive(text) {
    let m;
    try { m = JSON.parse(text); } catch (e) { return; }
    if (m.t === 'morph' && m.full) waitingFull = false;
    if (typeof m.seq === 'number') {
      if (m.seq !== lastSeq + 1 && !(m.t === 'morph' && m.full) && !waitingFull) {
        // A gap: something was lost; ask for everything again and ignore the rest until then.
        waitingFull = true;
        send({ t: 'resync' });
      }
      lastSeq = m.seq;
    }
    if (waitingFull) return;
    try {
      if (m.t === 'morph') morph(m);
      else if (m.t === 'toast') toast(m.text, m.kind, m.ms);
      else if (m.t === 'cmd') runCommand(m.name, m.args || {});
      else if (m.t === 'ack') {
        sentElements.delete(m.id);
        const before = outbox.length;
        outbox = outbox.filter((e) => e.id !== m.id);
        if (outbox.length !== before) saveOutbox();
      }
    } catch (e) {
      console.error('[client]', e);
    }
  }

  function morph(m) {
    const target = document.querySelector(m.target);
    if (!target) {
      // A region this page does not hold: its markup went astray, so ask for everything again.
      if (!m.inner && !waitingFull) { waitingFull = true; send({ t: 'resync' }); }
      return;
    }
    let strayStub = false;
    const options = {
      childrenOnly: !!m.inner,
      // A stub stands for a region the page already shows; one that lands as a new element means
      // the page lacks that region.
      onNodeAdded(node) {
        if (node.nodeType === 1 && node.hasAttribute('data-stub')) strayStub = true;
        return node;
      },
      onBeforeElUpdated(fromEl, toEl) {
        // A region's stub: the page keeps the region it shows; the core sends it on its own.
        if (toEl.hasAttribute && toEl.hasAttribute('data-stub')) return false;
        // A hook fills this element itself (a picture being cropped): the core leaves it alone.
        if (fromEl.hasAttribute && fromEl.hasAttribute('data-hook-owned')) return false;
        if (fromEl.dataset && fromEl.dataset.locked) {
          toEl.setAttribute('disabled', '');
          toEl.setAttribute('data-locked', '1');
          toEl.classList.add('is-locked');
        }
        const tag = fromEl.tagName;
        if (fromEl === document.activeElement && (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') &&
            fromEl.getAttribute('data-key') === toEl.getAttribute('data-key')) {
          toEl.value = fromEl.value; // keep what the user is typing
        }
        return !fromEl.isEqualNode(toEl);
      },
    };
    if (m.target === '#troka-root' && !performance.getEntriesByName('troka:first-render').length) {
      requestAnimationFrame(() => performance.mark('troka:first-render'));
    }
    if (m.inner) {
      const wrap = target.cloneNode(false);
      wrap.innerHTML = m.html;
      window.morphdom(target, wrap, options);
    } else {
      window.morphdom(target, m.html, options);
    }
    if (strayStub && !waitingFull) {
      waitingFull = true;
      send({ t: 'resync' });
    }
  }

  const SAFE_URL = /^(https?:|\/|\.\/|[^:]*$)/i;

  function runCommand(name, args) {
    switch (name) {
      case 'reload': location.reload(); break;
      case 'lang': if (/^[a-z]{2}$/.test(args.code || '')) document.documentElement.lang = args.code; break;
      case 'title': document.title = String(args.text || 'TROKA'); break;
      case 'theme': applyTheme(args); break;
      case 'navigate':
        if (!SAFE_URL.test(args.url || '')) return;
        if (args.newTab) window.open(args.url, '_blank', 'noopener');
        else if (args.replace) location.replace(args.url);
        else location.assign(args.url);
        break;
      case 'replaceUrl': if (SAFE_URL.test(args.url || '')) history.replaceState(null, '', args.url); break;
      case 'focus':
        setTimeout(() => {
          const el = document.querySelector(args.selector);
          if (el) { el.focus(); if (el.select) el.select(); }
        }, args.delay || 0);
        break;
      case 'lock': case 'unlock': {
        const el = sentElements.get(args.event);
        if (!el) return;
        const on = name === 'lock';
        el.disabled = on;
        el.classList.toggle('is-locked', on);
        if (on) el.dataset.locked = '1'; else delete el.dataset.locked;
        break;
      }
      case 'painted':
        requestAnimationFrame(() => requestAnimationFrame(() =>
          sendEvent('painted', 'painted', { token: args.token })));
        break;
      case 'download': {
        if (!SAFE_URL.test(args.url || '') && !/^(blob:|data:)/.test(args.url || '')) return;
        const a = document.createElement('a');
        a.href = args.url;
        a.download = args.filename || '';
        document.body.appendChild(a);
        a.click();
        a.remove();
        break;
      }
      case 'hook':
        if (hooks[args.name]) hooks[args.name](args);
        else console.warn('[client] hook inconnu', args.name);
        break;
      default: console.warn('[client] commande inconnue', name);
    }
  }

  // The theme also dresses the document itself (page background, toasts outside the root).
  function applyTheme(args) {
    const root = document.documentElement;
    for (const c of Array.from(root.classList)) if (c.startsWith('theme-')) root.classList.remove(c);
    if (/^theme-[a-z]+$/.test(args.theme || '')) root.classList.add(args.theme);
    root.dataset.theme = args.light ? 'light' : 'dark';
    if (/^[a-z]+$/.test(args.court || '')) root.dataset.court = args.court;
    const meta = document.querySelector('meta[name="theme-color"]');
    if (meta) {
      const bg = getComputedStyle(root).getPropertyValue('--bg').trim();
      if (bg) meta.setAttribute('content', bg);
    }
  }

  function toast(text, kind, ms) {
    const box = document.getElementById('troka-toasts');
    if (!box) return;
    const el = document.createElement('div');
    el.className = 'troka-toast troka-toast-' + (kind || 'info');
    el.setAttribute('role', kind === 'error' ? 'alert' : 'status');
    el.textContent = text;
    box.appendChild(el);
    requestAnimationFrame(() => el.classList.add('visible'));
    setTimeout(() => { el.classList.remove('visible'); setTimeout(() => el.remove(), 300); }, ms || 3000);
  }

  // --- events up ---
  function argsOf(el) {
    let args = {};
    if (el.dataset.args) {
      try { args = JSON.parse(el.dataset.args); } catch (e) { args = {}; }
    }
    return args;
  }

  // data-outside-action: sent by a click on the element itself (a dialog's backdrop), not on its
  // content; a press that began inside (a drag ending outside) does not count.
  let pressedOn = null;
  document.addEventListener('pointerdown', (e) => { pressedOn = e.target; }, true);

  // data-longpress-action: a press held data-longpress-ms (600 by default) sends that action
  // instead of the element's click; leaving the element or lifting early cancels it.
  let longPress = null;
  let swallowClick = null;
  function cancelLongPress() {
    if (longPress) clearTimeout(longPress.timer);
    longPress = null;
  }
  document.addEventListener('pointerdown', (e) => {
    cancelLongPress();
    swallowClick = null;  // a long press released elsewhere gave no click to swallow
    const el = e.target.closest && e.target.closest('[data-longpress-action]');
    if (!el || el.disabled) return;
    const ms = Number(el.dataset.longpressMs) || 600;
    longPress = {
      el,
      timer: setTimeout(() => {
        longPress = null;
        swallowClick = el;
        sendEvent('click', el.dataset.longpressAction, argsOf(el), el);
      }, ms),
    };
  }, true);
  for (const kind of ['pointerup', 'pointercancel']) document.addEventListener(kind, cancelLongPress, true);
  document.addEventListener('pointerout', (e) => {
    if (longPress && e.target === longPress.el && !longPress.el.contains(e.relatedTarget)) cancelLongPress();
  }, true);
  document.addEventListener('click', (e) => {
    if (swallowClick && swallowClick.contains(e.target)) {
      swallowClick = null;
      e.stopImmediatePropagation();
      e.preventDefault();
    }
  }, true);

  document.addEventListener('click', (e) => {
    const outside = e.target.dataset && e.target.dataset.outsideAction;
    if (outside) {
      if (pressedOn === e.target) sendEvent('click', outside, argsOf(e.target), null);
      return;
    }
    const el = e.target.closest('[data-action]');
    if (!el || el.tagName === 'FORM' || el.disabled) return;
    const tag = el.tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return;
    if (tag === 'A') e.preventDefault();
    sendEvent('click', el.dataset.action, argsOf(el), el);
  });

  document.addEventListener('submit', (e) => {
    const form = e.target.closest('form[data-action]');
    if (!form) return;
    e.preventDefault();
    const args = argsOf(form);
    new FormData(form).forEach((v, k) => { if (typeof v === 'string') args[k] = v; });
    sendEvent('submit', form.dataset.action, args, e.submitter || form);
  });

  // A file field sends its first file, read as base64, with its "change" event; a file larger
  // than data-max-bytes is announced without its content so the core can say why.
  const DEFAULT_MAX_FILE_BYTES = 10 * 1024 * 1024;
  function sendFile(el, args) {
    const f = el.files && el.files[0];
    el.value = ''; // picking the same file again is a new change
    if (!f) return;
    const max = Number(el.dataset.maxBytes) || DEFAULT_MAX_FILE_BYTES;
    const meta = { name: f.name, type: f.type || '', size: f.size };
    if (f.size > max) {
      args.file = Object.assign(meta, { tooLarge: true });
      sendEvent('change', el.dataset.action, args, null);
      return;
    }
    const send = (url, type) => {
      args.file = Object.assign(meta, { data: url.slice(url.indexOf(',') + 1) }, type ? { type } : {});
      sendEvent('change', el.dataset.action, args, null);
    };
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result || '');
      if (el.dataset.shrink && /^data:image\/(jpeg|png|webp)/.test(url)) shrinkPicture(url, el.dataset.shrink, send);
      else send(url);
    };
    reader.readAsDataURL(f);
  }

  // data-shrink="W×H": a landscape picture at most W pixels wide, any other at most H high,
  // encoded as WebP at quality 0.75 before it leaves the page (the original when it cannot be read).
  function shrinkPicture(url, limits, send) {
    const [maxW, maxH] = limits.split('x').map(Number);
    const img = new Image();
    img.onerror = () => send(url);
    img.onload = () => {
      const landscape = img.naturalWidth > img.naturalHeight;
      const scale = Math.min(1, landscape ? maxW / img.naturalWidth : maxH / img.naturalHeight);
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(1, Math.round(img.naturalWidth * scale));
      canvas.height = Math.max(1, Math.round(img.naturalHeight * scale));
      canvas.getContext('2d').drawImage(img, 0, 0, canvas.width, canvas.height);
      const out = canvas.toDataURL('image/webp', 0.75);
      if (out.startsWith('data:image/webp')) send(out, 'image/webp');
      else send(canvas.toDataURL('image/jpeg', 0.75), 'image/jpeg');
    };
    img.src = url;
  }

  function fieldEvent(kind) {
    return (e) => {
      const el = e.target;
      if (!el.dataset || !el.dataset.action || el.tagName === 'FORM') return;
      if (el.type === 'file') {
        if (kind === 'change') sendFile(el, argsOf(el));
        return;
      }
      const live = el.hasAttribute('data-live');
      if ((kind === 'input') !== live) return;
      const args = argsOf(el);
      args.value = el.type === 'checkbox' ? (el.checked ? 'true' : 'false') : el.value;
      sendEvent(kind, el.dataset.action, args, null);
    };
  }
  document.addEventListener('input', fieldEvent('input'));
  document.addEventListener('change', fieldEvent('change'));

  // --- keyboard ---
  // Shortcuts are declared on elements: data-shortcut="mod+k" runs the element's action (mod is
  // Ctrl, or Cmd on a Mac); while an element with data-keymap is on the page, its keys (a JSON map
  // key → [action, args]) go to the core instead of the page. The last such element wins.
  function comboOf(e) {
    return ((e.ctrlKey || e.metaKey) ? 'mod+' : '') + (e.key.length === 1 ? e.key.toLowerCase() : e.key);
  }
  document.addEventListener('keydown', (e) => {
    if (e.isComposing || !e.key) return;
    const combo = comboOf(e);
    for (const el of document.querySelectorAll('[data-shortcut]')) {
      if (el.disabled || !el.dataset.shortcut.split(' ').includes(combo)) continue;
      e.preventDefault();
      sendEvent('key', el.dataset.action, argsOf(el), null);
      return;
    }
    const maps = document.querySelectorAll('[data-keymap]');
    if (!maps.length) return;
    // Typing in a field is typing, not a shortcut — unless the field belongs to the keymap's own
    // element (the palette's search box).
    const t = e.target;
    const keymapEl = maps[maps.length - 1];
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName)) && !keymapEl.contains(t)) return;
    let map = {};
    try { map = JSON.parse(keymapEl.dataset.keymap) || {}; } catch (err) { return; }
    const entry = map[e.key];
    if (!Array.isArray(entry) || typeof entry[0] !== 'string') return;
    e.preventDefault();
    sendEvent('key', entry[0], entry[1] || {}, null);
  });

  // --- pointer ---
  // data-hover-action: sent when the pointer really moves onto the element; content scrolling or
  // re-rendering under a still pointer sends nothing.
  let lastHover = null;
  let lastPointer = '';
  document.addEventListener('mousemove', (e) => {
    const at = e.clientX + ',' + e.clientY;
    if (at === lastPointer) return;
    lastPointer = at;
    const el = e.target.closest && e.target.closest('[data-hover-action]');
    if (!el) { lastHover = null; return; }
    const key = el.dataset.hoverAction + '|' + (el.dataset.args || '');
    if (key === lastHover) return;
    lastHover = key;
    sendEvent('hover', el.dataset.hoverAction, argsOf(el), null);
  });

  // --- reordering by dragging ---
  // A list marked data-drop-action holds items marked data-drag-key. Dropping one item on another
  // of the same list sends the list's action (kind "drop") with its data-args and {from, to}, the
  // two items' keys. With a mouse the item is dragged by its draggable grip; on a touch screen the
  // finger carries the item's grip (data-drag-handle) and the item under the release point is the
  // one dropped on.
  function dragItem(el) {
    return el && el.closest ? el.closest('[data-drag-key]') : null;
  }
  function dropList(item) {
    return item && item.parentElement ? item.parentElement.closest('[data-drop-action]') : null;
  }
  function dropTarget(dragged, el) {
    const item = dragItem(el);
    return item && item !== dragged && dropList(item) === dropList(dragged) ? item : null;
  }
  let dropMark = null;
  function markDropTarget(item) {
    if (dropMark === item) return;
    if (dropMark) dropMark.classList.remove('is-drop-target');
    dropMark = item;
    if (item) item.classList.add('is-drop-target');
  }
  function sendDrop(dragged, target) {
    const list = dropList(dragged);
    if (!target || !list) return;
    const args = argsOf(list);
    args.from = dragged.dataset.dragKey;
    args.to = target.dataset.dragKey;
    sendEvent('drop', list.dataset.dropAction, args, null);
  }

  let dragged = null;
  function endDrag() {
    if (dragged) dragged.classList.remove('is-dragging');
    dragged = null;
    markDropTarget(null);
  }
  document.addEventListener('dragstart', (e) => {
    const item = dragItem(e.target);
    if (!item || !dropList(item)) return;
    dragged = item;
    item.classList.add('is-dragging');
    e.dataTransfer.effectAllowed = 'move';
    e.dataTransfer.setData('text/plain', item.dataset.dragKey);
    if (e.target !== item) e.dataTransfer.setDragImage(item, 16, 16);
  });
  document.addEventListener('dragover', (e) => {
    if (!dragged) return;
    const target = dropTarget(dragged, e.target);
    markDropTarget(target);
    if (target) e.preventDefault();
  });
  document.addEventListener('drop', (e) => {
    if (!dragged) return;
    e.preventDefault();
    sendDrop(dragged, dropTarget(dragged, e.target));
    endDrag();
  });
  document.addEventListener('dragend', endDrag);

  let touchDrag = null;
  function endTouchDrag() {
    if (touchDrag) touchDrag.item.classList.remove('is-dragging');
    touchDrag = null;
    markDropTarget(null);
  }
  document.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') return;
    const grip = e.target.closest && e.target.closest('[data-drag-handle]');
    const item = dragItem(grip);
    if (!item || !dropList(item)) return;
    e.preventDefault();
    endTouchDrag();
    touchDrag = { item, pointer: e.pointerId };
    item.classList.add('is-dragging');
  });
  document.addEventListener('pointermove', (e) => {
    if (!touchDrag || e.pointerId !== touchDrag.pointer) return;
    e.preventDefault();
    markDropTarget(dropTarget(touchDrag.item, document.elementFromPoint(e.clientX, e.clientY)));
  }, { passive: false });
  document.addEventListener('pointerup', (e) => {
    if (!touchDrag || e.pointerId !== touchDrag.pointer) return;
    const item = touchDrag.item;
    endTouchDrag();
    sendDrop(item, dropTarget(item, document.elementFromPoint(e.clientX, e.clientY)));
  });
  document.addEventListener('pointercancel', endTouchDrag);

  // --- hooks ---
  hooks.scrollIntoView = (args) => {
    requestAnimationFrame(() => {
      const el = document.querySelector(args.selector);
      if (el) el.scrollIntoView({ block: 'nearest' });
    });
  };

  const scrollTimers = new WeakMap();
  document.addEventListener('scroll', (e) => {
    const el = e.target;
    if (!el.dataset || el.dataset.hook !== 'carousel') return;
    clearTimeout(scrollTimers.get(el));
    scrollTimers.set(el, setTimeout(() => {
      const index = Math.round(el.scrollLeft / Math.max(1, el.clientWidth));
      if (el.dataset.report) sendEvent('hook', el.dataset.report, { slide: index }, null);
    }, 150));
  }, true);

  hooks.carouselGo = (args) => {
    const el = document.querySelector(args.selector);
    if (el) el.scrollTo({ left: args.index * el.clientWidth, behavior: args.smooth ? 'smooth' : 'auto' });
  };

  // Streamed match videos: the player library loads on first use only.
  let hlsLoading = null;
  function loadHls() {
    if (window.Hls) return Promise.resolve(window.Hls);
    if (!hlsLoading) {
      hlsLoading = new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = 'vendor/hls.js';
        s.onload = () => resolve(window.Hls);
        s.onerror = () => { hlsLoading = null; reject(new Error('hls')); };
        document.head.appendChild(s);
      });
    }
    return hlsLoading;
  }
  hooks.hlsAttach = (args) => {
    const video = document.querySelector(args.selector);
    if (!video || !SAFE_URL.test(args.src || '')) return;
    const report = (state, detail) => { if (args.report) sendEvent('hook', args.report, { state, detail: detail || '' }, null); };
    if (video._trokaHls) { video._trokaHls.destroy(); video._trokaHls = null; }
    if (video.canPlayType('application/vnd.apple.mpegurl')) {
      video.src = args.src;
      report('native');
      return;
    }
    loadHls().then((Hls) => {
      if (!Hls.isSupported()) { report('unsupported'); return; }
      const hls = new Hls(Object.assign({ maxBufferLength: 30, fragLoadingMaxRetry: 6, manifestLoadingMaxRetry: 4 }, args.config || {}));
      hls.on(Hls.Events.MANIFEST_PARSED, () => report('ready'));
      hls.on(Hls.Events.ERROR, (_, data) => { if (data && data.fatal) report('error', data.details); });
      hls.loadSource(args.src);
      hls.attachMedia(video);
      video._trokaHls = hls;
    }).catch(() => report('error', 'load'));
  };
  hooks.hlsDetach = (args) => {
    const video = document.querySelector(args.selector);
    if (video && video._trokaHls) { video._trokaHls.destroy(); video._trokaHls = null; }
  };

  // The desktop shell's update overlay: steps show {version}, progress {percent}, final, remove.
  // Texts come from the shell; the version was already filtered to letters, digits and . - +.
  hooks.updateVeil = (args) => {
    const byId = (id) => document.getElementById(id);
    if (args.step === 'show') {
      if (byId('troka-update-veil')) return;
      const el = (tag, id, text, css) => {
        const e = document.createElement(tag);
        if (id) e.id = id;
        if (text) e.textContent = text;
        if (css) e.style.cssText = css;
        return e;
      };
      const veil = el('div', 'troka-update-veil', '', 'position:fixed;inset:0;z-index:2147483647;display:flex;align-items:center;justify-content:center;background:rgba(6,12,20,.92);backdrop-filter:blur(6px);-webkit-backdrop-filter:blur(6px);font-family:system-ui,-apple-system,"Segoe UI",sans-serif;color:#e6edf5');
      const card = el('div', null, '', 'width:min(420px,80vw);text-align:center;padding:32px 28px;border:1px solid rgba(255,255,255,.10);border-radius:18px;background:rgba(13,21,32,.96);box-shadow:0 24px 60px rgba(0,0,0,.55)');
      card.appendChild(el('div', null, 'Mise à jour TROKA', 'font-size:11px;letter-spacing:.16em;font-weight:800;color:#7c8ea3;text-transform:uppercase'));
      card.appendChild(el('div', 'troka-update-veil-title', 'Installation de la version ' + String(args.version || ''), 'font-size:19px;font-weight:800;margin-top:10px'));
      card.appendChild(el('div', 'troka-update-veil-sub', 'Téléchargement en cours…', 'font-size:13px;color:#93a4b8;margin-top:6px'));
      const track = el('div', null, '', 'height:8px;border-radius:999px;background:rgba(255,255,255,.08);overflow:hidden;margin-top:20px');
      track.appendChild(el('div', 'troka-update-veil-bar', '', 'height:100%;width:0%;border-radius:999px;background:linear-gradient(90deg,#22c55e,#4ade80);transition:width .25s ease'));
      card.appendChild(track);
      card.appendChild(el('div', 'troka-update-veil-pct', '0 %', 'font-size:12px;font-weight:700;color:#7c8ea3;margin-top:10px'));
      const foot = el('div', null, '', 'font-size:12px;color:#7c8ea3;line-height:1.5;margin-top:18px');
      foot.append("L'application va redémarrer automatiquement.", document.createElement('br'), 'Ne la ferme pas.');
      card.appendChild(foot);
      veil.appendChild(card);
      for (const type of ['click', 'mousedown', 'keydown', 'wheel', 'touchstart']) {
        veil.addEventListener(type, (e) => { e.stopPropagation(); e.preventDefault(); }, { capture: true });
        document.addEventListener(type, (e) => { if (byId('troka-update-veil')) { e.stopPropagation(); e.preventDefault(); } }, { capture: true });
      }
      document.body.appendChild(veil);
    } else if (args.step === 'progress' || args.step === 'final') {
      const pct = args.step === 'final' ? 100 : Math.max(0, Math.min(100, Number(args.percent) || 0));
      const bar = byId('troka-update-veil-bar');
      const text = byId('troka-update-veil-pct');
      if (bar) bar.style.width = pct + '%';
      if (text) text.textContent = pct + ' %';
      if (args.step === 'final') { const sub = byId('troka-update-veil-sub'); if (sub) sub.textContent = 'Redémarrage…'; }
    } else if (args.step === 'remove') {
      const veil = byId('troka-update-veil');
      if (veil) veil.remove();
    }
  };

  window.troka = {
    // For the subsystems' page scripts: add a hook the core can run by name, and send an event of
    // any kind to the core ("hook" for a hook's reports, "change" for a file it hands over).
    hook: (name, fn) => { hooks[name] = fn; },
    event: (kind, action, args) => { sendEvent(kind, action, args || {}, null); },
    // For tests and the desktop shell: send an action as if an element had been used.
    send: (action, args) => sendEvent('click', action, args || {}, null),
    get lastSeq() { return lastSeq; },
    get connected() { return !!(transport && transport.open); },
    hooks,
    // Diagnostics used by the browser tests: drop the socket (the client reconnects by itself) and
    // pretend messages were lost (the next one shows a gap and triggers a full render).
    dropConnection: (holdMs) => {
      holdUntil = holdMs ? Date.now() + holdMs : 0;
      if (transport && transport.close) transport.close();
    },
    get outboxSize() { return outbox.length; },
    skipSeq: (n) => { lastSeq += n || 1; },
  };

  // The subsystems' page scripts come after this one: connect once they have added their hooks, so
  // no command of the core finds one missing.
  loadOutbox();
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', connect, { once: true });
  else connect();
})();

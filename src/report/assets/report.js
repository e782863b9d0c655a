// Draws a results report from the JSON that each page carries: the tables,
// charts and debugging views. No library and no network: the pages are
// opened from the disk.
(function () {
  'use strict';

  var SVG = 'http://www.w3.org/2000/svg';
  var data = JSON.parse(document.getElementById('orvo-data').textContent);
  var page = document.getElementById('orvo-page');

  // The debugging views' colours (Okabe and Ito's palette).
  var C = {
    matched: '#0072B2', missed: '#E69F00', notEvaluated: '#999999', trackerMatched: '#56B4E9',
    fp: '#D55E00', idsw: '#CC79A7', frag: '#009E73'
  };
  // The plots' cycle of tracker colours.
  var TRACKER = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b', '#e377c2', '#7f7f7f',
    '#bcbd22', '#17becf'];

  function el(tag, attrs) {
    var node = document.createElement(tag);
    setAttrs(node, attrs);
    for (var i = 2; i < arguments.length; ++i) append(node, arguments[i]);
    return node;
  }
  function sv(tag, attrs) {
    var node = document.createElementNS(SVG, tag);
    setAttrs(node, attrs);
    for (var i = 2; i < arguments.length; ++i) append(node, arguments[i]);
    return node;
  }
  function setAttrs(node, attrs) {
    if (!attrs) return;
    Object.keys(attrs).forEach(function (k) {
      var v = attrs[k];
      if (v === null || v === undefined || v === false) return;
      if (k === 'text') node.textContent = v;
      else if (k.slice(0, 2) === 'on') node.addEventListener(k.slice(2), v);
      else node.setAttribute(k, v === true ? '' : v);
    });
  }
  function append(node, child) {
    if (child === null || child === undefined) return;
    if (Array.isArray(child)) child.forEach(function (c) { append(node, c); });
    else node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
  }
  function section(title, id) {
    var s = el('section', { id: id }, el('h2', { text: title }));
    page.appendChild(s);
    return s;
  }
  function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

  // A tracker ID's own colour, as the window gives it: hues spread by the
  // golden ratio, saturation 0.7, value 0.88.
  function idColour(id) {
    var h = ((id >>> 0) * 0.6180339887498949) % 1 * 6;
    var v = 0.88, s = 0.7, c = v * s, x = c * (1 - Math.abs(h % 2 - 1)), m = v - c;
    var rgb = [[c, x, 0], [x, c, 0], [0, c, x], [0, x, c], [x, 0, c], [c, 0, x]][Math.floor(h) % 6];
    return 'rgb(' + rgb.map(function (q) { return Math.round((q + m) * 255); }).join(',') + ')';
  }

  function settingsTable(rows) {
    var s = section('Settings', 'settings');
    s.appendChild(el('table', { class: 'settings' }, rows.map(function (r) {
      return el('tr', null, el('th', { text: r[0] }), el('td', { text: r[1] }));
    })));
  }

  // A value axis: a round step giving about `count` ticks.
  function niceStep(span, count) {
    var raw = span / Math.max(1, count), p = Math.pow(10, Math.floor(Math.log10(raw || 1)));
    var f = raw / p;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
  }

  // Index -----------------------------------------------------------------

  function index() {
    var columns = data.columns;
    var state = { cls: 0, sortCol: -1, sortDir: 1 };

    var controls = section('Results', 'results-section');
    var classSelect = el('select', { id: 'class-select', 'aria-label': 'class' },
      data.classes.map(function (c, i) { return el('option', { value: i, text: c.name }); }));
    var trackerFilter = el('input', { id: 'filter-tracker', type: 'search', placeholder: 'tracker' });
    var sequenceFilter = el('input', { id: 'filter-sequence', type: 'search', placeholder: 'sequence' });
    var count = el('span', { id: 'row-count', class: 'count' });
    controls.appendChild(el('div', { class: 'controls' },
      el('label', null, 'Class ', classSelect), el('label', null, 'Tracker ', trackerFilter),
      el('label', null, 'Sequence ', sequenceFilter), count));
    var heads = ['tracker', 'sequence'].concat(columns);
    var headRow = el('tr', null, heads.map(function (name, i) {
      return el('th', { 'data-col': i - 2, title: 'sort by ' + name, onclick: function () { sortBy(i - 2); } }, name);
    }));
    var body = el('tbody');
    controls.appendChild(el('div', { class: 'scroll' }, el('table', { id: 'results', class: 'results' },
      el('thead', null, headRow), body)));

    function rowKey(r, col) {
      if (col === -2) return r.tracker;
      if (col === -1) return r.sequence === null ? '\uffff' : r.sequence;
      return r.values.length ? r.values[col] : null;
    }
    function sortBy(col) {
      state.sortDir = state.sortCol === col ? -state.sortDir : (col >= 0 ? -1 : 1);
      state.sortCol = col;
      draw();
    }
    function draw() {
      var cls = data.classes[state.cls];
      var tf = trackerFilter.value.toLowerCase(), sf = sequenceFilter.value.toLowerCase();
      var rows = cls.rows.filter(function (r) {
        var seq = r.sequence === null ? 'COMBINED' : r.sequence;
        return r.tracker.toLowerCase().indexOf(tf) >= 0 && seq.toLowerCase().indexOf(sf) >= 0;
      });
      if (state.sortCol !== -3) {
        var col = state.sortCol, dir = state.sortDir;
        rows = rows.map(function (r, i) { return [r, i]; });
        rows.sort(function (a, b) {
          var x = rowKey(a[0], col), y = rowKey(b[0], col);
          if (x === null || x === undefined) return (y === null || y === undefined) ? a[1] - b[1] : 1;
          if (y === null || y === undefined) return -1;
          var c = typeof x === 'number' ? x - y : String(x).localeCompare(String(y));
          return c !== 0 ? c * dir : a[1] - b[1];
        });
        rows = rows.map(function (p) { return p[0]; });
      }
      clear(body);
      rows.forEach(function (r) {
        var seqCell = r.sequence === null ? el('td', { class: 'combined', text: 'COMBINED' })
          : el('td', null, r.page ? el('a', { href: r.page, text: r.sequence }) : r.sequence);
        var cells = [el('td', { text: r.tracker }), seqCell];
        if (r.error) {
          cells.push(el('td', { class: 'error', colspan: columns.length, text: 'skipped: ' + r.error }));
        } else {
          r.text.forEach(function (t) { cells.push(el('td', { class: 'num', text: t })); });
        }
        body.appendChild(el('tr', { class: r.sequence === null ? 'combined-row' : null }, cells));
      });
      count.textContent = rows.length + ' of ' + cls.rows.length + ' rows';
      Array.prototype.forEach.call(headRow.children, function (th) {
        var c = Number(th.getAttribute('data-col'));
        th.setAttribute('aria-sort', c === state.sortCol ? (state.sortDir > 0 ? 'ascending' : 'descending') : 'none');
      });
    }
    state.sortCol = -3;
    classSelect.addEventListener('change', function () { state.cls = Number(classSelect.value); draw(); drawBars(); showFigures(); });
    trackerFilter.addEventListener('input', draw);
    sequenceFilter.addEventListener('input', draw);

    // The bar chart of one metric per sequence for the chosen trackers.
    var bars = section('Per sequence', 'bars-section');
    var metricSelect = el('select', { id: 'bar-metric', 'aria-label': 'metric' },
      columns.map(function (c, i) { return el('option', { value: i, text: c }); }));
    var checks = data.trackers.map(function (t, i) {
      return el('input', { type: 'checkbox', value: i, checked: i < 10 });
    });
    bars.appendChild(el('div', { class: 'controls' }, el('label', null, 'Metric ', metricSelect),
      el('span', { class: 'trackers' }, checks.map(function (c, i) {
        return el('label', null, c, el('span', { class: 'swatch', style: 'background:' + TRACKER[i % 10] }),
          data.trackers[i]);
      }))));
    var chart = el('div', { id: 'bar-chart', class: 'chart' });
    bars.appendChild(chart);
    metricSelect.addEventListener('change', drawBars);
    checks.forEach(function (c) { c.addEventListener('change', drawBars); });

    function drawBars() {
      clear(chart);
      var col = Number(metricSelect.value), cls = data.classes[state.cls];
      var chosen = checks.filter(function (c) { return c.checked; }).map(function (c) { return Number(c.value); });
      var seqs = data.sequences, values = {};
      var max = 0, min = 0;
      if (!cls.rows.some(function (r) { return r.sequence !== null; })) {
        chart.appendChild(el('p', { class: 'hint', text: cls.name + ' is a combined class: it has values over the whole benchmark only.' }));
        return;
      }
      cls.rows.forEach(function (r) {
        if (r.sequence === null || r.error || !r.values.length) return;
        var v = r.values[col];
        values[r.tracker + '\u0000' + r.sequence] = v;
        if (typeof v === 'number') { max = Math.max(max, v); min = Math.min(min, v); }
      });
      if (data.percent[col]) max = Math.max(max, 100);
      if (max === min) max = min + 1;
      var groupW = Math.max(48, chosen.length * 16 + 16), left = 56, top = 12, plotH = 220;
      var width = Math.max(480, left + seqs.length * groupW + 20), height = top + plotH + 110;
      var svg = sv('svg', { width: width, height: height, viewBox: '0 0 ' + width + ' ' + height, role: 'img' });
      var step = niceStep(max - min, 5);
      var y = function (v) { return top + plotH * (max - v) / (max - min); };
      for (var t = Math.ceil(min / step) * step; t <= max + 1e-9; t += step) {
        svg.appendChild(sv('line', { x1: left, x2: width - 10, y1: y(t), y2: y(t), class: 'grid' }));
        svg.appendChild(sv('text', { x: left - 6, y: y(t) + 4, 'text-anchor': 'end', class: 'tick', text: +t.toFixed(6) }));
      }
      seqs.forEach(function (s, si) {
        var x0 = left + si * groupW + 5, bw = (groupW - 10) / Math.max(1, chosen.length);
        chosen.forEach(function (ti, j) {
          var v = values[data.trackers[ti] + '\u0000' + s];
          if (typeof v !== 'number') {
            svg.appendChild(sv('text', { x: x0 + j * bw + bw / 2, y: y(0) - 3, class: 'tick', 'text-anchor': 'middle', text: 'n/a' }));
            return;
          }
          var y1 = y(Math.max(v, 0)), y2 = y(Math.min(v, 0));
          svg.appendChild(sv('rect', { x: x0 + j * bw, y: y1, width: Math.max(1, bw - 1), height: Math.max(0.5, y2 - y1), fill: TRACKER[ti % 10] },
            sv('title', { text: data.trackers[ti] + ' on ' + s + ': ' + v })));
        });
        var label = sv('text', { transform: 'translate(' + (x0 + (groupW - 10) / 2) + ',' + (top + plotH + 8) + ') rotate(40)', class: 'tick', text: s });
        svg.appendChild(label);
      });
      svg.appendChild(sv('line', { x1: left, x2: width - 10, y1: y(0), y2: y(0), class: 'axis' }));
      svg.appendChild(sv('text', { x: 12, y: top + plotH / 2, transform: 'rotate(-90 12 ' + (top + plotH / 2) + ')', 'text-anchor': 'middle', class: 'label', text: columns[col] || '' }));
      chart.appendChild(svg);
    }

    // The comparison plots that the program drew, those of the chosen class.
    var plots = section('Tracker comparisons', 'plots-section');
    var plotBox = el('div', { id: 'plots', class: 'plots' });
    plots.appendChild(plotBox);
    var figures = Array.prototype.slice.call(document.querySelectorAll('#figures figure'));
    figures.forEach(function (f) { plotBox.appendChild(f); });
    function showFigures() {
      var any = false;
      figures.forEach(function (f) {
        var shown = Number(f.getAttribute('data-class')) === state.cls;
        f.hidden = !shown;
        any = any || shown;
      });
      plots.hidden = !any;
    }

    settingsTable(data.settings);
    draw();
    drawBars();
    showFigures();
  }

  // Sequence page ---------------------------------------------------------------

  function sequencePage() {
    var frames = data.frames;
    var length = frames.list ? frames.list.length : frames.count;
    function frameAt(i) { return frames.list ? frames.list[i] : frames.first + i; }
    var KINDS = ['ID switch', 'fragmentation', 'miss run', 'false-positive track'];

    // The headline values, then every value.
    var values = section('Values', 'values');
    values.appendChild(el('div', { class: 'cards' }, data.summary.filter(function (s) { return s[2]; }).map(function (s) {
      return el('div', { class: 'card' }, el('div', { class: 'card-name', text: s[0] }), el('div', { class: 'card-value', text: s[1] }));
    })));
    values.appendChild(el('details', null, el('summary', { text: 'All values' }),
      el('table', { class: 'settings' }, data.summary.map(function (s) {
        return el('tr', null, el('th', { text: s[0] }), el('td', { class: 'num', text: s[1] }));
      }))));

    if (data.hota) drawHota(section('HOTA over the IoU thresholds', 'hota'));

    // The time axis the strip and the timelines share: [from, to) indices.
    var view = { from: 0, to: Math.max(1, length) };
    var listeners = [];
    function setView(from, to) {
      var span = Math.max(10, Math.round(to - from));
      span = Math.min(span, Math.max(1, length));
      from = Math.round(Math.max(0, Math.min(from, length - span)));
      view.from = from; view.to = from + span;
      listeners.forEach(function (f) { f(); });
    }

    var stripSection = section('Errors per frame', 'strip-section');
    var zoomInfo = el('span', { id: 'zoom-info', class: 'count' });
    stripSection.appendChild(el('div', { class: 'controls' },
      el('button', { type: 'button', onclick: function () { zoom(0.5); } }, 'Zoom in'),
      el('button', { type: 'button', onclick: function () { zoom(2); } }, 'Zoom out'),
      el('button', { type: 'button', onclick: function () { setView(view.from - (view.to - view.from) / 2, view.to - (view.to - view.from) / 2); } }, '\u2190'),
      el('button', { type: 'button', onclick: function () { setView(view.from + (view.to - view.from) / 2, view.to + (view.to - view.from) / 2); } }, '\u2192'),
      el('button', { type: 'button', id: 'zoom-all', onclick: function () { setView(0, length); } }, 'Whole sequence'),
      zoomInfo, el('span', { class: 'hint', text: 'Drag across the strip to zoom into frames; the wheel zooms.' })));
    var strip = el('div', { id: 'strip', class: 'chart' });
    stripSection.appendChild(strip);
    function zoom(factor, centre) {
      var span = view.to - view.from, c = centre === undefined ? view.from + span / 2 : centre;
      setView(c - (c - view.from) * factor, c + (view.to - c) * factor);
    }

    var LABEL = 110;
    function plotWidth(container) { return Math.max(300, (container.clientWidth || 900) - LABEL - 34); }
    function xOf(i, w) { return LABEL + (i - view.from) * w / (view.to - view.from); }

    function drawStrip() {
      clear(strip);
      var w = plotWidth(strip), rowH = 36;
      var kinds = [['misses', data.strip.miss, C.missed], ['false positives', data.strip.fp, C.fp], ['ID switches', data.strip.idsw, C.idsw]];
      var height = kinds.length * (rowH + 8) + 22;
      var svg = sv('svg', { width: LABEL + w + 34, height: height, class: 'strip' });
      var span = view.to - view.from;
      kinds.forEach(function (k, r) {
        var series = k[1], top = r * (rowH + 8) + 4;
        // One bar per pixel column: the most of any frame in it.
        var cols = Math.min(w, span), peak = 0, bins = new Array(cols);
        for (var c = 0; c < cols; ++c) {
          var a = view.from + Math.floor(c * span / cols), b = view.from + Math.floor((c + 1) * span / cols), m = 0;
          for (var i = a; i < b; ++i) if (series[i] > m) m = series[i];
          bins[c] = m;
          if (m > peak) peak = m;
        }
        var d = '';
        for (c = 0; c < cols; ++c) {
          if (!bins[c]) continue;
          var h = Math.max(1, bins[c] / peak * rowH), x = LABEL + c * w / cols;
          d += 'M' + x.toFixed(1) + ' ' + (top + rowH) + 'h' + Math.max(1, w / cols - (cols === w ? 0 : 0.5)).toFixed(1) + 'v' + (-h).toFixed(1) + 'h' + (-Math.max(1, w / cols - (cols === w ? 0 : 0.5))).toFixed(1) + 'z';
        }
        svg.appendChild(sv('rect', { x: LABEL, y: top, width: w, height: rowH, class: 'band' }));
        if (d) svg.appendChild(sv('path', { d: d, fill: k[2] }));
        svg.appendChild(sv('text', { x: LABEL - 6, y: top + rowH / 2 + 4, 'text-anchor': 'end', class: 'label', text: k[0] }));
        svg.appendChild(sv('text', { x: LABEL + w + 4, y: top + 10, class: 'tick', text: peak ? String(peak) : '' },
          sv('title', { text: 'the most in one frame of this view' })));
      });
      drawFrameAxis(svg, w, height - 14);
      var band = null, startX = 0;
      svg.addEventListener('mousedown', function (ev) {
        startX = ev.offsetX;
        band = sv('rect', { x: startX, y: 0, width: 0, height: height - 18, class: 'select' });
        svg.appendChild(band);
      });
      svg.addEventListener('mousemove', function (ev) {
        if (!band) return;
        band.setAttribute('x', Math.min(startX, ev.offsetX));
        band.setAttribute('width', Math.abs(ev.offsetX - startX));
      });
      svg.addEventListener('mouseup', function (ev) {
        if (!band) return;
        band = null;
        var a = Math.min(startX, ev.offsetX), b = Math.max(startX, ev.offsetX);
        var toIndex = function (x) { return view.from + (x - LABEL) * (view.to - view.from) / w; };
        if (b - a > 3) setView(toIndex(a), toIndex(b)); else drawStrip();
      });
      svg.addEventListener('wheel', function (ev) {
        ev.preventDefault();
        zoom(ev.deltaY < 0 ? 0.8 : 1.25, view.from + (ev.offsetX - LABEL) * (view.to - view.from) / w);
      }, { passive: false });
      strip.appendChild(svg);
      zoomInfo.textContent = 'frames ' + frameAt(view.from) + ' to ' + frameAt(Math.max(view.from, view.to - 1)) + ' of ' + length;
    }
    function drawFrameAxis(svg, w, y) {
      var span = view.to - view.from, step = Math.max(1, niceStep(span, Math.max(2, Math.floor(w / 90))));
      for (var i = Math.ceil(view.from / step) * step; i < view.to; i += step) {
        var x = xOf(i, w);
        svg.appendChild(sv('line', { x1: x, x2: x, y1: y - 4, y2: y, class: 'axis' }));
        svg.appendChild(sv('text', { x: x, y: y + 11, 'text-anchor': 'middle', class: 'tick', text: String(frameAt(i)) }));
      }
    }
    listeners.push(drawStrip);

    // The track timelines: a row per GT track, a page of rows at a time.
    var tracks = data.tracks, rowsPerPage = 40;
    var order = tracks.id.map(function (_, i) { return i; });
    var tl = { page: 0, sort: 'id' };
    var tlSection = section('Track timelines', 'timelines-section');
    var sortSelect = el('select', { id: 'timeline-sort', 'aria-label': 'order of the tracks' },
      [['id', 'by GT ID'], ['idsw', 'by ID switches'], ['frag', 'by fragmentations'], ['first', 'by first frame'], ['missed', 'by missed frames']]
        .map(function (o) { return el('option', { value: o[0], text: o[1] }); }));
    var tlInfo = el('span', { id: 'timeline-info', class: 'count' });
    var tlPrev = el('button', { type: 'button', id: 'timeline-prev', onclick: function () { tl.page--; drawTimelines(); } }, 'Previous');
    var tlNext = el('button', { type: 'button', id: 'timeline-next', onclick: function () { tl.page++; drawTimelines(); } }, 'Next');
    tlSection.appendChild(el('div', { class: 'controls' }, el('label', null, 'Order ', sortSelect), tlPrev, tlNext, tlInfo));
    tlSection.appendChild(el('div', { class: 'legend' },
      legendItem(C.missed, 'missed (gap in a matched track)'), legendItem(C.notEvaluated, 'not evaluated'),
      legendItem(C.idsw, 'ID switch'), legendItem(C.frag, 'fragmentation'),
      el('span', { text: 'matched stretches in the tracker ID\'s colour' })));
    var timelines = el('div', { id: 'timelines', class: 'chart' });
    tlSection.appendChild(timelines);
    sortSelect.addEventListener('change', function () {
      tl.sort = sortSelect.value; tl.page = 0;
      var key = {
        id: function (i) { return tracks.id[i]; }, idsw: function (i) { return -tracks.idsw[i]; },
        frag: function (i) { return -tracks.frag[i]; }, first: function (i) { return tracks.first[i]; },
        missed: function (i) { return -(tracks.frames[i] - tracks.matched[i]); }
      }[tl.sort];
      order.sort(function (a, b) { return key(a) - key(b) || tracks.id[a] - tracks.id[b]; });
      drawTimelines();
    });
    function legendItem(colour, text) {
      return el('span', null, el('span', { class: 'swatch', style: 'background:' + colour }), text);
    }
    function drawTimelines() {
      clear(timelines);
      var pages = Math.max(1, Math.ceil(order.length / rowsPerPage));
      tl.page = Math.max(0, Math.min(tl.page, pages - 1));
      tlPrev.disabled = tl.page === 0;
      tlNext.disabled = tl.page >= pages - 1;
      var rows = order.slice(tl.page * rowsPerPage, (tl.page + 1) * rowsPerPage);
      tlInfo.textContent = order.length ? 'tracks ' + (tl.page * rowsPerPage + 1) + ' to ' + (tl.page * rowsPerPage + rows.length) + ' of ' + order.length : 'no GT tracks';
      var w = plotWidth(timelines), rowH = 14, height = rows.length * rowH + 26;
      var svg = sv('svg', { width: LABEL + w + 34, height: height, class: 'timelines' });
      var st = tracks.stretches, mk = tracks.marks, span = view.to - view.from;
      rows.forEach(function (r, k) {
        var y = k * rowH + 2, g = sv('g', { class: 'track-row', 'data-id': tracks.id[r] });
        // A click on a track's row shows its life.
        g.addEventListener('click', function () {
          if (tracks.first[r] >= 0) setView(tracks.first[r] - 5, tracks.last[r] + 6);
        });
        g.appendChild(sv('text', { x: LABEL - 6, y: y + rowH - 4, 'text-anchor': 'end', class: 'tick',
          text: 'GT ' + tracks.id[r] + (tracks.idsw[r] ? '  \u00d7' + tracks.idsw[r] : '') }));
        g.appendChild(sv('title', { text: 'GT ID ' + tracks.id[r] + ': ' + tracks.frames[r] + ' boxes, ' + tracks.matched[r] + ' matched, ' + tracks.idsw[r] + ' ID switches, ' + tracks.frag[r] + ' fragmentations' }));
        var first = Math.max(tracks.first[r], view.from), last = Math.min(tracks.last[r], view.to - 1);
        if (tracks.first[r] >= 0 && first <= last) {
          g.appendChild(sv('rect', { x: xOf(first, w), y: y + 4, width: Math.max(1, (last - first + 1) * w / span), height: rowH - 8, fill: C.missed }));
        }
        var begin = r === 0 ? 0 : tracks.stretch_end[r - 1];
        var prevX = -1, prevColour = '';
        for (var s = begin; s < tracks.stretch_end[r]; ++s) {
          if (st.last[s] < view.from || st.first[s] >= view.to) continue;
          var a = xOf(Math.max(st.first[s], view.from), w), b = xOf(Math.min(st.last[s], view.to - 1) + 1, w);
          var colour = st.state[s] === 0 ? idColour(st.tracker[s]) : st.state[s] === 1 ? C.fp : C.notEvaluated;
          // Stretches within one pixel column of the same colour merge.
          if (b - a < 1 && Math.floor(a) === prevX && colour === prevColour) continue;
          prevX = Math.floor(a); prevColour = colour;
          g.appendChild(sv('rect', { x: a, y: y + 1, width: Math.max(1, b - a), height: rowH - 2, fill: colour },
            st.state[s] === 0 ? sv('title', { text: 'tracker ID ' + st.tracker[s] + ', frames ' + frameAt(st.first[s]) + ' to ' + frameAt(st.last[s]) }) : null));
        }
        var mBegin = r === 0 ? 0 : tracks.mark_end[r - 1];
        for (var m = mBegin; m < tracks.mark_end[r]; ++m) {
          if (mk.at[m] < view.from || mk.at[m] >= view.to) continue;
          var x = xOf(mk.at[m], w);
          g.appendChild(sv('path', { d: 'M' + (x - 4) + ' ' + y + 'h8l-4 6z', fill: mk.kind[m] === 0 ? C.idsw : C.frag, stroke: '#222', 'stroke-width': 0.6, class: mk.kind[m] === 0 ? 'mark-idsw' : 'mark-frag' },
            sv('title', { text: (mk.kind[m] === 0 ? 'ID switch' : 'fragmentation') + ' at frame ' + frameAt(mk.at[m]) })));
        }
        svg.appendChild(g);
      });
      drawFrameAxis(svg, w, height - 14);
      timelines.appendChild(svg);
    }
    listeners.push(drawTimelines);

    // The event list: filtered, then drawn a page at a time.
    var ev = data.events, pageSize = 50;
    var evState = { page: 0, shown: [] };
    var evSection = section('Events', 'events-section');
    var kindSelect = el('select', { id: 'event-kind', 'aria-label': 'kind' }, el('option', { value: '', text: 'every kind' }),
      KINDS.map(function (k, i) { return el('option', { value: i, text: k }); }));
    var idInput = el('input', { id: 'event-id', type: 'search', placeholder: 'GT or tracker ID', inputmode: 'numeric' });
    var evCount = el('span', { id: 'event-count', class: 'count' });
    var evPrev = el('button', { type: 'button', id: 'event-prev', onclick: function () { evState.page--; drawEvents(); } }, 'Previous');
    var evNext = el('button', { type: 'button', id: 'event-next', onclick: function () { evState.page++; drawEvents(); } }, 'Next');
    evSection.appendChild(el('div', { class: 'controls' }, el('label', null, 'Kind ', kindSelect), el('label', null, 'ID ', idInput), evPrev, evNext, evCount));
    var evBody = el('tbody');
    evSection.appendChild(el('table', { id: 'event-table', class: 'results' },
      el('thead', null, el('tr', null, ['kind', 'frame', 'last frame', 'GT ID', 'tracker ID', 'previous tracker ID', 'length'].map(function (h) { return el('th', { text: h }); }))),
      evBody));
    function filterEvents() {
      var kind = kindSelect.value === '' ? -1 : Number(kindSelect.value);
      var text = idInput.value.trim(), id = text === '' ? null : Number(text);
      var shown = [];
      for (var i = 0; i < ev.kind.length; ++i) {
        if (kind >= 0 && ev.kind[i] !== kind) continue;
        if (id !== null && ev.gt[i] !== id && ev.tracker[i] !== id && ev.previous[i] !== id) continue;
        shown.push(i);
      }
      evState.shown = shown; evState.page = 0;
      drawEvents();
    }
    function cell(v) { return el('td', { class: 'num', text: v === null || v === undefined ? '' : String(v) }); }
    function drawEvents() {
      var shown = evState.shown, pages = Math.max(1, Math.ceil(shown.length / pageSize));
      evState.page = Math.max(0, Math.min(evState.page, pages - 1));
      evPrev.disabled = evState.page === 0;
      evNext.disabled = evState.page >= pages - 1;
      clear(evBody);
      var from = evState.page * pageSize, to = Math.min(shown.length, from + pageSize);
      for (var j = from; j < to; ++j) {
        var i = shown[j];
        evBody.appendChild(el('tr', { class: 'event', 'data-frame': ev.frame[i], title: 'show this frame in the strip and the timelines', onclick: showFrame },
          el('td', null, el('span', { class: 'swatch', style: 'background:' + [C.idsw, C.frag, C.missed, C.fp][ev.kind[i]] }), KINDS[ev.kind[i]]),
          cell(ev.frame[i]), cell(ev.kind[i] >= 2 ? ev.last[i] : null), cell(ev.gt[i]), cell(ev.tracker[i]), cell(ev.previous[i]), cell(ev.kind[i] >= 1 ? ev.length[i] : null)));
      }
      evCount.textContent = shown.length + ' events' + (shown.length > pageSize ? ', ' + (from + 1) + ' to ' + to + ' shown' : '');
    }
    function showFrame() {
      var frame = Number(this.getAttribute('data-frame')), at = 0;
      if (frames.list) { while (at < length && frames.list[at] < frame) ++at; } else { at = frame - frames.first; }
      var half = Math.max(10, Math.round(length / 40));
      setView(at - half, at + half);
      document.getElementById('strip-section').scrollIntoView();
    }
    kindSelect.addEventListener('change', filterEvents);
    idInput.addEventListener('input', filterEvents);

    // The worst moments, where the sequence's images exist.
    if (data.thumbnails && data.thumbnails.length) {
      var thumbs = section('Worst moments', 'thumbnails');
      thumbs.appendChild(el('div', { class: 'thumbs' }, data.thumbnails.map(function (t) {
        return el('figure', { class: 'thumb', title: 'show this frame in the strip and the timelines', 'data-frame': t.frame, onclick: showFrame },
          el('img', { src: t.src, alt: t.what, width: 480 }), el('figcaption', { text: t.what }));
      })));
      page.insertBefore(thumbs, stripSection);
    }

    settingsTable(data.settings);
    var resizeTimer = null;
    window.addEventListener('resize', function () {
      clearTimeout(resizeTimer);
      resizeTimer = setTimeout(function () { listeners.forEach(function (f) { f(); }); }, 100);
    });
    setView(0, length);
    filterEvents();
  }

  // The eight curves over the 19 thresholds, in the reference's colours.
  function drawHota(container) {
    var colours = { HOTA: '#d62728', DetA: '#1f77b4', AssA: '#2ca02c', DetRe: '#1f77b4', DetPr: '#1f77b4', AssRe: '#2ca02c', AssPr: '#2ca02c', LocA: '#000000' };
    var dashes = { DetRe: '6 3', DetPr: '2 2', AssRe: '6 3', AssPr: '2 2' };
    var W = 520, H = 340, L = 46, T = 12, PW = 300, PH = 280;
    var svg = sv('svg', { width: W, height: H, class: 'hota', role: 'img' });
    var x = function (a) { return L + a * PW; }, y = function (v) { return T + (1 - v) * PH; };
    for (var t = 0; t <= 1.0001; t += 0.2) {
      svg.appendChild(sv('line', { x1: x(0), x2: x(1), y1: y(t), y2: y(t), class: 'grid' }));
      svg.appendChild(sv('text', { x: L - 6, y: y(t) + 4, 'text-anchor': 'end', class: 'tick', text: t.toFixed(1) }));
      svg.appendChild(sv('text', { x: x(t), y: T + PH + 14, 'text-anchor': 'middle', class: 'tick', text: t.toFixed(1) }));
    }
    svg.appendChild(sv('text', { x: x(0.5), y: T + PH + 30, 'text-anchor': 'middle', class: 'label', text: 'alpha (IoU threshold)' }));
    var alphas = data.hota.alpha;
    var curves = data.hota.curves.slice(1).concat(data.hota.curves.slice(0, 1));
    curves.forEach(function (c) {
      var d = '';
      c.values.forEach(function (v, i) {
        if (v !== null) d += (d ? 'L' : 'M') + x(alphas[i]).toFixed(1) + ' ' + y(v).toFixed(1);
      });
      svg.appendChild(sv('path', { d: d, fill: 'none', stroke: colours[c.name] || '#333', 'stroke-width': c.name === 'HOTA' ? 2.5 : 2, 'stroke-dasharray': dashes[c.name] || null, class: 'curve' }));
    });
    data.hota.curves.forEach(function (c, k) {
      var mean = 0, n = 0;
      c.values.forEach(function (v) { if (v !== null) { mean += v; ++n; } });
      var ly = T + 10 + k * 18;
      svg.appendChild(sv('line', { x1: L + PW + 20, x2: L + PW + 44, y1: ly, y2: ly, stroke: colours[c.name] || '#333', 'stroke-width': 2, 'stroke-dasharray': dashes[c.name] || null }));
      svg.appendChild(sv('text', { x: L + PW + 50, y: ly + 4, class: 'label', text: c.name + ' (' + (n ? (mean / n).toFixed(2) : 'n/a') + ')' }));
    });
    container.appendChild(svg);
  }

  if (data.kind === 'index') index(); else sequencePage();
}());

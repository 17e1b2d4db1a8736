// SPDX-License-Identifier: MIT
// The sky chart of the page: the constellations' boundaries of the built-in
// table, in the table's own frame (B1875.0), and the objects of a run as dots
// where the run looked them up. The view is equirectangular, right ascension
// increasing to the left as on a sky map; degrees of right ascension and of
// declination have the same length on the chart.
//
// The boundaries come from the table's rows alone. Each row claims a strip
// (right ascension from its lower limit up to its upper one, declination from
// its lower limit up), searched from the top, so every boundary is a line of
// constant right ascension or declination through the rows' limits: the
// limits cut the sky into cells, each cell's centre finds its constellation,
// and a boundary runs wherever two neighbouring cells differ.
'use strict';

var SkyChart = (function () {
  var whatWritten = 0;
  var whatKept = 1;
  var whatNone = 2;
  // Okabe and Ito's colours, told apart with any colour vision.
  var colours = ['#0072b2', '#8c8c8c', '#d55e00'];
  var discsUpTo = 30000;  // more objects in view: drawn as density

  // The rows' texts, 44 characters each: "  RA low,  RA up, Dec low,Abb,Name        ",
  // right ascension in degrees. Row 1 claims no constellation (blanks).
  function parseRows(text) {
    var rows = [];
    for (var at = 0; at + 44 <= text.length; at += 44) {
      var row = text.slice(at, at + 44);
      rows.push({
        raLow: Number(row.slice(0, 9)) / 15,
        raHigh: Number(row.slice(10, 18)) / 15,
        decLow: Number(row.slice(19, 27)),
        abbreviation: row.slice(28, 31),
      });
    }
    return rows;
  }

  function sortedUnique(values) {
    values.sort(function (a, b) { return a - b; });
    return values.filter(function (v, i) { return i === 0 || v !== values[i - 1]; });
  }

  // The first index i with values[i] > x, within [0, values.length].
  function above(values, x) {
    var low = 0;
    var high = values.length;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (values[middle] <= x) low = middle + 1; else high = middle;
    }
    return low;
  }

  function Regions(rows) {
    var constellations = [];
    var idOf = {};
    var rowConstellation = new Int16Array(rows.length + 1);  // by row number, from 1
    var raCuts = [0, 24];
    var decCuts = [-90, 90];
    rows.forEach(function (row, i) {
      var id = -1;
      if (row.abbreviation.trim() !== '') {
        if (!(row.abbreviation in idOf)) {
          idOf[row.abbreviation] = constellations.length;
          constellations.push({ abbreviation: row.abbreviation });
        }
        id = idOf[row.abbreviation];
      }
      rowConstellation[i + 1] = id;
      raCuts.push(row.raLow, row.raHigh);
      decCuts.push(row.decLow);
    });
    raCuts = sortedUnique(raCuts.filter(function (v) { return v >= 0 && v <= 24; }));
    decCuts = sortedUnique(decCuts.filter(function (v) { return v >= -90 && v <= 90; }));
    var columns = raCuts.length - 1;
    var bands = decCuts.length - 1;
    var cell = new Int16Array(columns * bands);  // [column * bands + band]
    for (var c = 0; c < columns; c++) {
      var ra = (raCuts[c] + raCuts[c + 1]) / 2;
      for (var b = 0; b < bands; b++) {
        var dec = (decCuts[b] + decCuts[b + 1]) / 2;
        var id = -1;
        for (var r = 1; r < rows.length; r++) {
          var row = rows[r];
          if (row.raLow <= ra && row.raHigh > ra && row.decLow <= dec) { id = rowConstellation[r + 1]; break; }
        }
        cell[c * bands + b] = id;
      }
    }
    this.constellations = constellations;
    this.idOf = idOf;
    this.rowConstellation = rowConstellation;
    this.raCuts = raCuts;
    this.decCuts = decCuts;
    this.columns = columns;
    this.bands = bands;
    this.cell = cell;
    this.segments = this.boundaries();
    this.measure();
  }

  // The constellation whose region holds a position (-1 for none).
  Regions.prototype.at = function (ra, dec) {
    if (!(ra >= 0 && ra < 24 && dec >= -90 && dec <= 90)) return -1;
    var c = Math.min(this.columns - 1, above(this.raCuts, ra) - 1);
    var b = Math.min(this.bands - 1, Math.max(0, above(this.decCuts, dec) - 1));
    return this.cell[c * this.bands + b];
  };

  // The boundaries as segments [ra1, dec1, ra2, dec2, ...], neighbouring
  // pieces on one line joined; the line at 0h is the one at 24h.
  Regions.prototype.boundaries = function () {
    var out = [];
    var columns = this.columns;
    var bands = this.bands;
    var cell = this.cell;
    var c;
    var b;
    for (c = 0; c < columns; c++) {  // the line left of column c, at raCuts[c]
      var left = (c + columns - 1) % columns;
      var start = -1;
      for (b = 0; b <= bands; b++) {
        var differs = b < bands && cell[left * bands + b] !== cell[c * bands + b];
        if (differs && start < 0) start = b;
        if (!differs && start >= 0) {
          out.push(this.raCuts[c], this.decCuts[start], this.raCuts[c], this.decCuts[b]);
          start = -1;
        }
      }
    }
    for (b = 1; b < bands; b++) {  // the line below band b, at decCuts[b]
      var from = -1;
      for (c = 0; c <= columns; c++) {
        var different = c < columns && cell[c * bands + b - 1] !== cell[c * bands + b];
        if (different && from < 0) from = c;
        if (!different && from >= 0) {
          out.push(this.raCuts[from], this.decCuts[b], this.raCuts[c], this.decCuts[b]);
          from = -1;
        }
      }
    }
    return new Float32Array(out);
  };

  // For each constellation: the place for its label (the point of a half-degree
  // raster farthest from the region's edge and from the chart's), its extent
  // (as right ascension from a start, across 0h where it lies across it) and
  // its area on the raster.
  Regions.prototype.measure = function () {
    var width = 720;
    var height = 360;
    var columnOf = new Int32Array(width);
    var bandOf = new Int32Array(height);
    var x;
    var y;
    for (x = 0; x < width; x++) columnOf[x] = Math.min(this.columns - 1, above(this.raCuts, 24 - (x + 0.5) / 30) - 1);
    for (y = 0; y < height; y++) bandOf[y] = Math.max(0, above(this.decCuts, 90 - (y + 0.5) / 2) - 1);
    var id = new Int16Array(width * height);
    for (y = 0; y < height; y++) {
      for (x = 0; x < width; x++) id[y * width + x] = this.cell[columnOf[x] * this.bands + bandOf[y]];
    }
    // Chamfer distance (3 along, 4 across) to the nearest other region or the chart's edge.
    var far = new Int32Array(width * height);
    var big = 1 << 28;
    for (y = 0; y < height; y++) {
      for (x = 0; x < width; x++) {
        var i = y * width + x;
        var edge = x === 0 || y === 0 || x === width - 1 || y === height - 1 ||
          id[i - 1] !== id[i] || id[i + 1] !== id[i] || id[i - width] !== id[i] || id[i + width] !== id[i];
        far[i] = edge ? 3 : big;
      }
    }
    var pass = function (fromX, toX, stepX, fromY, toY, stepY) {
      for (var yy = fromY; yy !== toY; yy += stepY) {
        for (var xx = fromX; xx !== toX; xx += stepX) {
          var j = yy * width + xx;
          if (far[j] === 3) continue;
          var px = xx - stepX;
          var py = yy - stepY;
          if (px >= 0 && px < width) far[j] = Math.min(far[j], far[j - stepX] + 3);
          if (py >= 0 && py < height) {
            far[j] = Math.min(far[j], far[j - stepY * width] + 3);
            if (px >= 0 && px < width) far[j] = Math.min(far[j], far[j - stepY * width - stepX] + 4);
            var nx = xx + stepX;
            if (nx >= 0 && nx < width) far[j] = Math.min(far[j], far[j - stepY * width + stepX] + 4);
          }
        }
      }
    };
    pass(0, width, 1, 0, height, 1);
    pass(width - 1, -1, -1, height - 1, -1, -1);
    var count = this.constellations.length;
    var best = new Int32Array(count).fill(-1);
    var area = new Float64Array(count);
    var covered = [];
    for (var k = 0; k < count; k++) covered.push(new Uint8Array(width));
    for (y = 0; y < height; y++) {
      for (x = 0; x < width; x++) {
        var at = y * width + x;
        var which = id[at];
        if (which < 0) continue;
        area[which] += Math.cos((90 - (y + 0.5) / 2) * Math.PI / 180);
        covered[which][x] = 1;
        if (best[which] < 0 || far[at] > far[best[which]]) best[which] = at;
      }
    }
    for (var n = 0; n < count; n++) {
      var place = best[n];
      var info = this.constellations[n];
      info.labelRa = 24 - ((place % width) + 0.5) / 30;
      info.labelDec = 90 - (Math.floor(place / width) + 0.5) / 2;
      info.area = area[n];
      // The extent: the columns it covers, across the widest gap of columns it does not.
      var columns = covered[n];
      var gapStart = 0;
      var gapLength = 0;
      for (var s = 0; s < width; s++) {
        if (columns[s]) continue;
        var length = 0;
        while (length < width && !columns[(s + length) % width]) length++;
        if (length > gapLength) { gapLength = length; gapStart = s; }
        if (s + length >= width) break;
        s += length;
      }
      // Raster columns run from 24h at x = 0 down to 0h; the region starts just after the gap.
      var firstX = (gapStart + gapLength) % width;
      var span = width - gapLength;
      info.raHigh = 24 - firstX / 30;
      info.raSpan = span / 30;
      var decTop = 90;
      var decBottom = -90;
      for (var yy2 = 0; yy2 < height; yy2++) {
        var any = false;
        for (var xx2 = 0; xx2 < width && !any; xx2++) any = id[yy2 * width + xx2] === n;
        if (any) { decTop = Math.min(decTop, 90 - yy2 / 2); break; }
      }
      for (var yy3 = height - 1; yy3 >= 0; yy3--) {
        var anyBelow = false;
        for (var xx3 = 0; xx3 < width && !anyBelow; xx3++) anyBelow = id[yy3 * width + xx3] === n;
        if (anyBelow) { decBottom = 90 - (yy3 + 1) / 2; break; }
      }
      info.decHigh = decTop;
      info.decLow = decBottom;
    }
  };

  // Right ascension from the view's centre, in hours within [-12, 12).
  function fromCentre(ra, centre) {
    var d = (ra - centre) % 24;
    if (d < -12) d += 24; else if (d >= 12) d -= 24;
    return d;
  }

  function Chart(canvas, rowsText) {
    this.canvas = canvas;
    this.regions = new Regions(parseRows(rowsText));
    this.objects = null;
    this.only = -1;        // one constellation alone, or -1
    this.view = null;      // {ra, dec, scale}: the centre and CSS pixels a degree
    this.onPick = null;
    this.onView = null;
    this.index = null;     // the objects in view by 16-pixel square, built when first asked
    this.drawn = 0;
    this.lastDrawMilliseconds = 0;
    this.counts = null;
    this.listen();
  }

  Chart.prototype.size = function () {
    var width = Math.max(200, this.canvas.clientWidth || 800);
    return { width: width, height: width / 2 };
  };

  Chart.prototype.whole = function () {
    return { ra: 12, dec: 0, scale: this.size().width / 360 };
  };

  // Keeps the view's declination within the sky and its scale from the whole sky to 40x.
  Chart.prototype.settle = function (view) {
    var size = this.size();
    var least = size.width / 360;
    view.scale = Math.min(least * 40, Math.max(least, view.scale));
    var halfHeight = size.height / 2 / view.scale;
    view.dec = halfHeight >= 90 ? 0 : Math.min(90 - halfHeight, Math.max(-90 + halfHeight, view.dec));
    view.ra = ((view.ra % 24) + 24) % 24;
    return view;
  };

  Chart.prototype.toScreen = function (ra, dec) {
    var size = this.size();
    var v = this.view;
    return {
      x: size.width / 2 - fromCentre(ra, v.ra) * 15 * v.scale,
      y: size.height / 2 - (dec - v.dec) * v.scale,
    };
  };

  Chart.prototype.fromScreen = function (x, y) {
    var size = this.size();
    var v = this.view;
    var ra = v.ra - (x - size.width / 2) / (15 * v.scale);
    return { ra: ((ra % 24) + 24) % 24, dec: v.dec - (y - size.height / 2) / v.scale };
  };

  // objects: {count, ra, dec (Float32Array), what (Uint8Array), constellation
  // (Int16Array, -1 for none), line (Float64Array), total (lines in the run)}.
  Chart.prototype.setObjects = function (objects) {
    this.objects = objects;
    this.only = -1;
    this.view = this.whole();
    this.draw();
  };

  Chart.prototype.clear = function () {
    this.objects = null;
    this.index = null;
  };

  Chart.prototype.showOnly = function (id) {
    this.only = id;
    if (id < 0) {
      this.view = this.whole();
    } else {
      var info = this.regions.constellations[id];
      var size = this.size();
      var spanDegrees = Math.max(info.raSpan * 15, 2);
      var decSpan = Math.max(info.decHigh - info.decLow, 2);
      this.view = this.settle({
        ra: info.raHigh - info.raSpan / 2,
        dec: (info.decHigh + info.decLow) / 2,
        scale: 0.85 * Math.min(size.width / spanDegrees, size.height / decSpan),
      });
    }
    this.draw();
  };

  Chart.prototype.zoomBy = function (factor, x, y) {
    var size = this.size();
    if (x === undefined) { x = size.width / 2; y = size.height / 2; }
    var before = this.fromScreen(x, y);
    var view = this.view;
    view.scale *= factor;
    // Keep the point under (x, y) where it was.
    view.ra = before.ra + (x - size.width / 2) / (15 * view.scale);
    view.dec = before.dec + (y - size.height / 2) / view.scale;
    this.view = this.settle(view);
    this.draw();
  };

  Chart.prototype.panBy = function (dx, dy) {
    var view = this.view;
    view.ra += dx / (15 * view.scale);
    view.dec += dy / view.scale;
    this.view = this.settle(view);
    this.draw();
  };

  // Draws the chart: the objects (discs, or density where there are many),
  // then the boundaries and the abbreviations over them. Returns the time taken.
  Chart.prototype.draw = function () {
    var started = performance.now();
    var canvas = this.canvas;
    var size = this.size();
    if (!this.view) this.view = this.whole();
    this.view = this.settle(this.view);
    var ratio = window.devicePixelRatio || 1;
    var deviceWidth = Math.round(size.width * ratio);
    var deviceHeight = Math.round(size.height * ratio);
    if (canvas.width !== deviceWidth || canvas.height !== deviceHeight) {
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
    }
    var context = canvas.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, deviceWidth, deviceHeight);
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    if (this.only >= 0) this.fillRegion(context, this.only, '#eef4fb');
    this.index = null;
    this.drawn = this.objects ? this.drawObjects(context, ratio, size) : 0;
    this.drawBoundaries(context, size);
    this.drawLabels(context, size);
    this.lastDrawMilliseconds = performance.now() - started;
    performance.measure('sky chart drawn', { start: started });
    canvas.dataset.drawn = String(this.drawn);
    if (this.onView) this.onView();
    return this.lastDrawMilliseconds;
  };

  Chart.prototype.visible = function (i) {
    var o = this.objects;
    if (this.only >= 0 && o.constellation[i] !== this.only) return false;
    var ra = o.ra[i];
    var dec = o.dec[i];
    return ra >= 0 && ra < 24 && dec >= -90 && dec <= 90;
  };

  Chart.prototype.drawObjects = function (context, ratio, size) {
    var o = this.objects;
    var v = this.view;
    var halfWidth = size.width / 2;
    var halfHeight = size.height / 2;
    var perHour = 15 * v.scale;
    var n = o.count;
    var inView = 0;
    var xs = new Float32Array(n);
    var ys = new Float32Array(n);
    var shown = new Uint8Array(n);
    for (var i = 0; i < n; i++) {
      if (!this.visible(i)) continue;
      var d = (o.ra[i] - v.ra) % 24;
      if (d < -12) d += 24; else if (d >= 12) d -= 24;
      var x = halfWidth - d * perHour;
      var y = halfHeight - (o.dec[i] - v.dec) * v.scale;
      if (x < -3 || y < -3 || x > size.width + 3 || y > size.height + 3) continue;
      xs[i] = x;
      ys[i] = y;
      shown[i] = 1;
      inView++;
    }
    this.screen = { xs: xs, ys: ys, shown: shown };
    if (inView <= discsUpTo) {
      // Kept first, then written, then those without a constellation on top.
      var radius = inView > 3000 ? 1.6 : 2.6;
      [whatKept, whatWritten, whatNone].forEach(function (what) {
        context.fillStyle = colours[what];
        context.beginPath();
        for (var k = 0; k < n; k++) {
          if (!shown[k] || o.what[k] !== what) continue;
          context.moveTo(xs[k] + radius, ys[k]);
          context.arc(xs[k], ys[k], radius, 0, 2 * Math.PI);
        }
        context.fill();
      });
      return inView;
    }
    // Density: each object counts on a square of 2 device pixels; each
    // pixel takes the mixed colour of its objects, the more the darker.
    var width = Math.round(size.width * ratio);
    var height = Math.round(size.height * ratio);
    var tally = [new Uint32Array(width * height), new Uint32Array(width * height), new Uint32Array(width * height)];
    for (var j = 0; j < n; j++) {
      if (!shown[j]) continue;
      var px = Math.floor(xs[j] * ratio);
      var py = Math.floor(ys[j] * ratio);
      if (px < 0 || py < 0 || px >= width - 1 || py >= height - 1) continue;
      var t = tally[o.what[j]];
      var at = py * width + px;
      t[at]++; t[at + 1]++; t[at + width]++; t[at + width + 1]++;
    }
    var most = 1;
    var total = new Uint32Array(width * height);
    for (var p = 0; p < total.length; p++) {
      var sum = tally[0][p] + tally[1][p] + tally[2][p];
      total[p] = sum;
      if (sum > most) most = sum;
    }
    var rgb = colours.map(function (c) { return [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)]; });
    var image = context.createImageData(width, height);
    var data = image.data;
    var logMost = Math.log(1 + most);
    for (var q = 0; q < total.length; q++) {
      var all = total[q];
      if (all === 0) continue;
      var r = 0;
      var g = 0;
      var b = 0;
      for (var w = 0; w < 3; w++) {
        var share = tally[w][q] / all;
        r += share * rgb[w][0]; g += share * rgb[w][1]; b += share * rgb[w][2];
      }
      var alpha = 0.45 + 0.55 * Math.log(1 + all) / logMost;
      data[4 * q] = 255 - alpha * (255 - r);
      data[4 * q + 1] = 255 - alpha * (255 - g);
      data[4 * q + 2] = 255 - alpha * (255 - b);
      data[4 * q + 3] = 255;
    }
    // Pixels without objects keep the chart's white (and a constellation's tint).
    var layer = document.createElement('canvas');
    layer.width = width;
    layer.height = height;
    var layerContext = layer.getContext('2d');
    layerContext.putImageData(image, 0, 0);
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.globalCompositeOperation = 'multiply';
    context.drawImage(layer, 0, 0);
    context.restore();
    return inView;
  };

  // Each segment of constant declination, split where it crosses the edge of the panorama.
  Chart.prototype.eachSegment = function (callback) {
    var segments = this.regions.segments;
    var v = this.view;
    for (var s = 0; s < segments.length; s += 4) {
      var ra1 = segments[s];
      var dec1 = segments[s + 1];
      var ra2 = segments[s + 2];
      var dec2 = segments[s + 3];
      if (ra1 === ra2) { callback(fromCentre(ra1, v.ra), dec1, fromCentre(ra1, v.ra), dec2); continue; }
      var d1 = fromCentre(ra1, v.ra);
      var d2 = d1 + (ra2 - ra1);
      if (d2 <= 12) { callback(d1, dec1, d2, dec2); continue; }
      callback(d1, dec1, 12, dec2);
      callback(-12, dec1, d2 - 24, dec2);
    }
  };

  Chart.prototype.drawBoundaries = function (context, size) {
    var v = this.view;
    var halfWidth = size.width / 2;
    var halfHeight = size.height / 2;
    context.strokeStyle = this.only >= 0 ? '#9aa5b1' : '#5f6b78';
    context.lineWidth = 0.8;
    context.beginPath();
    this.eachSegment(function (d1, dec1, d2, dec2) {
      context.moveTo(halfWidth - d1 * 15 * v.scale, halfHeight - (dec1 - v.dec) * v.scale);
      context.lineTo(halfWidth - d2 * 15 * v.scale, halfHeight - (dec2 - v.dec) * v.scale);
    });
    context.stroke();
    // The equator, faint.
    context.strokeStyle = '#c9ced4';
    context.setLineDash([4, 4]);
    context.beginPath();
    context.moveTo(0, halfHeight + v.dec * v.scale);
    context.lineTo(size.width, halfHeight + v.dec * v.scale);
    context.stroke();
    context.setLineDash([]);
    if (this.only >= 0) {
      context.strokeStyle = '#1b5fc1';
      context.lineWidth = 2;
      this.outlineRegion(context, this.only);
    }
  };

  // The cells of one constellation, filled or outlined.
  Chart.prototype.regionPath = function (context, id) {
    var regions = this.regions;
    var v = this.view;
    var size = this.size();
    context.beginPath();
    for (var c = 0; c < regions.columns; c++) {
      for (var b = 0; b < regions.bands; b++) {
        if (regions.cell[c * regions.bands + b] !== id) continue;
        var d1 = fromCentre(regions.raCuts[c], v.ra);
        var d2 = d1 + (regions.raCuts[c + 1] - regions.raCuts[c]);
        var top = size.height / 2 - (regions.decCuts[b + 1] - v.dec) * v.scale;
        var height = (regions.decCuts[b + 1] - regions.decCuts[b]) * v.scale;
        var pieces = d2 <= 12 ? [[d1, d2]] : [[d1, 12], [-12, d2 - 24]];
        pieces.forEach(function (piece) {
          var x1 = size.width / 2 - piece[1] * 15 * v.scale;
          var x2 = size.width / 2 - piece[0] * 15 * v.scale;
          context.rect(x1, top, x2 - x1 + 0.5, height + 0.5);
        });
      }
    }
  };

  Chart.prototype.fillRegion = function (context, id, colour) {
    this.regionPath(context, id);
    context.fillStyle = colour;
    context.fill();
  };

  // The edge of one constellation: each side of its cells that borders another.
  Chart.prototype.outlineRegion = function (context, id) {
    var regions = this.regions;
    var v = this.view;
    var size = this.size();
    var bands = regions.bands;
    var columns = regions.columns;
    var cell = regions.cell;
    var x = function (ra) { return size.width / 2 - fromCentre(ra, v.ra) * 15 * v.scale; };
    var y = function (dec) { return size.height / 2 - (dec - v.dec) * v.scale; };
    context.beginPath();
    for (var c = 0; c < columns; c++) {
      for (var b = 0; b < bands; b++) {
        if (cell[c * bands + b] !== id) continue;
        var raLow = regions.raCuts[c];
        var raHigh = regions.raCuts[c + 1];
        var decLow = regions.decCuts[b];
        var decHigh = regions.decCuts[b + 1];
        var xLow = x(raLow);
        var xHigh = xLow - (raHigh - raLow) * 15 * v.scale;
        if (cell[((c + columns - 1) % columns) * bands + b] !== id) { context.moveTo(xLow, y(decLow)); context.lineTo(xLow, y(decHigh)); }
        if (cell[((c + 1) % columns) * bands + b] !== id) { context.moveTo(xHigh, y(decLow)); context.lineTo(xHigh, y(decHigh)); }
        if (b === 0 || cell[c * bands + b - 1] !== id) { context.moveTo(xLow, y(decLow)); context.lineTo(xHigh, y(decLow)); }
        if (b === bands - 1 || cell[c * bands + b + 1] !== id) { context.moveTo(xLow, y(decHigh)); context.lineTo(xHigh, y(decHigh)); }
      }
    }
    context.stroke();
  };

  Chart.prototype.drawLabels = function (context, size) {
    var fontSize = size.width < 600 ? 9 : 11;
    context.font = '600 ' + fontSize + 'px system-ui, sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.lineJoin = 'round';
    var placed = [];
    var self = this;
    var order = this.regions.constellations.map(function (c, i) { return i; });
    order.sort(function (a, b) { return self.regions.constellations[b].area - self.regions.constellations[a].area; });
    if (this.only >= 0) order = [this.only].concat(order.filter(function (i) { return i !== self.only; }));
    order.forEach(function (id) {
      var info = self.regions.constellations[id];
      var at = self.toScreen(info.labelRa, info.labelDec);
      var halfWidth = context.measureText(info.abbreviation).width / 2 + 2;
      var halfHeight = fontSize / 2 + 1;
      if (at.x - halfWidth < 0 || at.x + halfWidth > size.width || at.y - halfHeight < 0 || at.y + halfHeight > size.height) return;
      for (var k = 0; k < placed.length; k++) {
        var p = placed[k];
        if (Math.abs(p.x - at.x) < p.w + halfWidth && Math.abs(p.y - at.y) < p.h + halfHeight) return;
      }
      placed.push({ x: at.x, y: at.y, w: halfWidth, h: halfHeight });
      context.lineWidth = 3;
      context.strokeStyle = 'rgba(255,255,255,0.9)';
      context.strokeText(info.abbreviation, at.x, at.y);
      context.fillStyle = id === self.only ? '#0b3d91' : '#243040';
      context.fillText(info.abbreviation, at.x, at.y);
    });
    this.labelsPlaced = placed.length;
  };

  // The object nearest to (x, y) in CSS pixels, within 10 pixels; -1 for none.
  Chart.prototype.pick = function (x, y) {
    if (!this.objects || !this.screen) return -1;
    var screen = this.screen;
    var n = this.objects.count;
    var cellSize = 16;
    var size = this.size();
    var columns = Math.ceil(size.width / cellSize) + 2;
    var rows = Math.ceil(size.height / cellSize) + 2;
    if (!this.index) {
      // The objects in view by square: a counting sort of their squares.
      var square = new Int32Array(n).fill(-1);
      var starts = new Int32Array(columns * rows + 1);
      for (var i = 0; i < n; i++) {
        if (!screen.shown[i]) continue;
        var sx = Math.min(columns - 1, Math.max(0, Math.floor(screen.xs[i] / cellSize) + 1));
        var sy = Math.min(rows - 1, Math.max(0, Math.floor(screen.ys[i] / cellSize) + 1));
        square[i] = sy * columns + sx;
        starts[square[i] + 1]++;
      }
      for (var s = 0; s < columns * rows; s++) starts[s + 1] += starts[s];
      var filled = starts.slice(0, columns * rows);
      var members = new Int32Array(starts[columns * rows]);
      for (var m = 0; m < n; m++) if (square[m] >= 0) members[filled[square[m]]++] = m;
      this.index = { starts: starts, members: members };
    }
    var index = this.index;
    var cx = Math.floor(x / cellSize) + 1;
    var cy = Math.floor(y / cellSize) + 1;
    var best = -1;
    var bestDistance = 100;  // 10 pixels, squared
    for (var qy = cy - 1; qy <= cy + 1; qy++) {
      for (var qx = cx - 1; qx <= cx + 1; qx++) {
        if (qx < 0 || qy < 0 || qx >= columns || qy >= rows) continue;
        var q = qy * columns + qx;
        for (var k = index.starts[q]; k < index.starts[q + 1]; k++) {
          var object = index.members[k];
          var dx = screen.xs[object] - x;
          var dy = screen.ys[object] - y;
          var distance = dx * dx + dy * dy;
          if (distance < bestDistance) { bestDistance = distance; best = object; }
        }
      }
    }
    return best;
  };

  Chart.prototype.listen = function () {
    var self = this;
    var canvas = this.canvas;
    var dragging = null;
    function local(event) {
      var box = canvas.getBoundingClientRect();
      return { x: event.clientX - box.left, y: event.clientY - box.top };
    }
    canvas.addEventListener('pointerdown', function (event) {
      var at = local(event);
      dragging = { x: at.x, y: at.y, moved: false, id: event.pointerId };
    });
    canvas.addEventListener('pointermove', function (event) {
      var at = local(event);
      if (dragging && dragging.id === event.pointerId && (event.buttons & 1 || event.pointerType === 'touch')) {
        var dx = at.x - dragging.x;
        var dy = at.y - dragging.y;
        if (dragging.moved || dx * dx + dy * dy > 16) {
          if (!dragging.moved) canvas.setPointerCapture(event.pointerId);
          dragging.moved = true;
          dragging.x = at.x;
          dragging.y = at.y;
          if (self.view.scale > self.whole().scale * 1.001 || dx !== 0) self.panBy(dx, dy);
        }
        return;
      }
      if (event.pointerType === 'mouse' && self.onPick) self.onPick(self.pick(at.x, at.y));
    });
    canvas.addEventListener('pointerup', function (event) {
      var at = local(event);
      if (dragging && !dragging.moved && self.onPick) self.onPick(self.pick(at.x, at.y));
      dragging = null;
    });
    canvas.addEventListener('pointercancel', function () { dragging = null; });
    canvas.addEventListener('dblclick', function (event) {
      var at = local(event);
      self.zoomBy(2, at.x, at.y);
    });
  };

  return {
    create: function (canvas, rowsText) { return new Chart(canvas, rowsText); },
    colours: colours,
    whatWritten: whatWritten,
    whatKept: whatKept,
    whatNone: whatNone,
  };
})();

// SPDX-License-Identifier: MIT
// The page's worker: runs the core (compiled to WebAssembly, put after this
// script by the build) on the chosen file, read in blocks, never whole;
// NEW.VNX kept in parts for the download, or sent on part by part to the
// page for the file picked; each line's outcome kept for the sky chart.
'use strict';

var Module = {
  onRuntimeInitialized: function () {
    // The boundary table's rows, for the page's sky chart.
    var start = _skymarks_boundary_rows();
    var rows = latin1(HEAPU8.subarray(start, start + 358 * 44));
    self.postMessage({ type: 'ready', rows: rows });
  },
};

var skymarksRun = null;  // the conversion in progress

// The file's blocks: the File is read a slice of 4 MiB at a time, and the
// core's blocks are taken from the slice.
function sourceReader(file) {
  var reader = new FileReaderSync();
  var sliceSize = 4 << 20;
  var at = 0;          // bytes of the file taken
  var held = new Uint8Array(0);
  var heldAt = 0;
  var sent = 0;
  var markAt = -1;     // where in the file the first Ctrl-Z stands, once seen
  function slice(from, to) {
    return new Uint8Array(reader.readAsArrayBuffer(file.slice(from, to)));
  }
  function take(size) {
    if (heldAt === held.length) {
      var from = at;
      held = slice(from, Math.min(file.size, from + sliceSize));
      heldAt = 0;
    }
    var taken = held.subarray(heldAt, Math.min(held.length, heldAt + size));
    if (markAt < 0) {
      var mark = taken.indexOf(26);
      if (mark >= 0) markAt = at + mark;
    }
    heldAt += taken.length;
    at += taken.length;
    return taken;
  }
  return {
    markAt: function () { return markAt; },
    open: function () {
      slice(0, Math.min(1, file.size));  // fails when the file cannot be read any more
    },
    read: function (size) {
      var raw = take(size);
      if (at - sent >= (1 << 20) || at === file.size) {
        sent = at;
        self.postMessage({ type: 'progress', done: at, total: file.size });
      }
      return raw;
    },
  };
}

function bytesAt(pointer, size) {
  return HEAPU8.slice(pointer, pointer + size);
}

function latin1(bytes) {
  var text = '';
  for (var i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

Module.skymarksPage = {
  openSource: function () {
    try {
      skymarksRun.source.open();
      return 0;
    } catch (e) {
      return -1;
    }
  },
  readBlock: function (buffer, size) {
    try {
      var bytes = skymarksRun.source.read(size);
      HEAPU8.set(bytes, buffer);
      return bytes.length;
    } catch (e) {
      return -1;
    }
  },
  writeBytes: function (pointer, size) {
    var bytes = bytesAt(pointer, size);
    if (skymarksRun.firstBytes.length < 65536) {
      skymarksRun.firstBytes = skymarksRun.firstBytes.concat(Array.from(bytes.subarray(0, 65536)));
    }
    if (skymarksRun.streamParts) {
      // Straight on to the page, which writes it to the file picked.
      self.postMessage({ type: 'part', bytes: bytes }, [bytes.buffer]);
    } else {
      skymarksRun.parts.push(new Blob([bytes]));
    }
  },
  count: function (abbreviation, name, lines) {
    skymarksRun.counts.push({
      abbreviation: UTF8ToString(abbreviation),
      name: UTF8ToString(name).replace(/ +$/, ''),
      lines: lines,
    });
  },
  lines: function (ra, dec, what, row, number, offset, count) {
    skymarksRun.objects.add(HEAPF32.subarray(ra >> 2, (ra >> 2) + count), HEAPF32.subarray(dec >> 2, (dec >> 2) + count),
      HEAPU8.subarray(what, what + count), HEAPU16.subarray(row >> 1, (row >> 1) + count),
      HEAPF64.subarray(number >> 3, (number >> 3) + count), HEAPF64.subarray(offset >> 3, (offset >> 3) + count));
  },
  outcome: function (completed, message, messageSize, refused, refusedSize, failureNumber, lineNumber, endedByMark,
                     summary, summarySize) {
    var run = skymarksRun;
    run.completed = completed === 1;
    run.message = new TextDecoder('utf-8').decode(bytesAt(message, messageSize));
    run.refused = new TextDecoder('utf-8').decode(bytesAt(refused, refusedSize));
    run.failureNumber = failureNumber;
    run.lineNumber = lineNumber;
    var s = HEAPF64.subarray(summary >> 3, (summary >> 3) + summarySize);
    run.summary = {
      linesRead: s[0], linesWritten: s[1], fieldsWritten: s[2], fieldsKept: s[3], offTheSphere: s[4],
      unreadable: s[5], endedByMark: endedByMark === 1, lineFeedEnds: s[6] === 1, byteOrderMark: s[7] === 1,
    };
  },
};

// The objects for the chart: every line up to `limit`, then a sample of the
// lines, each line as likely to be in it as any other (a reservoir).
function objectStore(limit) {
  var kinds = { ra: Float32Array, dec: Float32Array, what: Uint8Array, row: Uint16Array, line: Float64Array,
    offset: Float64Array };
  var arrays = {};
  var capacity = 0;
  var count = 0;
  var seen = 0;
  var seed = 2463534242;
  function random() {  // xorshift32: the same sample for the same catalog
    seed ^= seed << 13; seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5; seed >>>= 0;
    return seed / 4294967296;
  }
  function grow(least) {
    var next = Math.min(limit, Math.max(least, capacity * 2, 65536));
    Object.keys(kinds).forEach(function (name) {
      var bigger = new kinds[name](next);
      if (arrays[name]) bigger.set(arrays[name].subarray(0, count));
      arrays[name] = bigger;
    });
    capacity = next;
  }
  return {
    add: function (ra, dec, what, row, line, offset) {
      var given = { ra: ra, dec: dec, what: what, row: row, line: line, offset: offset };
      var n = ra.length;
      var direct = Math.min(n, limit - count);
      if (direct > 0) {
        if (count + direct > capacity) grow(count + direct);
        Object.keys(kinds).forEach(function (name) { arrays[name].set(given[name].subarray(0, direct), count); });
        count += direct;
      }
      for (var i = direct; i < n; i++) {
        var slot = Math.floor(random() * (seen + i + 1));
        if (slot >= limit) continue;
        arrays.ra[slot] = ra[i]; arrays.dec[slot] = dec[i]; arrays.what[slot] = what[i];
        arrays.row[slot] = row[i]; arrays.line[slot] = line[i]; arrays.offset[slot] = offset[i];
      }
      seen += n;
    },
    // The arrays, trimmed, with the number of lines they were taken from.
    take: function () {
      var taken = { count: count, total: seen };
      Object.keys(kinds).forEach(function (name) {
        taken[name] = arrays[name] ? arrays[name].slice(0, count) : new kinds[name](0);
      });
      arrays = {};
      return taken;
    },
  };
}

// Where a Ctrl-Z ended the catalog: the line it stands in and how many lines
// after it were not read (counting a CR, a CR LF or an LF alone as a line's end).
function afterMark(file, markAt, linesRead) {
  var reader = new FileReaderSync();
  var before = markAt > 0 ? new Uint8Array(reader.readAsArrayBuffer(file.slice(markAt - 1, markAt)))[0] : 10;
  var startsLine = before === 13 || before === 10;
  var ends = 0;
  var last = 26;
  var previous = 26;
  for (var at = markAt + 1; at < file.size; at += 4 << 20) {
    var bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, Math.min(file.size, at + (4 << 20)))));
    for (var i = 0; i < bytes.length; i++) {
      var b = bytes[i];
      if (b === 13 || (b === 10 && previous !== 13)) ends++;
      previous = b;
    }
    if (bytes.length) last = bytes[bytes.length - 1];
  }
  var tail = file.size > markAt + 1 && last !== 13 && last !== 10 ? 1 : 0;
  return { markLine: startsLine ? linesRead + 1 : linesRead, linesAfterMark: ends + tail };
}

// Bytes on the core's heap, released by the caller.
function onHeap(bytes) {
  var pointer = _malloc(Math.max(1, bytes.length));
  HEAPU8.set(bytes, pointer);
  return pointer;
}

self.onmessage = function (event) {
  var request = event.data;
  if (request.type === 'check') {
    var name = new TextEncoder().encode(request.name);
    var value = Uint8Array.from(request.value, function (c) { return c.charCodeAt(0) & 255; });
    var at = [onHeap(name), onHeap(value)];
    var accepted = _skymarks_check_option(at[0], name.length, at[1], value.length) === 1;
    at.forEach(function (p) { _free(p); });
    self.postMessage({ type: 'checked', name: request.name, value: request.value, accepted: accepted });
    return;
  }
  if (request.type !== 'convert') return;
  skymarksRun = {
    streamParts: request.streamParts,
    source: sourceReader(request.file),
    parts: [],
    firstBytes: [],
    counts: [],
    objects: objectStore(request.objectLimit || (1 << 21)),
    completed: false,
    message: '',
    refused: '',
    failureNumber: 0,
    lineNumber: 0,
    summary: null,
  };
  var options = request.options;
  var given = [
    new TextEncoder().encode(request.file.name),
    new TextEncoder().encode(options.field),
    new TextEncoder().encode(options.write),
    new TextEncoder().encode(options.overwrite),
    Uint8Array.from(options.prefix, function (c) { return c.charCodeAt(0); }),
    new TextEncoder().encode(options.equinox),
  ];
  var pointers = given.map(onHeap);
  var started = performance.now();
  try {
    _skymarks_convert_page(pointers[0], given[0].length, pointers[1], given[1].length, pointers[2], given[2].length,
                           pointers[3], given[3].length, pointers[4], given[4].length, pointers[5], given[5].length, 1);
  } finally {
    pointers.forEach(function (p) { _free(p); });
  }
  var run = skymarksRun;
  skymarksRun = null;
  if (run.summary && run.summary.endedByMark && run.source.markAt() >= 0) {
    var mark = afterMark(request.file, run.source.markAt(), run.summary.linesRead);
    run.summary.markLine = mark.markLine;
    run.summary.linesAfterMark = mark.linesAfterMark;
  }
  var objects = run.completed ? run.objects.take() : null;
  if (objects && run.summary.byteOrderMark) {
    // NEW.VNX begins with the mark, before its first line.
    for (var i = 0; i < objects.count; i++) objects.offset[i] += 3;
  }
  var reply = {
    type: 'done',
    completed: run.completed,
    message: run.message,
    failure: run.completed ? null : { number: run.failureNumber, line: run.lineNumber, option: run.refused },
    summary: run.summary,
    counts: run.counts,
    objects: objects,
    output: run.completed && !run.streamParts ? new Blob(run.parts, { type: 'application/octet-stream' }) : null,
    firstOutput: latin1(Uint8Array.from(run.firstBytes)),
    milliseconds: performance.now() - started,
  };
  var moved = objects ? [objects.ra.buffer, objects.dec.buffer, objects.what.buffer, objects.row.buffer,
    objects.line.buffer, objects.offset.buffer] : [];
  self.postMessage(reply, moved);
};

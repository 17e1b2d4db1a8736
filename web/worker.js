// SPDX-License-Identifier: MIT
// The page's worker: runs the core (compiled to WebAssembly, put after this
// script by the build) on the chosen file, read in blocks, never whole.
'use strict';

var Module = {
  onRuntimeInitialized: function () {
    // The boundary table's rows, for the page's sky chart.
    var rows = latin1(HEAPU8.subarray(_skymarks_boundary_rows(), _skymarks_boundary_rows() + 358 * 44));
    self.postMessage({ type: 'ready', rows: rows });
  },
};

var skymarksRun = null;  // the conversion in progress

// The file's blocks: the File is read a slice of 4 MiB at a time, and the
// core's blocks are taken from the slice; with `unix2dos` each LF not
// preceded by a CR becomes CR LF on the way.
function sourceReader(file, unix2dos) {
  var reader = new FileReaderSync();
  var sliceSize = 4 << 20;
  var at = 0;          // bytes of the file taken
  var held = new Uint8Array(0);
  var heldAt = 0;
  var lastByte = -1;
  var sent = 0;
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
    heldAt += taken.length;
    at += taken.length;
    return taken;
  }
  return {
    open: function () {
      slice(0, Math.min(1, file.size));  // fails when the file cannot be read any more
    },
    read: function (size) {
      var raw = take(unix2dos ? size >> 1 : size);
      if (at - sent >= (1 << 20) || at === file.size) {
        sent = at;
        self.postMessage({ type: 'progress', done: at, total: file.size });
      }
      if (!unix2dos) return raw;
      var out = new Uint8Array(raw.length * 2);
      var n = 0;
      for (var i = 0; i < raw.length; i++) {
        var b = raw[i];
        if (b === 10 && lastByte !== 13) out[n++] = 13;
        out[n++] = b;
        lastByte = b;
      }
      return out.subarray(0, n);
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
  outcome: function (completed, message, messageSize, transcript, transcriptSize) {
    skymarksRun.completed = completed === 1;
    skymarksRun.message = new TextDecoder('utf-8').decode(bytesAt(message, messageSize));
    skymarksRun.transcript = new TextDecoder('utf-8').decode(bytesAt(transcript, transcriptSize));
  },
};

// Bytes on the core's heap, released by the caller.
function onHeap(bytes) {
  var pointer = _malloc(Math.max(1, bytes.length));
  HEAPU8.set(bytes, pointer);
  return pointer;
}

self.onmessage = function (event) {
  var request = event.data;
  if (request.type !== 'convert') return;
  skymarksRun = {
    streamParts: request.streamParts,
    source: sourceReader(request.file, request.unix2dos),
    parts: [],
    firstBytes: [],
    counts: [],
    completed: false,
    message: '',
    transcript: '',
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
                           pointers[3], given[3].length, pointers[4], given[4].length, pointers[5], given[5].length);
  } finally {
    pointers.forEach(function (p) { _free(p); });
  }
  var run = skymarksRun;
  skymarksRun = null;
  self.postMessage({
    type: 'done',
    completed: run.completed,
    message: run.message,
    transcript: run.transcript,
    counts: run.counts,
    output: run.completed && !run.streamParts ? new Blob(run.parts, { type: 'application/octet-stream' }) : null,
    firstOutput: latin1(Uint8Array.from(run.firstBytes)),
    milliseconds: performance.now() - started,
  });
};

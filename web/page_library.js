// SPDX-License-Identifier: MIT
// The worker's side of the core's entry (src/entry/page_main.cpp and the page's
// files, src/platform/web/page_files.cpp):
// each call goes to Module.skymarksPage, which the worker sets up.
mergeInto(LibraryManager.library, {
  skymarks_open_source: function () {
    return Module['skymarksPage'].openSource();
  },
  skymarks_read_block: function (buffer, size) {
    return Module['skymarksPage'].readBlock(buffer, size);
  },
  skymarks_write_bytes: function (bytes, size) {
    Module['skymarksPage'].writeBytes(bytes, size);
  },
  skymarks_outcome: function (completed, message, messageSize, refused, refusedSize, failureNumber, lineNumber,
                              endedByMark, summary, summarySize) {
    Module['skymarksPage'].outcome(completed, message, messageSize, refused, refusedSize, failureNumber, lineNumber,
                                   endedByMark, summary, summarySize);
  },
  skymarks_lines: function (ra, dec, what, row, number, offset, count) {
    Module['skymarksPage'].lines(ra, dec, what, row, number, offset, count);
  },
  skymarks_count: function (abbreviation, name, lines) {
    Module['skymarksPage'].count(abbreviation, name, lines);
  },
});

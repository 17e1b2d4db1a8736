// SPDX-License-Identifier: MIT
// Text on Windows. Inside the program text is UTF-8: typed keys (read as
// UTF-16), piped answers (UTF-8 as they are, others read in the ANSI code
// page), the command line (read as UTF-16) and so the names of files, which
// go to the system as the UTF-16 names they are. A catalog's own text is
// single-byte, in the ANSI code page.
#include <cwchar>
#include <limits>

#include "platform/windows/windows_system.h"

namespace skymarks {

namespace {

int sizeOf(size_t size) {
  return size > static_cast<size_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(size);
}

// `bytes` in `codePage` as UTF-16; nothing when they are not well formed
// there (with MB_ERR_INVALID_CHARS in `flags`).
std::optional<std::wstring> wideOf(UINT codePage, DWORD flags, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = sizeOf(bytes.size());
  if (size < 0) return std::nullopt;
  const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length) != length) return std::nullopt;
  return wide;
}

// UTF-16 in `codePage`. UTF-8 takes neither flags nor a default character:
// for it every UTF-16 unit has bytes (a lone surrogate half becomes U+FFFD).
// Other code pages give their default character, "?", for a character they
// lack, and no look-alike in its place. Should the system fail it, each
// unit is "?": never fewer characters than were given.
std::string bytesOf(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = sizeOf(wide.size());
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = size < 0 ? 0
                              : ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length <= 0 ||
      ::WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, nullptr) != length) {
    return std::string(wide.size(), '?');
  }
  return bytes;
}

// The code page of a catalog's single-byte text: the ANSI code page, or,
// where the system has been set to take UTF-8 for it (a setting of
// Windows 10 and later that the manifest's "Legacy" cannot undo there), the
// ANSI code page of the system's locale.
UINT catalogCodePage() {
  const UINT ansi = ::GetACP();
  if (ansi != CP_UTF8) return ansi;
  wchar_t number[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, number, 8);
  const UINT system = length > 0 ? static_cast<UINT>(std::wcstoul(number, nullptr, 10)) : 0;
  return system != 0 && system != CP_UTF8 ? system : 1252;
}

}  // namespace

std::optional<std::wstring> wideFromUtf8(std::string_view text) { return wideOf(CP_UTF8, MB_ERR_INVALID_CHARS, text); }

std::string utf8FromWide(std::wstring_view wide) { return bytesOf(CP_UTF8, wide); }

bool isUtf8(std::string_view bytes) { return wideFromUtf8(bytes).has_value(); }

std::string utf8FromAnsi(std::string_view bytes) {
  const std::optional<std::wstring> wide = wideOf(catalogCodePage(), 0, bytes);
  return wide ? utf8FromWide(*wide) : std::string(bytes);
}

std::string catalogText(std::string_view text) {
  const std::optional<std::wstring> wide = wideFromUtf8(text);
  return wide ? bytesOf(catalogCodePage(), *wide) : std::string(text);
}

std::string shownCatalogText(std::string_view bytes) { return utf8FromAnsi(bytes); }

}  // namespace skymarks

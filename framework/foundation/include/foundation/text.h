// Text helpers: code pages, formatting, splitting, replacing, URL encoding, GUIDs.
//
// Texts inside the suite are UTF-8. GBK (code page 936) lives only at the
// boundaries of files and peers that are fixed as GBK; the helpers that read
// "GBK" text accept valid UTF-8 unchanged, so internal texts can be handed to
// them as they are. UTF-16 texts (for the window layer) are std::u16string.
// Code pages are named by number: 936 GBK, 65001 UTF-8, 0 the system code
// page (UTF-8 here).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using WideString = std::u16string;

// --- code pages ---
std::string Str_WideToMultiByte(const WideString& text, int codePage);
WideString Str_MultiByteToWide(const std::string& text, int codePage);
// Convert between two code pages (through UTF-16); empty when nothing converts.
std::string Str_ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage);
std::string Str_ChangeCodePage(const std::string& text, int fromCodePage, int toCodePage);
std::string Str_Utf8ToAnsi(const std::string& text);
WideString Str_GbkToWide(const std::string& text);
std::string Str_WideToGbk(const WideString& text);
// GBK (or already UTF-8) text to UTF-8.
std::string Str_GbkToUtf8(const std::string& text);
// UTF-8 text to GBK bytes, for GBK files and peers.
std::string Str_Utf8ToGbk(const std::string& text);
// UTF-8 to GBK with no-break spaces written as plain blanks.
std::string File_Utf8ToGbk(const std::string& text);
// Text of a GBK boundary (file or peer) into the suite's UTF-8: valid UTF-8
// stays as it is, anything else is read as GBK.
std::string Str_ToInternal(const std::string& text);
// The longest head of a UTF-8 text of at most `maxBytes` bytes that ends at a
// character boundary (fixed-width fields that hold a text cut to their width).
std::string Str_Utf8Prefix(const std::string& text, std::size_t maxBytes);
// Overwrite the bytes of a secret (a password) with zeros and empty the text.
void Str_SecureClear(std::string& text);

// --- numbers and formatting ---
std::string Str_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The trading core's name of the same formatting (a result of any length).
std::string Str_FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Str_FormatOne(const char* format, const std::string& text);
std::string Str_IntToDecString(int value);
// "%d" of the value (the same text as Str_IntToDecString).
std::string Str_FromInt(int value);
std::string Str_DoubleToString(int decimals, double value);
long Str_ToLong(const std::string& text);
double Str_ToDouble(const std::string& text);
// The decimal digits at the start of the text (after blanks) as a 32-bit
// number; 0 when there are none or they do not fit (no sign is read).
int Str_LeadingDigitsToInt(const std::string& text);
// True when every character is a digit, '.' or '-' (the empty text too); the
// form is not checked, so "-" and "1.2.3" pass while "1e5" and " 1" do not.
bool Str_IsNumber(const std::string& text);
// A new GUID as 32 hexadecimal digits; false when no random source is available.
bool Str_CreateGuid(std::string& out);

// --- text jobs ---
void Str_ReplaceAllInPlace(std::string& text, const std::string& search, const std::string& replacement);
std::string Str_ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
// Append the pieces of `text` between `delimiter`s to `out`; empty pieces stay.
void Str_Split(const std::string& delimiter, const std::string& text, std::vector<std::string>& out);
// Empties `out`, then appends every longest run of word characters of
// `text` in order: ASCII letters, digits and '_' (the class "[\w]+"); every
// other byte, a UTF-8 character's included, separates words. Any thread.
void Str_SplitWords(const std::string& text, std::vector<std::string>& out);
// The same split with the trading core's argument order.
inline void Str_SplitToVector(const std::string& text, const std::string& delimiter, std::vector<std::string>& out) {
  Str_Split(delimiter, text, out);
}
int Str_IndexOf(const std::vector<std::string>& list, const std::string& text);
// The recent-list form of a "/"-joined text: `name`, a "/" and `text`, or
// `name` alone when `text` is empty. Any thread; no errors.
std::string Str_PrependWithSlash(const std::string& name, const std::string& text);
// True when `needle` occurs in `text`, ASCII letters compared ignoring case
// (other bytes, a UTF-8 character's included, must match exactly); the empty
// needle occurs in every text. A quick search over a 256-entry shift table,
// without copying either text. Any thread; no errors.
bool Str_FindNoCase(std::string_view text, std::string_view needle);
bool Str_EqualsAnyOf4(const std::string& text, const std::string (&list)[4]);
WideString Str_AlignTwoWords(const std::string& text);
// URL-encode the UTF-8 form of the text; returns its UTF-8 byte count.
int Str_UrlEncode(const std::string& text, std::string& out);
// One value of a query (UTF-8): letters, digits and "-_.~" stay, a blank
// becomes "+", every other byte "%XX" ("&", "=", "|", "%" and "+" included),
// so the value can neither add parameters nor end early.
std::string Str_UrlEncodeComponent(const std::string& text);
bool Str_UrlDecode(const char* input, std::string& out, int maxSteps);

// --- paths ---
// A relative path of the Windows form ("system\error\x.txt") in the '/' form.
std::string Path_ToNative(std::string_view path);

// The C++ text of statements, joined from pieces without copying them: a
// statement's text becomes one piece of the statement around it, so nested
// statements cost time and memory in proportion to the text they make, and
// the whole text is written out once at the end.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace scriptcc {

class CodeText {
 public:
  CodeText() = default;
  CodeText(std::string text) { *this += std::move(text); }  // NOLINT: a text is a code text
  CodeText(const char* text) : CodeText(std::string(text)) {}

  CodeText& operator+=(std::string text);
  CodeText& operator+=(const char* text) { return *this += std::string(text); }
  // Takes `other` as one piece (its pieces are not copied).
  CodeText& operator+=(CodeText&& other);

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // The whole text.
  std::string str() const;

 private:
  using Piece = std::variant<std::string, std::shared_ptr<const CodeText>>;
  std::vector<Piece> pieces_;
  size_t size_ = 0;
};

inline CodeText operator+(CodeText a, CodeText&& b) { return std::move(a += std::move(b)); }
inline CodeText operator+(CodeText a, std::string b) { return std::move(a += std::move(b)); }

}  // namespace scriptcc

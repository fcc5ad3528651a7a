// Code texts; see code_text.h.
#include "code_text.h"

#include <utility>

namespace scriptcc {

CodeText& CodeText::operator+=(std::string text) {
  if (text.empty()) return *this;
  size_ += text.size();
  if (!pieces_.empty() && std::holds_alternative<std::string>(pieces_.back())) {
    std::string& last = std::get<std::string>(pieces_.back());
    // Short pieces are merged; a long one stays a piece of its own.
    if (last.size() + text.size() <= 4096) {
      last += text;
      return *this;
    }
  }
  pieces_.emplace_back(std::move(text));
  return *this;
}

CodeText& CodeText::operator+=(CodeText&& other) {
  if (other.empty()) return *this;
  if (other.pieces_.size() == 1 && std::holds_alternative<std::string>(other.pieces_.front()))
    return *this += std::move(std::get<std::string>(other.pieces_.front()));
  size_ += other.size_;
  pieces_.emplace_back(std::make_shared<const CodeText>(std::move(other)));
  other = CodeText();
  return *this;
}

std::string CodeText::str() const {
  std::string out;
  out.reserve(size_);
  // Depth first without recursion: pieces nest as deep as the statements do.
  std::vector<std::pair<const CodeText*, size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [text, index] = stack.back();
    if (index == text->pieces_.size()) {
      stack.pop_back();
      continue;
    }
    const Piece& piece = text->pieces_[index++];
    if (const auto* s = std::get_if<std::string>(&piece))
      out += *s;
    else
      stack.emplace_back(std::get<std::shared_ptr<const CodeText>>(piece).get(), 0);
  }
  return out;
}

}  // namespace scriptcc

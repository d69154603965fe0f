/*
 * Builds indented JSON text in one string. Each begin pushes a flag on filled_ telling whether
 * that container holds a value yet. beforeValue writes the comma and line break that a value or
 * key needs, and key sets afterKey_ so its value follows on the same line. Strings pass through
 * jsonString, which escapes ASCII controls and copies only well-formed UTF-8 sequences.
 */
#include "console/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace deckweld {

namespace {

// The length of the valid UTF-8 sequence starting at `at`, or 0 when the
// byte there does not start one (overlong forms and surrogates included).
std::size_t utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 are left out as leads because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 needs a second byte of A0 or more to refuse overlong forms, and ED needs one of 9F or
    // less to refuse surrogates; F0 and F4 below bound the four-byte forms the same way.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

std::string unicodeEscape(unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  return escape;
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            out += unicodeEscape(c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++at;
      continue;
    }
    const std::size_t length = utf8Length(text, at);
    if (length == 0) {
      out += unicodeEscape(c);
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out + "\"";
}

void JsonWriter::newLine() {
  text_ += '\n';
  text_.append(filled_.size() * 2, ' ');
}

void JsonWriter::beforeValue() {
  // A value right after its key takes no comma or line break, because key already wrote them.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (filled_.empty()) return;
  if (filled_.back()) text_ += ',';
  filled_.back() = true;
  newLine();
}

void JsonWriter::open(char bracket) {
  beforeValue();
  text_ += bracket;
  filled_.push_back(false);
}

void JsonWriter::close(char bracket) {
  // An empty container closes right after its opening bracket, giving {} or [].
  const bool filled = !filled_.empty() && filled_.back();
  if (!filled_.empty()) filled_.pop_back();
  if (filled) newLine();
  text_ += bracket;
  if (filled_.empty()) text_ += '\n';
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::key(std::string_view name) {
  beforeValue();
  text_ += jsonString(name) + ": ";
  afterKey_ = true;
}

void JsonWriter::value(std::string_view text) {
  beforeValue();
  text_ += jsonString(text);
}

void JsonWriter::value(bool truth) {
  beforeValue();
  text_ += truth ? "true" : "false";
}

void JsonWriter::value(long long number) {
  beforeValue();
  text_ += std::to_string(number);
}

void JsonWriter::value(double number) {
  if (!std::isfinite(number)) {
    null();
    return;
  }
  beforeValue();
  char digits[32];
  // Prints six significant digits: 0.5 stays 0.5 and 1234567 becomes 1.23457e+06.
  std::snprintf(digits, sizeof digits, "%.6g", number);
  text_ += digits;
}

void JsonWriter::null() {
  beforeValue();
  text_ += "null";
}

}  // namespace deckweld

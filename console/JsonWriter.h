// A small writer of JSON text for the join report: objects, arrays, strings,
// numbers and booleans, indented. Every string is made valid JSON whatever its
// bytes: quotes, backslashes and control characters are escaped, and a byte
// that is not part of valid UTF-8 (a file name in another encoding) is written
// as the character of the same number, so that the text is always UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckweld {

// The JSON string literal of `text`, quotes included.
std::string jsonString(std::string_view text);

class JsonWriter {
 public:
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The key of the next value inside an object.
  void key(std::string_view name);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(bool truth);
  void value(int number) { value(static_cast<long long>(number)); }
  void value(long long number);
  // A number that is not finite has no JSON form: it is written as null.
  void value(double number);
  void null();

  // The text so far, ended with a newline once the outermost value is closed.
  const std::string& text() const { return text_; }

 private:
  void beforeValue();
  void open(char bracket);
  void close(char bracket);
  void newLine();

  std::string text_;
  // One per open object or array: whether it holds a value yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

}  // namespace deckweld

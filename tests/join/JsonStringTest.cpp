// The report's strings read back by another JSON parser (Qt's) as the bytes
// they were made of: valid UTF-8 as its characters, every other byte as the
// character of the same number, whatever surrounds it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <string>

#include "console/JsonWriter.h"

namespace deckweld {
namespace {

struct StringCase {
  const char* name;
  std::string bytes;
  QString read;  // what a JSON parser makes of it
};

class JsonStringReadBack : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStringReadBack, GivesTheTextItWasMadeOf) {
  const std::string document = "[" + jsonString(GetParam().bytes) + "]";
  QJsonParseError error{};
  const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(document), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": " << document;
  EXPECT_EQ(parsed.array().at(0).toString(), GetParam().read) << document;
  // Nothing but printable ASCII and whole UTF-8 sequences is written.
  for (const char c : document) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << document;
}

QString controlCharacters() {
  QString text;
  for (char16_t c = 1; c < 0x20; ++c) text += QChar(c);
  return text + QChar(0x7F);
}

std::string controlBytes() {
  std::string bytes;
  for (char c = 1; c < 0x20; ++c) bytes += c;
  return bytes + '\x7F';
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStringReadBack,
    ::testing::Values(
        StringCase{"QuotesAndBackslashes", R"(C:\a "b" \\c)", QStringLiteral(R"(C:\a "b" \\c)")},
        StringCase{"ControlCharacters", controlBytes(), controlCharacters()},
        StringCase{"NulInside", std::string("a\0b", 3),
                   QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
        StringCase{"Utf8", "Fr\xC3\xBChling \xE2\x82\xAC \xF0\x9F\x8E\x89", QStringLiteral(u"Frühling € 🎉")},
        StringCase{"Latin1Bytes", "\xE9t\xE9.pptx", QStringLiteral(u"été.pptx")},
        StringCase{"TruncatedSequenceAtTheEnd", "a\xE2\x82", QStringLiteral(u"a\u00E2\u0082")},
        StringCase{"OverlongSlash", "\xC0\xAF", QStringLiteral(u"\u00C0\u00AF")},
        StringCase{"Surrogate", "\xED\xA0\x80", QStringLiteral(u"\u00ED\u00A0\u0080")},
        StringCase{"PastTheLastCharacter", "\xF4\x90\x80\x80", QStringLiteral(u"\u00F4\u0090\u0080\u0080")}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld

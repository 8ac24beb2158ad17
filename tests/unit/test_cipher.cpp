// The password cipher must stay bit for bit what stored files were written with: the
// expected texts below were worked out apart from this code, from the generator's rules.
#include <gtest/gtest.h>

#include <string>

#include "config/Generator.h"
#include "config/PasswordCipher.h"

using varnok::cipher::DecryptText;
using varnok::cipher::EncryptText;
using varnok::cipher::Generator;
using varnok::cipher::HashKey;

namespace {

std::string PrintableAscii() {
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  return all;
}

}  // namespace

TEST(CipherHashKey, KnownValues) {
  struct Case {
    std::string text;
    int32_t hash;
  } cases[] = {
      {"", 0},  {"a", 0},  // both shifts are 0 at the first character, so it cancels out
      {"~", 0}, {"abc", 1356312}, {"TulPerk", 61315920}, {"tulperk", 59218896},
  };
  for (const auto& c : cases) EXPECT_EQ(HashKey(c.text), c.hash) << c.text;
}

TEST(CipherGenerator, ResetAndSeed) {
  Generator g;
  g.Reset();
  EXPECT_EQ(g.State(), 3758214u);
  g.Draw();
  g.Reset();
  EXPECT_EQ(g.State(), 3758214u) << "a reset forgets every earlier draw";

  struct Case {
    int32_t seed;
    uint32_t state;  // bits 0-7 stay from the reset (134), bits 8-23 fold the double's top half
  } cases[] = {{0, 134}, {1356312, 0xF32C86}, {-1, 0xBFF086}};
  for (const auto& c : cases) {
    g.Reset();
    g.Seed(c.seed);
    EXPECT_EQ(g.State(), c.state) << c.seed;
  }
}

TEST(CipherText, KnownEncipherings) {
  struct Case {
    std::string key, plain, enciphered;
  } cases[] = {
      {"TulPerk", "", ""},
      {"TulPerk", "abc", "_hR"},
      {"TulPerk", "secret", "qkR71="},
      {"tulperk", "secret", "Qh`a=_"},
      {"TulPerk", "12345678901234567890", "/8\"X`^vb%;u7(LTe8$BI"},
      {"TulPerk", PrintableAscii(),
       "}'pGOMeQs4n0!EM^1|;LsDS)k9yf9JO[k9o9r!T-'j|[FJ%'lt`8&W~{s?4v+7PuN%50<\\B'We6zD{L9B2/~]uD;"
       "o\"nAE!l"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncryptText(c.key, c.plain), c.enciphered) << c.plain;
    EXPECT_EQ(DecryptText(c.key, c.enciphered), c.plain) << c.plain;
  }
}

TEST(CipherText, DrawsOfZeroAndNinetyFiveLeaveTheCharacter) {
  // With this key the 26th draw is 0 and the 86th is 95: both keep the character.
  const std::string plain(86, 'A');
  const std::string enciphered = EncryptText("TulPerk", plain);
  ASSERT_EQ(enciphered.size(), plain.size());
  EXPECT_EQ(enciphered[25], 'A');
  EXPECT_EQ(enciphered[85], 'A');
  EXPECT_EQ(DecryptText("TulPerk", enciphered), plain);
}

TEST(CipherText, RoundTripsPrintableAsciiUnderAnyKey) {
  const std::string keys[] = {"TulPerk", "", "k", "a much longer key ~ with blanks"};
  const std::string texts[] = {" ", "~", "  leading and trailing  ", PrintableAscii(),
                               std::string(300, '~') + std::string(300, ' ')};
  for (const auto& key : keys) {
    for (const auto& text : texts) {
      const std::string enciphered = EncryptText(key, text);
      ASSERT_EQ(enciphered.size(), text.size());
      for (char c : enciphered) ASSERT_TRUE(c >= 32 && c <= 126) << key << ": " << text;
      EXPECT_EQ(DecryptText(key, enciphered), text) << key;
      EXPECT_EQ(EncryptText(key, text), enciphered) << "same key and text, same output";
    }
  }
}

TEST(CipherText, DropsCharactersOutsidePrintableAsciiWithoutADraw) {
  struct Case {
    std::string plain, kept;
  } cases[] = {
      {"\xe5\xaf\x86\xe7\xa0\x81", ""},  // two Chinese characters only
      {"\xe5\xaf\x86p\xe7\xa0\x81w", "pw"},
      {"a\tb\nc\x7f\x1f", "abc"},
      {"caf\xc3\xa9!", "caf!"},
  };
  for (const auto& c : cases) {
    // The kept characters encipher exactly as if the others had never been there.
    EXPECT_EQ(EncryptText("TulPerk", c.plain), EncryptText("TulPerk", c.kept)) << c.kept;
    EXPECT_EQ(DecryptText("TulPerk", EncryptText("TulPerk", c.plain)), c.kept);
    EXPECT_EQ(DecryptText("TulPerk", c.plain), DecryptText("TulPerk", c.kept));
  }
}

TEST(CipherText, DifferentKeysGiveDifferentTexts) {
  const std::string text = "password1234";
  EXPECT_NE(EncryptText("TulPerk", text), EncryptText("tulperk", text));
  EXPECT_NE(EncryptText("TulPerk", text), EncryptText("TulPerk ", text));
  EXPECT_NE(DecryptText("tulperk", EncryptText("TulPerk", text)), text);
}

// A password is storable only when the stored format keeps every character of it: a
// control character, DEL or any byte of a multi-byte UTF-8 character would be dropped.
TEST(CipherText, StorableOnlyWhenEveryCharacterIsPrintableAscii) {
  struct Case {
    std::string text;
    bool storable;
  } cases[] = {
      {"", true},          {PrintableAscii(), true},
      {"äöüß", false},     {"密码", false},
      {"abc密", false},    {"a\tb", false},
      {"a\x7f", false},    {std::string("a\0b", 3), false},
      {"pass word", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(varnok::cipher::IsStorable(c.text), c.storable) << c.text;
    // What is storable comes back whole; what is not would come back shorter.
    EXPECT_EQ(DecryptText("TulPerk", EncryptText("TulPerk", c.text)) == c.text, c.storable)
        << c.text;
  }
}

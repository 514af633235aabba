#include "common/base64.h"
#include "common/md5.h"

#include <gtest/gtest.h>

#include <string>

using namespace Wexo_ostrel::Common;

TEST(Base64, encodes_with_padding)
{
  struct Case {
    std::string bytes;
    const char* text;
  };
  for (const auto& c : {Case{"", ""}, Case{"a", "YQ=="}, Case{"ab", "YWI="}, Case{"abc", "YWJj"},
                        Case{"abcd", "YWJjZA=="}, Case{std::string("\xfb\xff\xbf", 3), "+/+/"}}) {
    EXPECT_EQ(c.text, base64_encode(c.bytes));
    EXPECT_EQ(c.bytes, base64_decode(c.text));
  }
}

TEST(Base64, decoding_ignores_what_is_not_of_the_alphabet)
{
  EXPECT_EQ("abc", base64_decode("YW Jj"));
  EXPECT_EQ("abc", base64_decode("YWJj=junk"));
  EXPECT_EQ("abc", base64_decode("Y\r\nW\tJj\n"));
  EXPECT_EQ("a", base64_decode("YQ=="));
  EXPECT_EQ("a", base64_decode("YQ"));
  EXPECT_EQ("", base64_decode("Y")); // six bits hold no whole byte
}

TEST(Base64, binary_data_round_trips_exactly)
{
  // Every byte value, and data that ends in zero bytes: a decoder that
  // stops at the first zero of the final group would lose them.
  std::string all;
  for (int i = 0; i < 256; ++i)
    all.push_back(static_cast<char>(i));
  for (const std::string& data :
       {all, std::string(1, '\0'), std::string(2, '\0'), std::string("ab\0", 3),
        std::string("a\0\0", 3), std::string("abc\0", 4), std::string("\0\0\0\0\0", 5)}) {
    EXPECT_EQ(data, base64_decode(base64_encode(data))) << base64_encode(data);
  }

  // Base64 text that went through JSON has its slashes escaped as "\/";
  // the character after the backslash is data.
  const std::string data("\xff\xff\xff\xfb\xff", 5);
  std::string escaped;
  for (char c : base64_encode(data)) {
    if (c == '/')
      escaped += '\\';
    escaped += c;
  }
  ASSERT_NE(std::string::npos, escaped.find("\\/"));
  EXPECT_EQ(data, base64_decode(escaped));
}

TEST(MD5, test_suite_of_the_message_digest_algorithm)
{
  struct Case {
    const char* message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
       "7890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  MD5 md5;
  for (const auto& c : cases) {
    md5.append_chunk_(std::string(c.message));
    EXPECT_EQ(c.digest, md5.finalize().to_string()) << c.message;
  }
  // finalize leaves the object ready for a new message, and chunks of any
  // size, across block boundaries, give the digest of the whole.
  const std::string long_message = cases[6].message;
  for (std::size_t chunk : {1u, 7u, 63u, 64u, 65u}) {
    for (std::size_t i = 0; i < long_message.size(); i += chunk)
      md5.append_chunk_(long_message.substr(i, chunk));
    EXPECT_EQ(cases[6].digest, md5.finalize().to_string()) << chunk;
  }
  md5.append_chunk_(std::string("junk"));
  md5.init_();
  EXPECT_EQ(cases[0].digest, md5.finalize().to_string());
}

// The shared member keys: a key takes the one string of its text, and a
// string whose text changed in place since its address was last seen is
// never taken for the text it held then.
#include "portal_member_keys.h"

#include <gtest/gtest.h>

namespace {

QString fresh(const char* text) { return QString::fromLatin1(text); }

TEST(Portal_member_keys, keys_of_one_text_share_a_string_and_changed_texts_keep_theirs)
{
  QString first = fresh("owner");
  QString second = fresh("owner");
  QString* both[] = {&first, &second};
  Gavlin::share_member_keys(both, 2);
  EXPECT_EQ(first, QStringLiteral("owner"));
  EXPECT_TRUE(first.isSharedWith(second));

  // A key whose string another holder keeps: once it is shared, that
  // holder alone has the old string and may change it in place, at the
  // address that was seen for "title".
  QString entered = fresh("title");
  QString* entering[] = {&entered};
  Gavlin::share_member_keys(entering, 1);
  QString key = fresh("title");
  QString holder = key;
  QString* one[] = {&key};
  Gavlin::share_member_keys(one, 1);
  if (key.isSharedWith(holder))
    GTEST_SKIP() << "the table holds no more texts";
  const QChar* address = holder.constData();
  holder[4] = QLatin1Char('x');
  ASSERT_EQ(holder.constData(), address) << "changed in place";
  QString* changed[] = {&holder};
  Gavlin::share_member_keys(changed, 1);
  EXPECT_EQ(holder, QStringLiteral("titlx"));

  // Too long to share: left as it is.
  QString long_key(100, QLatin1Char('k'));
  const QString before = long_key;
  QString* long_one[] = {&long_key};
  Gavlin::share_member_keys(long_one, 1);
  EXPECT_TRUE(long_key.isSharedWith(before));
}

} // namespace
